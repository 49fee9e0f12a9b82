/*
 * Writes a built document to a file the user names, as PDF, Word, Excel workbook or CSV. The PDF
 * and Word commands share one helper driven by a FileKind: the save prompt opens in the export
 * folder, the write runs inside run_page_action, and only a write that succeeded is logged and
 * confirmed. The table command repeats those steps itself, because the name chosen there picks one
 * of two writers and one of two messages. Each command calls build() inside the guarded action, so
 * a failure while building is handled like a failure while writing.
 */
#include "ui/dialogs/document_files.h"

#include <QDir>

#include "app/log.h"
#include "app/paths.h"
#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "documents/core/xlsx_writer.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"

namespace {

// The texts that set one saved format apart from another; save_document_file needs nothing else
// about the format.
struct FileKind {
    QString what;     // for the log
    QString caption;  // of the save dialog
    QString default_name;
    QString filter;
    QString done;    // the confirmation
    QString suffix;  // given to a name chosen without it
};

// Returns false both when the prompt is cancelled (an empty name) and when run_page_action reports
// a failure, so a true result always means the file was written, logged and confirmed.
bool save_document_file(QWidget* parent, const FileKind& kind,
                        const std::function<void(const QString&)>& write) {
    const QString target =
        prompt::save_file(parent, kind.caption,
                          QDir(app_paths().EXPORT_DIR).filePath(kind.default_name), kind.filter,
                          kind.suffix);
    if (target.isEmpty()) return false;
    // write is called only here, so the document is built after a name is chosen and never when
    // the prompt is cancelled.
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

// Not routed through save_document_file: no suffix is given to the prompt, and the name is
// adjusted only after the choice, because the suffix decides between the CSV and the workbook
// writer.
bool save_document_table(QWidget* parent, const std::function<PrintableDocument()>& build) {
    const QString chosen = prompt::save_file(
        parent, QStringLiteral("Сохранить для Excel"),
        QDir(app_paths().EXPORT_DIR).filePath(QStringLiteral("report.xlsx")), EXCEL_FILTERS);
    if (chosen.isEmpty()) return false;
    // The name's suffix picks the writer: ".csv" the CSV, anything else the workbook.
    const bool csv = is_csv_name(chosen);
    // A CSV name is used exactly as chosen; any other name goes through xlsx_file_name, and that
    // result is the path written, logged and named in the log line.
    const QString target = csv ? chosen : xlsx_file_name(chosen);
    const QString what = csv ? QStringLiteral("Document CSV") : QStringLiteral("Document workbook");
    if (!run_page_action(parent, what, [&] {
            // Built inside the action, so a failed build ends the command without the
            // confirmation; the CSV writer takes only printable.document, while the workbook
            // writer takes the whole printable.
            const PrintableDocument printable = build();
            if (csv)
                write_document_csv(printable.document, target);
            else
                write_document_xlsx(printable, target);
        }))
        return false;
    diagnostic_log(what + QStringLiteral(" written: path=") + target);
    prompt::information(parent, csv ? QStringLiteral("CSV создан.")
                                    : QStringLiteral("Книга Excel создана."));
    return true;
}

bool save_document_word(QWidget* parent, const std::function<PrintableDocument()>& build) {
    return save_document_file(parent,
                              {QStringLiteral("Document Word"), QStringLiteral("Сохранить Word"),
                               QStringLiteral("report.docx"), QStringLiteral("Word (*.docx)"),
                               QStringLiteral("Документ Word создан."), QStringLiteral("docx")},
                              [&](const QString& target) { write_document_docx(build(), target); });
}
