#pragma once
// The files a document is saved as, other than Word: PDF (the pages drawn by DocumentPages)
// and CSV for spreadsheets. Each goes to a temporary file beside the target
// and replaces it only once complete, so a failure leaves an earlier file as it was.
//
//   try {
//       write_document_pdf(printable, path);
//   } catch (const DocumentWriteError& e) {
//       prompt::critical(this, e.message());
//   }
#include <QPageLayout>
#include <QString>
#include <stdexcept>

#include "documents/core/built_document.h"
#include "exchange/csv_writer.h"

// A document file that could not be written, with the Russian reason shown to the user.
class DocumentWriteError : public std::runtime_error {
public:
    explicit DocumentWriteError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// "Не удалось записать файл PATH." and the Russian reason under it.
QString document_write_failure(const QString& path, const QString& reason);

// Wide documents are printed across the page: landscape from 7 columns on.
QPageLayout::Orientation document_orientation(const BuiltDocument& document);

// Draws the document's pages (document_pages.h) on A4 in the given orientation and writes the
// PDF to path (whatever its extension). Needs a QGuiApplication (fonts), no widgets.
void write_document_pdf(const PrintableDocument& printable, QPageLayout::Orientation orientation,
                        const QString& path);
// Oriented by the column count.
void write_document_pdf(const PrintableDocument& printable, const QString& path);

// Headers, one record per row and, when there is a total, an empty line and the total.
CsvWriter document_csv(const BuiltDocument& document);
void write_document_csv(const BuiltDocument& document, const QString& path);
