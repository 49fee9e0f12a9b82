#pragma once
// The document as one HTML text: what the builder's preview shows and what printing and PDF
// render with Qt's rich-text document.
#include <QString>

#include "documents/core/built_document.h"

// Escapes &, <, >, " and ' (the last as &#x27;) so that data never reads as markup, in HTML
// and in XML alike.
QString html_escape(const QString& text);

// Head with the style rules, then the identity lines, the title, the period and date, the table
// (or the no-data line) and the total.
QString document_html(const PrintableDocument& printable);
