#pragma once
// The save commands of the document builder ("PDF", "Excel", "Word"): ask for a file name,
// build the document, write it, confirm. Cancelling the file dialog ends the command quietly;
// a failure (building or writing) is logged and shown with its own text, never followed by the
// confirmation. Each returns true when a file was written.
//
//   void PrintExportDialog::save_pdf() {
//       save_document_pdf(this, [this] { return printable(); });
//   }
#include <functional>

#include "documents/core/built_document.h"

class QWidget;

// "report.pdf"; landscape from 7 columns on, whatever a preview showed before.
bool save_document_pdf(QWidget* parent, const std::function<PrintableDocument()>& build);
// "report.xlsx": a workbook, or the CSV (the table and the total only) when the name chosen
// ends in ".csv"; a name without either gets ".xlsx".
bool save_document_table(QWidget* parent, const std::function<PrintableDocument()>& build);
// "report.docx"; a name chosen with another extension gets ".docx" instead.
bool save_document_word(QWidget* parent, const std::function<PrintableDocument()>& build);
