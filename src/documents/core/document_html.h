#pragma once
// The document as one HTML text: what the builder's preview shows and what printing and PDF
// render with Qt's rich-text document.
#include <QString>

#include "documents/core/built_document.h"

// Escapes &, <, >, " and ' (the last as &#x27;) so that data never reads as markup, in HTML
// and in XML alike.
QString html_escape(const QString& text);
// Appends c, escaped as html_escape escapes it.
void append_html_escaped(QString& out, QChar c);

// Head with the style rules, then the identity lines, the title, the period and date, the table
// (or the no-data line) and the total. With shown_rows at or above 0 and fewer than the
// document's rows, only the first shown_rows rows are written, followed by a line saying how
// many rows the document has (the builder's preview; outputs always get every row).
QString document_html(const PrintableDocument& printable, qsizetype shown_rows = -1);

// The line under a preview cut to its first rows.
QString preview_cut_text(qsizetype shown_rows, qsizetype all_rows);
