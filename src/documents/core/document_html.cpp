/*
 * Builds the whole document as one HTML string: the fixed stylesheet, the identity lines, the
 * title, the period and creation date, then the table and the total. Every piece of data goes
 * through html_escape. Columns whose kind keeps texts whole get the "whole" class, which the
 * stylesheet sets to nowrap. A non-negative shown_rows writes only the first rows and adds the
 * line made by preview_cut_text.
 */
#include "documents/core/document_html.h"

#include <algorithm>
#include <vector>

#include "app/values.h"
#include "documents/core/column_kinds.h"

namespace {

const QString STYLE = QStringLiteral(
    "body { font-family: 'Segoe UI', Arial; font-size: 10pt; color: #1f2a24; }\n"
    "h1 { font-size: 18pt; margin-bottom: 0; }\n"
    ".identity-subtitle { font-size: 11pt; color: #56655d; margin: 2px 0 10px 0; }\n"
    "h2 { font-size: 14pt; margin-top: 6px; }\n"
    "table { border-collapse: collapse; page-break-inside: auto; }\n"
    "tr { page-break-inside: avoid; page-break-after: auto; }\n"
    "th { background: #eaf2ea; font-weight: 700; }\n"
    "th, td { border: 1px solid #cfdad2; vertical-align: top; }\n"
    ".meta { color: #56655d; margin-bottom: 16px; }\n"
    ".total { margin-top: 14px; font-weight: 700; }\n"
    "td.whole { white-space: nowrap; }\n");

// whole: per column, a date, an amount, a phone or a status, kept on one line as on paper.
void append_cells(QString& out, const QStringList& cells, QLatin1StringView tag,
                  const std::vector<bool>& whole = {}) {
    out += QLatin1String("<tr>");
    for (qsizetype c = 0; c < cells.size(); ++c) {
        // The flags vector may be shorter than the row or empty, as it is for the header row. A
        // missing flag means the cell may wrap.
        const bool keep = c < static_cast<qsizetype>(whole.size()) && whole[c];
        out += QLatin1Char('<') + tag +
               (keep ? QLatin1String(" class=\"whole\">") : QLatin1String(">")) +
               html_escape(cells[c]) + QLatin1String("</") + tag + QLatin1Char('>');
    }
    out += QLatin1String("</tr>\n");
}

}  // namespace

void append_html_escaped(QString& out, QChar c) {
    // Works on single UTF-16 units, so each half of a surrogate pair passes through unchanged.
    switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#x27;");
            break;
        default:
            out += c;
    }
}

QString html_escape(const QString& text) {
    QString out;
    // Escaping only ever lengthens the text, so the input's size is a lower bound for the output.
    out.reserve(text.size());
    for (const QChar c : text) append_html_escaped(out, c);
    return out;
}

// The shown count goes through count_of with the three word forms; the total row count is written
// as a plain number.
QString preview_cut_text(qsizetype shown_rows, qsizetype all_rows) {
    return QStringLiteral("Показаны первые %1 из %2; печать и файлы получат все строки.")
        .arg(count_of(shown_rows, QStringLiteral("строка"), QStringLiteral("строки"),
                      QStringLiteral("строк")))
        .arg(all_rows);
}

QString document_html(const PrintableDocument& printable, qsizetype shown_rows) {
    const BuiltDocument& document = printable.document;
    // A negative shown_rows writes every row, and a count above the row count is clamped. With
    // shown_rows 50 and 120 rows, 50 rows are written.
    const qsizetype written =
        shown_rows >= 0 ? std::min(shown_rows, document.rows.size()) : document.rows.size();
    QString out;
    // Roughly what a row of short cells takes, so a year of jobs is built without regrowing.
    out.reserve(2048 + written * (document.headers.size() + 1) * 48);
    out += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<style>\n");
    out += STYLE;
    out += QLatin1String("</style>\n</head>\n<body>\n");
    out += QLatin1String("<h1>") + html_escape(printable.identity.title) + QLatin1String("</h1>\n");
    out += QLatin1String("<div class=\"identity-subtitle\">") +
           html_escape(printable.identity.subtitle) + QLatin1String("</div>\n");
    out += QLatin1String("<h2>") + html_escape(document.title) + QLatin1String("</h2>\n");
    out += QStringLiteral("<div class=\"meta\">Период: ") + html_escape(printable.period_text) +
           QStringLiteral("<br>Дата формирования: ") + html_escape(printable.made_on) +
           QLatin1String("</div>\n");
    // With no rows there is no table and no cut line, but the total below is still written.
    if (document.rows.isEmpty()) {
        out += QStringLiteral("<p><b>За выбранный период данных нет</b></p>\n");
    } else {
        out +=
            QLatin1String("<table cellspacing=\"0\" cellpadding=\"5\" width=\"100%\">\n<thead>\n");
        append_cells(out, document.headers, QLatin1StringView("th"));
        out += QLatin1String("</thead>\n<tbody>\n");
        std::vector<bool> whole;
        // The flags are worked out once per header, not once per cell.
        for (const QString& header : document.headers)
            whole.push_back(keeps_whole(column_kind(header)));
        for (qsizetype i = 0; i < written; ++i)
            append_cells(out, document.rows.at(i), QLatin1StringView("td"), whole);
        out += QLatin1String("</tbody>\n</table>\n");
        // The cut line appears only when rows were left out of the preview.
        if (written < document.rows.size())
            out += QLatin1String("<p class=\"meta\">") +
                   preview_cut_text(written, document.rows.size()) + QLatin1String("</p>\n");
    }
    // The total block is written even when its text is empty.
    out += QLatin1String("<div class=\"total\">") + html_escape(document.total) +
           QLatin1String("</div>\n</body>\n</html>\n");
    return out;
}
