#include "documents/core/docx_writer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>

#include "app/file_names.h"
#include "documents/core/column_kinds.h"
#include "documents/core/document_html.h"
#include "documents/core/document_outputs.h"
#include "documents/core/document_pages.h"
#include "exchange/zip_archive.h"

namespace {

const QString XML_DECLARATION =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString W_NS = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString R_NS =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
// The width between the margins of an A4 landscape page (16838 less two margins of 720).
constexpr int TEXT_WIDTH = 16838 - 2 * 720;

// Line boundaries as Unicode counts them (LF, VT, FF, CR, the three separators below space,
// NEL, LINE and PARAGRAPH SEPARATOR); CR LF is one break.
bool is_line_break(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// A break at the very end adds no line; empty text is one empty line.
QStringList split_lines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!is_line_break(c)) {
            line += text.at(i);
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        lines << line;
        line.clear();
    }
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

bool allowed_in_xml(char16_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// Appends the text as XML character data (see docx_xml_text), in one pass.
void append_xml_text(QString& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A pair stands for one character beyond the basic plane; a lone half is no
            // character at all.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate() || !allowed_in_xml(c.unicode())) continue;
        append_html_escaped(out, c);
    }
}

void append_text_element(QString& out, const QString& line) {
    out += QLatin1String("<w:t>");
    append_xml_text(out, line);
    out += QLatin1String("</w:t>");
}

QString text_element(const QString& line) {
    QString out;
    append_text_element(out, line);
    return out;
}

// The run properties of a table's cells: bold or not, and the type size (0: the style's).
QString cell_run_properties(bool bold, int half_points) {
    const QString size =
        half_points > 0
            ? QStringLiteral("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>").arg(half_points)
            : QString();
    const QString inner = (bold ? QStringLiteral("<w:b/>") : QString()) + size;
    return inner.isEmpty() ? QStringLiteral("<w:rPr/>")
                           : QLatin1String("<w:rPr>") + inner + QLatin1String("</w:rPr>");
}

// Appends a cell: its width (as written in the file), one paragraph per line of the text.
void append_cell(QString& out, const QString& text, const QString& width,
                 const QString& run_properties) {
    out += QLatin1String("<w:tc><w:tcPr><w:tcW w:w=\"");
    out += width;
    out += QLatin1String("\" w:type=\"dxa\"/></w:tcPr>");
    const auto paragraph = [&](const QString& line) {
        out += QLatin1String("<w:p><w:r>");
        out += run_properties;
        append_text_element(out, line);
        out += QLatin1String("</w:r></w:p>");
    };
    // Most cells are one line.
    if (std::none_of(text.begin(), text.end(),
                     [](QChar c) { return is_line_break(c.unicode()); }))
        paragraph(text);
    else
        for (const QString& line : split_lines(text)) paragraph(line);
    out += QLatin1String("</w:tc>");
}

QString paragraph_style(const QString& style_id) {
    return QLatin1String("<w:pPr><w:pStyle w:val=\"") + style_id + QLatin1String("\"/></w:pPr>");
}

// Rows never break across pages; the header row repeats at the top of each page.
void append_row(QString& out, const QStringList& cells, bool head, const QStringList& widths,
                const QString& run_properties) {
    out += head ? QLatin1String("<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>")
                : QLatin1String("<w:tr><w:trPr><w:cantSplit/></w:trPr>");
    for (qsizetype c = 0; c < cells.size(); ++c)
        append_cell(out, cells[c],
                    c < widths.size() ? widths[c] : QString::number(DOCX_CELL_WIDTH),
                    run_properties);
    out += QLatin1String("</w:tr>");
}

void append_table(QString& out, const QStringList& headers, const QList<QStringList>& rows,
                  const QList<int>& widths, int half_points) {
    // Fixed widths, and cell margins as narrow as on paper, so a word processor breaks the
    // texts where the PDF does instead of fitting the columns to their texts its own way.
    out += QLatin1String(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
        "<w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"70\" w:type=\"dxa\"/>"
        "<w:right w:w=\"70\" w:type=\"dxa\"/></w:tblCellMar>"
        "<w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>");
    for (qsizetype c = 0; c < headers.size(); ++c)
        out += QStringLiteral("<w:gridCol w:w=\"%1\"/>")
                   .arg(c < widths.size() ? widths[c] : DOCX_CELL_WIDTH);
    out += QLatin1String("</w:tblGrid>");
    QStringList width_texts;
    for (const int width : widths) width_texts << QString::number(width);
    // A year of jobs makes a part of many megabytes: room for it at once, not by doubling.
    qsizetype text_size = 0;
    for (const QStringList& row : rows)
        for (const QString& cell : row) text_size += cell.size();
    out.reserve(out.size() + text_size + rows.size() * headers.size() * 160 + 4096);
    append_row(out, headers, true, width_texts, cell_run_properties(true, half_points));
    const QString body = cell_run_properties(false, half_points);
    for (const QStringList& row : rows) append_row(out, row, false, width_texts, body);
    out += QLatin1String("</w:tbl>");
}

QByteArray xml_part(const QString& body) {
    QByteArray out = XML_DECLARATION.toUtf8();
    out += body.toUtf8();
    return out;
}

QString content_types_xml() {
    return QStringLiteral(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
        "</Types>");
}

QString relationship(const QString& id, const QString& type, const QString& target) {
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
        .arg(id, R_NS, type, target);
}

QString relationships_xml(const QString& relationships) {
    return QStringLiteral(
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
           relationships + QStringLiteral("</Relationships>");
}

QString border(const QString& side) {
    return QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"C9D8CE\"/>")
        .arg(side);
}

QString styles_xml() {
    QString borders;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += border(QLatin1String(side));
    // The font the PDF asks for first after Segoe UI, so the texts take about the same room.
    return QStringLiteral("<w:styles xmlns:w=\"%1\">").arg(W_NS) +
           QStringLiteral(
               "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" "
               "w:hAnsi=\"Arial\" w:cs=\"Arial\"/></w:rPr></w:rPrDefault></w:docDefaults>"
               "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
               "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
               "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\">"
               "<w:name w:val=\"heading 1\"/><w:rPr><w:b/><w:sz w:val=\"26\"/></w:rPr>"
               "</w:style>"
               "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/>"
               "<w:tblPr><w:tblBorders>") +
           borders + QStringLiteral("</w:tblBorders></w:tblPr></w:style></w:styles>");
}

QString footer_xml() {
    return QStringLiteral("<w:ftr xmlns:w=\"%1\">").arg(W_NS) +
           QStringLiteral(
               "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
               // The blank before the number is kept only when marked so.
               "<w:r><w:t xml:space=\"preserve\">Страница </w:t></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
               "<w:r><w:instrText> PAGE </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
               "</w:p></w:ftr>");
}

}  // namespace

