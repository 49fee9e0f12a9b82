/*
 * Writes a document as PDF or CSV, turning every failure into a DocumentWriteError. For PDF,
 * render_pdf draws the pages into a memory buffer through print_document_pages. The bytes must
 * then start with the PDF signature before save_bytes writes them to the path. For CSV, CsvWriter
 * builds the records, and its own error message is passed on.
 */
#include "documents/core/document_outputs.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>

#include "app/file_system.h"
#include "app/paths.h"
#include "documents/core/document_pages.h"

namespace {

// The whole PDF is made in memory first: the writer gives no word on failure, so what it
// produced is checked before anything reaches the disk.
QByteArray render_pdf(const PrintableDocument& printable, QPageLayout::Orientation orientation) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(APP_NAME);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(orientation);
        // A drawing failure returns an empty array, which then fails the "%PDF" check in the
        // caller.
        if (!print_document_pages(printable, &writer)) return {};
    }
    return buffer.data();
}

}  // namespace

QString document_write_failure(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл %1.\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QPageLayout::Orientation document_orientation(const BuiltDocument& document) {
    // Six columns print upright; seven or more print across the page.
    return document.headers.size() > 6 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void write_document_pdf(const PrintableDocument& printable, QPageLayout::Orientation orientation,
                        const QString& path) {
    // Without a GUI application Qt has no fonts and would abort instead of failing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw DocumentWriteError(document_write_failure(path, QStringLiteral("Нет доступа к шрифтам.")));
    const QByteArray pdf = render_pdf(printable, orientation);
    if (!pdf.startsWith("%PDF"))
        throw DocumentWriteError(document_write_failure(path, QStringLiteral("PDF не построен.")));
    // save_bytes gives a reason on failure and nothing on success.
    if (const std::optional<QString> reason = save_bytes(path, pdf))
        throw DocumentWriteError(document_write_failure(path, *reason));
}

void write_document_pdf(const PrintableDocument& printable, const QString& path) {
    write_document_pdf(printable, document_orientation(printable.document), path);
}

CsvWriter document_csv(const BuiltDocument& document) {
    CsvWriter csv;
    csv.text_record(document.headers);
    for (const QStringList& row : document.rows) csv.text_record(row);
    // An empty total adds no records after the rows.
    if (!document.total.isEmpty()) csv.end_record().text(document.total).end_record();
    return csv;
}

void write_document_csv(const BuiltDocument& document, const QString& path) {
    try {
        document_csv(document).save(path);
    } catch (const CsvWriteError& e) {
        // The CSV writer's message is passed on unchanged, not wrapped by document_write_failure.
        throw DocumentWriteError(e.message());
    }
}
