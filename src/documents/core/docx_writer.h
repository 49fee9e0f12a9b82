#pragma once
// The document as a Word file: a WordprocessingML package of six XML parts that the program
// writes itself. The same content as the HTML text (identity lines, title, period, date, table
// or no-data line, total), always A4 landscape with a centred page number in the footer.
//
//   write_document_docx(printable, docx_file_name(chosen));   // throws DocumentWriteError
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "documents/core/built_document.h"

struct DocxPart {
    QString name;     // entry name in the archive
    QByteArray data;  // UTF-8 XML text
};

// The text as XML character data: characters XML 1.0 cannot hold (control characters other
// than tab, LF and CR, lone surrogates, U+FFFE, U+FFFF) removed; &, <, >, " and ' escaped.
QString docx_xml_text(const QString& text);

// A paragraph of one run; line breaks in the text become w:br between text elements.
QString docx_paragraph(const QString& text, const QString& style_id = QString());
// A column's usual width in twentieths of a point.
inline constexpr int DOCX_CELL_WIDTH = 2200;

// A cell width twips wide, one paragraph per line of the text; half_points sets the type size
// (0 keeps the style's).
QString docx_table_cell(const QString& text, bool bold, int width = DOCX_CELL_WIDTH,
                        int half_points = 0);
// The width of each of so many columns: DOCX_CELL_WIDTH, narrowed evenly when the columns would
// otherwise run past the right margin of the landscape page.
int docx_column_width(qsizetype columns);
// A "TableGrid" table: a bold header row repeated at the top of every page, then one row per
// document row; no row breaks across pages.
QString docx_table(const QStringList& headers, const QList<QStringList>& rows);
// The same with a width in twips for each column and the cells' type size in half points.
QString docx_table(const QStringList& headers, const QList<QStringList>& rows,
                   const QList<int>& widths, int half_points);
// The document's columns sized as on paper (document_pages.h) across the landscape page, and
// the type size in half points; equal widths at the usual size without a GUI application.
QList<int> docx_document_widths(const BuiltDocument& document, int* half_points);
// The main document part.
QString docx_document_xml(const PrintableDocument& printable);

// The six parts in the order they are written.
QList<DocxPart> docx_parts(const PrintableDocument& printable);

// The six parts around a main document part of the caller's own (papers lay out their page
// themselves); the footer, styles and relationships are those of every Word file here.
QList<DocxPart> docx_package_parts(const QString& document_xml);
// Writes the parts to path (deflated), replacing a file there only once the archive is
// complete. Throws DocumentWriteError.
void write_docx_parts(const QList<DocxPart>& parts, const QString& path);

// Writes the package to path (deflated), replacing a file there only once the archive is
// complete. Throws DocumentWriteError.
void write_document_docx(const PrintableDocument& printable, const QString& path);

// The name a Word file is saved under: kept when it ends in ".docx" in any case; otherwise its
// last extension is replaced by ".docx", or ".docx" is appended when it has none.
QString docx_file_name(const QString& chosen);
