#pragma once
// The document as an Excel workbook (.xlsx, written by libxlsxwriter): one sheet named after the
// document, the identity lines and the period above the table as on paper, then the table with
// typed cells. Amounts are numbers in a rouble format, counts and shares numbers, dates date
// cells shown DD.MM.YYYY; everything else, phones included, is a text cell that a spreadsheet
// never evaluates, whatever it starts with. The header row is bold, frozen and filtered.
//
//   write_document_xlsx(printable, path);   // throws DocumentWriteError
#include <QString>

#include "documents/core/built_document.h"

// The document's title as a sheet name: no []:*?/\ or control characters, no quote at either
// end, at most 31 characters; "Лист1" when nothing is left.
QString xlsx_sheet_name(const QString& title);

// Writes the workbook to a temporary file and then puts it at path, replacing a file there only
// once it is complete. Throws DocumentWriteError with the Russian reason.
void write_document_xlsx(const PrintableDocument& printable, const QString& path);

// The save dialog's types for a table: the workbook first, the CSV second.
inline const QString EXCEL_FILTERS = QStringLiteral("Книга Excel (*.xlsx);;CSV (*.csv)");

// True when the name ends in ".csv" (any case): the money and document exports write CSV then,
// a workbook otherwise.
bool is_csv_name(const QString& path);
// The name a workbook is saved under: kept when it ends in ".xlsx" in any case; otherwise
// ".xlsx" is appended.
QString xlsx_file_name(const QString& chosen);
