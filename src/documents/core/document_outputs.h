#pragma once
// The files a document is saved as, other than Word: PDF (the HTML text rendered with Qt's
// rich-text printing) and CSV for spreadsheets. Each goes to a temporary file beside the target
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

// Wide documents are printed across the page: landscape from 7 columns on.
QPageLayout::Orientation document_orientation(const BuiltDocument& document);

// Renders html onto A4 pages of the given orientation with Qt's rich-text printing and writes
// the PDF to path (whatever its extension). Needs a QGuiApplication (fonts), no widgets.
void write_html_pdf(const QString& html, QPageLayout::Orientation orientation, const QString& path);
// The document's HTML text, oriented by its column count.
void write_document_pdf(const PrintableDocument& printable, const QString& path);

// Headers, one record per row and, when there is a total, an empty line and the total.
CsvWriter document_csv(const BuiltDocument& document);
void write_document_csv(const BuiltDocument& document, const QString& path);