QString docx_xml_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    append_xml_text(out, text);
    return out;
}

QString docx_paragraph(const QString& text, const QString& style_id) {
    QString out = QLatin1String("<w:p>");
    if (!style_id.isEmpty()) out += paragraph_style(style_id);
    out += QLatin1String("<w:r>");
    const QStringList lines = split_lines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out += QLatin1String("<w:br/>");
        out += text_element(lines.at(i));
    }
    return out + QLatin1String("</w:r></w:p>");
}

QString docx_table_cell(const QString& text, bool bold, int width, int half_points) {
    QString out;
    append_cell(out, text, QString::number(width), cell_run_properties(bold, half_points));
    return out;
}

int docx_column_width(qsizetype columns) {
    // Seven columns of the usual width fill the page (two twips over, nothing to see); more
    // would run past the right margin and be cut off.
    return columns <= 7 ? DOCX_CELL_WIDTH : static_cast<int>(TEXT_WIDTH / columns);
}

QString docx_table(const QStringList& headers, const QList<QStringList>& rows) {
    return docx_table(headers, rows,
                      QList<int>(headers.size(), docx_column_width(headers.size())), 0);
}

QString docx_table(const QStringList& headers, const QList<QStringList>& rows,
                   const QList<int>& widths, int half_points) {
    QString out;
    append_table(out, headers, rows, widths, half_points);
    return out;
}

