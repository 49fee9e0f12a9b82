#include "ui/dialogs/document_files.h"

#include <QDir>

#include "app/log.h"
#include "app/paths.h"
#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"

namespace {

struct FileKind {
    QString what;     // for the log
    QString caption;  // of the save dialog
    QString default_name;
    QString filter;
    QString done;    // the confirmation
    QString suffix;  // given to a name chosen without it
};

bool save_document_file(QWidget* parent, const FileKind& kind,
                        const std::function<void(const QString&)>& write) {
    const QString target =
        prompt::save_file(parent, kind.caption,
                          QDir(app_paths().EXPORT_DIR).filePath(kind.default_name), kind.filter,
                          kind.suffix);
    if (target.isEmpty()) return false;
    if (!run_page_action(parent, kind.what, [&] { write(target); })) return false;
    diagnostic_log(kind.what + QStringLiteral(" written: path=") + target);
    prompt::information(parent, kind.done);
    return true;
}

}  // namespace

bool save_document_pdf(QWidget* parent, const std::function<PrintableDocument()>& build) {
    return save_document_file(parent,
                              {QStringLiteral("Document PDF"), QStringLiteral("Сохранить PDF"),
                               QStringLiteral("report.pdf"), QStringLiteral("PDF (*.pdf)"),
                               QStringLiteral("PDF создан."), QStringLiteral("pdf")},
                              [&](const QString& target) { write_document_pdf(build(), target); });
}

bool save_document_csv(QWidget* parent, const std::function<BuiltDocument()>& build) {
    return save_document_file(parent,
                              {QStringLiteral("Document CSV"), QStringLiteral("Сохранить CSV"),
                               QStringLiteral("report.csv"), QStringLiteral("CSV (*.csv)"),
                               QStringLiteral("CSV создан."), QStringLiteral("csv")},
                              [&](const QString& target) { write_document_csv(build(), target); });
}

bool save_document_word(QWidget* parent, const std::function<PrintableDocument()>& build) {
    return save_document_file(parent,
                              {QStringLiteral("Document Word"), QStringLiteral("Сохранить Word"),
                               QStringLiteral("report.docx"), QStringLiteral("Word (*.docx)"),
                               QStringLiteral("Документ Word создан."), QStringLiteral("docx")},
                              [&](const QString& target) { write_document_docx(build(), target); });
}