QList<int> docx_document_widths(const BuiltDocument& document, int* half_points) {
    const qsizetype columns = document.headers.size();
    *half_points = 0;
    // Fonts, and so the measurements, need a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || document.rows.isEmpty())
        return QList<int>(columns, docx_column_width(columns));
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter page(&nowhere);
    page.setPageSize(QPageSize(QPageSize::A4));
    page.setPageOrientation(QPageLayout::Landscape);
    const DocumentPages::ColumnPlan plan = DocumentPages::column_plan(document, &page);
    *half_points = static_cast<int>(plan.points * 2 + 0.5);
    QList<int> widths;
    int left = TEXT_WIDTH;
    for (qsizetype c = 0; c < columns; ++c) {
        const int width = c + 1 == columns
                              ? left
                              : static_cast<int>(plan.shares[static_cast<size_t>(c)] * TEXT_WIDTH);
        widths << width;
        left -= width;
    }
    return widths;
}

QString docx_document_xml(const PrintableDocument& printable) {
    const BuiltDocument& document = printable.document;
    QString out =
        QStringLiteral("<w:document xmlns:w=\"%1\" xmlns:r=\"%2\"><w:body>").arg(W_NS, R_NS);
    out += docx_paragraph(printable.identity.title, QStringLiteral("Title"));
    out += docx_paragraph(printable.identity.subtitle);
    out += docx_paragraph(document.title, QStringLiteral("Heading1"));
    out += docx_paragraph(QStringLiteral("Период: ") + printable.period_text);
    out += docx_paragraph(QStringLiteral("Дата формирования: ") + printable.made_on);
    if (document.rows.isEmpty())
        out += docx_paragraph(QStringLiteral("За выбранный период данных нет"));
    else {
        int half_points = 0;
        const QList<int> widths = docx_document_widths(document, &half_points);
        // A word processor breaks at every blank: those inside a date, an amount, a phone or a
        // status become no-break spaces, so they break where the PDF does.
        std::vector<bool> whole;
        for (const QString& header : document.headers)
            whole.push_back(keeps_whole(column_kind(header)));
        QList<QStringList> rows = document.rows;
        for (QStringList& row : rows)
            for (qsizetype c = 0; c < row.size() && c < static_cast<qsizetype>(whole.size()); ++c)
                if (whole[c] && row[c].contains(u' ')) row[c] = glued_text(row[c]);
        append_table(out, document.headers, rows, widths, half_points);
    }
    if (!document.total.isEmpty()) out += docx_paragraph(document.total);
    out += QStringLiteral(
        "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
        "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
        "<w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" "
        "w:header=\"360\" w:footer=\"360\" w:gutter=\"0\"/></w:sectPr>");
    out += QLatin1String("</w:body></w:document>");
    return out;
}

QList<DocxPart> docx_parts(const PrintableDocument& printable) {
    return docx_package_parts(docx_document_xml(printable));
}

QList<DocxPart> docx_package_parts(const QString& document_xml) {
    return {
        {QStringLiteral("[Content_Types].xml"), xml_part(content_types_xml())},
        {QStringLiteral("_rels/.rels"),
         xml_part(relationships_xml(relationship(QStringLiteral("rId1"),
                                                 QStringLiteral("officeDocument"),
                                                 QStringLiteral("word/document.xml"))))},
        {QStringLiteral("word/_rels/document.xml.rels"),
         xml_part(relationships_xml(relationship(QStringLiteral("rId1"), QStringLiteral("footer"),
                                                 QStringLiteral("footer1.xml")) +
                                    relationship(QStringLiteral("rId2"), QStringLiteral("styles"),
                                                 QStringLiteral("styles.xml"))))},
        {QStringLiteral("word/document.xml"), xml_part(document_xml)},
        {QStringLiteral("word/styles.xml"), xml_part(styles_xml())},
        {QStringLiteral("word/footer1.xml"), xml_part(footer_xml())},
    };
}

void write_document_docx(const PrintableDocument& printable, const QString& path) {
    write_docx_parts(docx_parts(printable), path);
}

void write_docx_parts(const QList<DocxPart>& parts, const QString& path) {
    try {
        // A Word file is never near 4 GiB; plain zip headers are what every word processor reads.
        ZipWriter zip(path, false);
        for (const DocxPart& part : parts) zip.add_bytes(part.name, part.data);
        zip.commit();
    } catch (const StorageError& e) {
        throw DocumentWriteError(e.message());
    }
}

QString docx_file_name(const QString& chosen) {
    return with_file_suffix(chosen, QStringLiteral("docx"));
}
