#include "documents/core/document_pages.h"

#include "documents/core/column_kinds.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

const QColor TEXT(0x1f, 0x2a, 0x24);
const QColor MUTED(0x56, 0x65, 0x5d);
const QColor HEAD_FILL(0xea, 0xf2, 0xea);
const QColor BORDER(0xcf, 0xda, 0xd2);

QFont font_of(qreal points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

bool is_line_break(QChar c) {
    switch (c.unicode()) {
        case '\n':
        case '\r':
        case '\f':
        case '\v':
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

bool has_line_break(const QString& text) {
    return std::any_of(text.begin(), text.end(), is_line_break);
}

// Every line boundary (CR LF counted once) as the separator QTextLayout breaks at.
QString with_line_separators(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out += is_line_break(c) ? QChar(QChar::LineSeparator) : c;
    }
    return out;
}

QStringList lines_of(const QString& text) {
    return with_line_separators(text).split(QChar(QChar::LineSeparator));
}

}  // namespace

qreal DocumentPages::Face::width(const QString& text) const {
    auto known = widths.constFind(text);
    if (known != widths.constEnd()) return *known;
    const qreal measured = metrics.horizontalAdvance(text);
    widths.insert(text, measured);
    return measured;
}

DocumentPages::Face::Bounds DocumentPages::Face::bounds(const QString& text) const {
    constexpr qreal UNKNOWN = std::numeric_limits<qreal>::infinity();
    if (letters.empty()) letters.assign(0x10000, -1);
    qreal line = 0;
    qreal word = 0;
    Bounds out;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (is_line_break(c)) {
            line = word = 0;
            continue;
        }
        // Latin, Greek and Cyrillic letters, punctuation, currency and other signs keep their
        // own widths in a line.
        if (code < 0x20 || (code >= 0x0590 && code < 0x2000) || code >= 0x2300)
            return {UNKNOWN, UNKNOWN};
        qreal& letter = letters[code];
        if (letter < 0) letter = metrics.horizontalAdvance(c);
        line += letter;
        word = c == u' ' ? 0 : word + letter;
        out.line = std::max(out.line, line);
        out.word = std::max(out.word, word);
    }
    // Kerning moves letters by little and mostly closer: the margin covers any widening.
    const qreal margin = metrics.averageCharWidth();
    return {out.line * 1.05 + margin, out.word * 1.05 + margin};
}

// The pieces a line of text may break between: words at blanks or, for a text kept whole
// (a date, an amount, phones), the items of a list only: a blank after "," ";" or "/".
QStringList DocumentPages::words_of(const QString& line, bool whole) {
    if (!whole) return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] != u' ' || !list_break_after(line[i - 1])) continue;
        if (i > start) out << line.mid(start, i - start);
        start = i + 1;
    }
    if (start < line.size()) out << line.mid(start);
    return out;
}

// Greedy word wrap by font metrics, as a table cell wraps: between words, and inside a word
// only when the word alone is wider than the line. Line breaks in the text are kept; an empty
// text is one empty line. Measuring words is far cheaper than a full text layout per cell.
QStringList DocumentPages::wrapped_lines(const QString& text, const Face& face, qreal width,
                                         bool whole) {
    QStringList out;
    for (const QString& paragraph : lines_of(text)) {
        if (face.width(paragraph) <= width) {
            out << paragraph;
            continue;
        }
        QString line;
        for (QString word : words_of(paragraph, whole)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (face.width(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) out << line;
            // A word wider than the line is cut where it stops fitting (a pair of surrogates
            // stays together).
            while (word.size() > 1 && face.width(word) > width) {
                qsizetype fits = 1;
                while (fits < word.size() &&
                       face.metrics.horizontalAdvance(word.left(fits + 1)) <= width)
                    ++fits;
                if (word[fits - 1].isHighSurrogate() && fits < word.size()) ++fits;
                out << word.left(fits);
                word = word.mid(fits);
            }
            line = word;
        }
        out << line;
    }
    return out;
}

namespace {

qreal widest_line(const QString& text, const DocumentPages::Face& face) {
    if (!has_line_break(text)) return face.width(text);
    qreal widest = 0;
    for (const QString& line : lines_of(text)) widest = std::max(widest, face.width(line));
    return widest;
}

// Type sizes a table may be set in, largest first: wide tables step down to fit their words.
constexpr qreal CELL_POINTS[] = {10, 9, 8, 7.5, 7};

}  // namespace

qreal DocumentPages::longest_word(const QString& text, const Face& face, bool whole) {
    // Most cells are a single word.
    if (!has_line_break(text) && !text.contains(u' ')) return face.width(text);
    qreal longest = 0;
    for (const QString& line : lines_of(text))
        for (const QString& word : words_of(line, whole))
            longest = std::max(longest, face.width(word));
    return longest;
}

DocumentPages::DocumentPages(const PrintableDocument& printable, const QPaintDevice* device,
                             Layout layout)
    : DocumentPages(printable, device, Pages) {
    if (layout == Whole) lay_out_rows(std::numeric_limits<int>::max());
}

DocumentPages::ColumnPlan DocumentPages::column_plan(const BuiltDocument& document,
                                                     const QPaintDevice* device) {
    PrintableDocument printable;
    printable.document = document;
    const DocumentPages pages(printable, device, ColumnsOnly);
    ColumnPlan plan;
    plan.points = pages.points_;
    const qreal sum = std::accumulate(pages.widths_.begin(), pages.widths_.end(), qreal(0));
    for (const qreal width : pages.widths_) plan.shares.push_back(sum > 0 ? width / sum : 0);
    return plan;
}

DocumentPages::DocumentPages(const PrintableDocument& printable, const QPaintDevice* device,
                             Scope scope)
    : printable_(printable),
      device_(device),
      cell_(font_of(10, false), device),
      head_(font_of(10, true), device) {
    const qreal dpi = device->logicalDpiY();
    px_ = dpi / 96.0;
    // The margin Qt's rich-text printing leaves around the body: 2 cm on every side.
    margin_ = dpi * 2.0 / 2.54;
    body_width_ = std::max<qreal>(1, device->width() - 2 * margin_);
    body_height_ = std::max<qreal>(1, device->height() - 2 * margin_);
    padding_ = 5 * px_;
    border_ = std::max<qreal>(1, px_);

    const PrintableDocument& p = printable_;
    for (const QString& header : p.document.headers)
        whole_.push_back(keeps_whole(column_kind(header)));
    if (scope == ColumnsOnly) {
        if (!p.document.rows.isEmpty()) measure_columns();
        return;
    }
    // The rich-text defaults of h1, h2 and p with the document's own margins; adjacent margins
    // collapse to the larger one.
    heading_ = {
        {p.identity.title, font_of(18, true), TEXT, 18 * px_, 0},
        {p.identity.subtitle, font_of(11, false), MUTED, 2 * px_, 10 * px_},
        {p.document.title, font_of(14, true), TEXT, 6 * px_, 12 * px_},
        {QStringLiteral("Период: ") + p.period_text + QChar(QChar::LineSeparator) +
             QStringLiteral("Дата формирования: ") + p.made_on,
         font_of(10, false), MUTED, 0, 16 * px_},
    };
    qreal y = 0;
    qreal below = 0;
    for (Block& block : heading_) {
        {
            const Face face(block.font, device);
            block.height = text_lines(block.text, face, body_width_) * face.metrics.lineSpacing();
        }
        block.top = y + std::max(below, block.margin_top);
        y = block.top + block.height;
        below = block.margin_bottom;
    }
    heading_height_ = y + below;

    const Face closing_face(font_of(10, true), device);
    if (p.document.rows.isEmpty())
        closing_.push_back({QStringLiteral("За выбранный период данных нет"), closing_face.font,
                            TEXT, 12 * px_, 12 * px_});
    if (!p.document.total.isEmpty())
        closing_.push_back({p.document.total, closing_face.font, TEXT, 14 * px_, 0});
    for (Block& block : closing_) {
        const Face face(block.font, device);
        block.height = text_lines(block.text, face, body_width_) * face.metrics.lineSpacing();
    }

    if (!p.document.rows.isEmpty()) {
        measure_columns();
        head_height_ = row_height(head_lines());
        row_lines_.reserve(p.document.rows.size());
    }
    begin_pages();
}

// What each column needs in the faces of the moment: its widest line (natural) and its widest
// piece that must not be cut (least): the longest header word, the longest word of a text, the
// whole of a date, an amount or a phone.
void DocumentPages::measure_needs(std::vector<qreal>& natural, std::vector<qreal>& least,
                                  std::vector<qreal>& head_least,
                                  std::vector<int>& widest_rows) const {
    const BuiltDocument& document = printable_.document;
    const int columns = static_cast<int>(document.headers.size());
    natural.assign(columns, 0);
    least.assign(columns, 0);
    head_least.assign(columns, 0);
    for (int c = 0; c < columns; ++c) {
        natural[c] = widest_line(document.headers[c], head_);
        least[c] = head_least[c] = longest_word(document.headers[c], head_, false);
    }
    std::vector<int> widest(2 * static_cast<size_t>(columns), -1);
    const auto measure = [&](int r) {
        const QStringList& row = document.rows[r];
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QString& text = row[c];
            // A text whose lines and pieces are no wider than the column's widest so far changes
            // nothing: most texts are told so by their letters alone, without being measured.
            const Face::Bounds bounds = cell_.bounds(text);
            const qreal piece_bound = whole_[c] ? bounds.line : bounds.word;
            if (bounds.line <= natural[c] && piece_bound <= least[c]) continue;
            const qreal wide = widest_line(text, cell_);
            if (wide > natural[c]) {
                natural[c] = wide;
                widest[2 * c] = r;
            }
            // A piece no wider than the column's widest piece so far changes nothing.
            if (wide > least[c] && piece_bound > least[c]) {
                const qreal piece = longest_word(text, cell_, whole_[c]);
                if (piece > least[c]) {
                    least[c] = piece;
                    widest[2 * c + 1] = r;
                }
            }
        }
    };
    // The rows that were widest in another type size come first: they are most likely the
    // widest again, and then hardly any other text needs measuring.
    for (const int r : widest_rows)
        if (r >= 0) measure(r);
    for (int r = 0; r < static_cast<int>(document.rows.size()); ++r) measure(r);
    if (widest_rows.empty()) widest_rows = widest;
}

void DocumentPages::set_type(qreal points) {
    points_ = points;
    cell_ = Face(font_of(points, false), device_);
    head_ = Face(font_of(points, true), device_);
    padding_ = std::max<qreal>(3, 5 * points / 10) * px_;
}

// Columns share the width as an HTML table of width 100% does when everything fits: each gets
// its widest line and the spare width goes out in proportion. Otherwise the type steps down
// (not below 7 pt) until every column's uncuttable pieces fit, short columns keep their widest
// line so that they never wrap, and the long texts share the rest by how much more each would
// need. Only a single word wider than a text column may grow (a third of the page) is cut.
void DocumentPages::measure_columns() {
    const int columns = static_cast<int>(printable_.document.headers.size());
    const auto room_at = [&] {
        return std::max<qreal>(columns,
                               body_width_ - (columns + 1) * border_ - columns * 2 * padding_);
    };
    const auto capped = [&](std::vector<qreal>& least, qreal room) {
        for (int c = 0; c < columns; ++c)
            if (!whole_[c]) least[c] = std::min(least[c], room / 3);
    };

    std::vector<qreal> natural;
    std::vector<qreal> least;
    std::vector<qreal> head_least;
    std::vector<int> widest_rows;
    measure_needs(natural, least, head_least, widest_rows);
    // The sizes scale with the type, so the first measurement picks the size.
    qreal chosen = CELL_POINTS[std::size(CELL_POINTS) - 1];
    for (const qreal points : CELL_POINTS) {
        const qreal scale = points / CELL_POINTS[0];
        set_type(points);
        std::vector<qreal> scaled = least;
        for (qreal& width : scaled) width *= scale;
        const qreal room = room_at();
        capped(scaled, room);
        qreal natural_sum = 0;
        for (const qreal width : natural) natural_sum += width * scale;
        // A wide table takes the smaller type while its long texts would otherwise be squeezed
        // into narrow columns: at least two thirds of what all would want.
        const bool roomy = natural_sum <= room * 1.5 || points <= CELL_POINTS[3];
        if (std::accumulate(scaled.begin(), scaled.end(), qreal(0)) <= room && roomy) {
            chosen = points;
            break;
        }
    }
    set_type(chosen);
    if (chosen != CELL_POINTS[0]) measure_needs(natural, least, head_least, widest_rows);

    const qreal room = room_at();
    capped(least, room);
    // Still too wide even in the smallest type: the long words of the free texts give way
    // first, down to their header's words, so that dates, amounts, phones and statuses stay
    // whole.
    const qreal least_sum = std::accumulate(least.begin(), least.end(), qreal(0));
    if (least_sum > room) {
        qreal kept = 0;
        qreal longest = 0;
        for (int c = 0; c < columns; ++c) {
            kept += whole_[c] ? least[c] : head_least[c];
            if (!whole_[c]) longest = std::max(longest, least[c]);
        }
        if (kept <= room) {
            const auto width_at = [&](qreal cap) {
                qreal sum = 0;
                for (int c = 0; c < columns; ++c)
                    sum += whole_[c] ? least[c] : std::max(head_least[c], std::min(least[c], cap));
                return sum;
            };
            qreal low = 0;
            qreal high = longest;
            for (int i = 0; i < 40; ++i) {
                const qreal mid = (low + high) / 2;
                (width_at(mid) <= room ? low : high) = mid;
            }
            for (int c = 0; c < columns; ++c)
                if (!whole_[c]) least[c] = std::max(head_least[c], std::min(least[c], low));
        }
    }
    const qreal natural_sum = std::accumulate(natural.begin(), natural.end(), qreal(0));
    std::vector<qreal> content(columns, room / columns);
    if (natural_sum > 0 && natural_sum <= room) {
        for (int c = 0; c < columns; ++c) content[c] = natural[c] * room / natural_sum;
    } else if (natural_sum > room) {
        // When even the uncuttable pieces do not fit, the widest of them are cut down to the
        // width that makes them fit.
        std::vector<qreal> sorted = least;
        std::sort(sorted.begin(), sorted.end());
        qreal rest = room;
        for (size_t i = 0; i < sorted.size(); ++i) {
            const qreal share = rest / static_cast<qreal>(sorted.size() - i);
            if (sorted[i] > share) {
                for (qreal& width : least) width = std::min(width, share);
                break;
            }
            rest -= sorted[i];
        }
        // Columns whose widest line fits in an equal share of what is left keep it, as long as
        // the others keep their pieces.
        std::vector<bool> wide(columns, true);
        qreal left = room;
        qreal least_left = std::accumulate(least.begin(), least.end(), qreal(0));
        int wide_count = columns;
        for (bool settled = false; !settled && wide_count > 0;) {
            settled = true;
            for (int c = 0; c < columns; ++c)
                if (wide[c] && natural[c] <= left / wide_count &&
                    left - natural[c] >= least_left - least[c]) {
                    wide[c] = false;
                    content[c] = natural[c];
                    left -= natural[c];
                    least_left -= least[c];
                    --wide_count;
                    settled = false;
                }
        }
        qreal wanted = 0;
        for (int c = 0; c < columns; ++c)
            if (wide[c]) wanted += natural[c] - least[c];
        for (int c = 0; c < columns; ++c)
            if (wide[c])
                content[c] =
                    least[c] +
                    (wanted > 0 ? (natural[c] - least[c]) * (left - least_left) / wanted : 0);
    }
    widths_.resize(columns);
    for (int c = 0; c < columns; ++c) widths_[c] = content[c] + 2 * padding_;
}

int DocumentPages::text_lines(const QString& text, const Face& face, qreal width,
                              bool whole) const {
    // Most cells are one short line: nothing to wrap.
    if (!has_line_break(text) && face.width(text) <= width) return 1;
    return static_cast<int>(wrapped_lines(text, face, width, whole).size());
}

int DocumentPages::head_lines() const {
    int lines = 1;
    const QStringList& headers = printable_.document.headers;
    for (int c = 0; c < static_cast<int>(widths_.size()) && c < headers.size(); ++c)
        lines = std::max(lines, text_lines(headers[c], head_, widths_[c] - 2 * padding_));
    return lines;
}

qreal DocumentPages::row_height(int lines) const {
    return lines * cell_.metrics.lineSpacing() + 2 * padding_ + border_;
}

int DocumentPages::lines_of_row(int row) {
    // Rows are measured in order, as they are placed. The lines of a cell that wraps are kept
    // for drawing it; a cell not kept is one line.
    const int columns = static_cast<int>(widths_.size());
    while (static_cast<int>(row_lines_.size()) <= row) {
        const int r = static_cast<int>(row_lines_.size());
        const QStringList& cells = printable_.document.rows[r];
        int lines = 1;
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const QString& text = cells[c];
            const qreal width = widths_[c] - 2 * padding_;
            if (!has_line_break(text) && cell_.width(text) <= width) continue;
            QStringList wrapped = wrapped_lines(text, cell_, width, whole_[c]);
            lines = std::max(lines, static_cast<int>(wrapped.size()));
            wrapped_cells_.insert(static_cast<qint64>(r) * columns + c, std::move(wrapped));
        }
        row_lines_.push_back(lines);
    }
    return row_lines_[static_cast<size_t>(row)];
}

void DocumentPages::begin_pages() {
    pages_.push_back(Page{true, false, heading_height_, {}});
    y_ = heading_height_;
    if (printable_.document.rows.isEmpty()) {
        place_closing();
        return;
    }
    // The header row and the first row go together.
    if (y_ + border_ + head_height_ + row_height(lines_of_row(0)) > body_height_ && y_ > 0)
        pages_.push_back(Page{false, false, 0, {}});
    pages_.back().table_head = true;
    pages_.back().table_top = pages_.size() == 1 ? heading_height_ : 0;
    y_ = pages_.back().table_top + border_ + head_height_;
}

void DocumentPages::lay_out_pages(int count) {
    while (!complete_ && pages_ready() < count) place_next_row();
}

void DocumentPages::lay_out_rows(int count) {
    for (int i = 0; i < count && !complete_; ++i) place_next_row();
}

void DocumentPages::place_next_row() {
    if (complete_) return;
    const int r = next_row_++;
    const auto new_table_page = [&] {
        pages_.push_back(Page{false, true, 0, {}});
        y_ = border_ + head_height_;
    };
    const int lines = lines_of_row(r);
    if (y_ + row_height(lines) > body_height_ && !pages_.back().slices.empty()) new_table_page();
    if (y_ + row_height(lines) <= body_height_) {
        pages_.back().slices.push_back({r, 0, lines});
        y_ += row_height(lines);
    } else {
        // Taller than a page: its lines go on from page to page, none lost.
        const qreal line = cell_.metrics.lineSpacing();
        for (int from = 0; from < lines;) {
            const int fit = std::max(
                1, static_cast<int>((body_height_ - y_ - 2 * padding_ - border_) / line));
            const int to = std::min(lines, from + fit);
            pages_.back().slices.push_back({r, from, to});
            y_ += row_height(to - from);
            from = to;
            if (from < lines) new_table_page();
        }
    }
    if (next_row_ >= static_cast<int>(printable_.document.rows.size())) place_closing();
}

void DocumentPages::place_closing() {
    qreal below = 0;
    for (Block& block : closing_) {
        qreal top = y_ + std::max(below, block.margin_top);
        if (top + block.height > body_height_ && y_ > 0) {
            pages_.push_back(Page{false, false, 0, {}});
            top = 0;
        }
        block.page = page_count() - 1;
        block.top = top;
        y_ = top + block.height;
        below = block.margin_bottom;
    }
    complete_ = true;
}

void DocumentPages::draw_text(QPainter& painter, const QString& text, const Face& face, QPointF at,
                              qreal width, bool whole, int from, int to) const {
    if (text.isEmpty()) return;
    painter.setFont(face.font);
    QPointF baseline = at + QPointF(0, face.metrics.ascent());
    if (!has_line_break(text) && face.width(text) <= width) {
        if (from == 0 && to > 0) painter.drawText(baseline, text);
        return;
    }
    const QStringList lines = wrapped_lines(text, face, width, whole);
    for (int i = from; i < to && i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) painter.drawText(baseline, lines[i]);
        baseline.ry() += face.metrics.lineSpacing();
    }
}

void DocumentPages::draw_block(QPainter& painter, const Block& block) const {
    painter.setPen(block.colour);
    draw_text(painter, block.text, Face(block.font, device_), QPointF(margin_, margin_ + block.top),
              body_width_, false);
}

void DocumentPages::draw_page(QPainter& painter, int index) const {
    if (index < 0 || index >= pages_ready()) return;
    const Page& page = pages_[static_cast<size_t>(index)];
    painter.save();
    painter.setClipRect(QRectF(0, 0, device_->width(), device_->height()));
    if (page.heading)
        for (const Block& block : heading_) draw_block(painter, block);

    if (page.table_head) {
        const BuiltDocument& document = printable_.document;
        const qreal left = margin_;
        const qreal table_width = std::accumulate(widths_.begin(), widths_.end(), qreal(0)) +
                                  (static_cast<qreal>(widths_.size()) + 1) * border_;
        const qreal top = margin_ + page.table_top;
        // Row boundaries as drawn: the table's top edge, then the foot of every row.
        std::vector<qreal> edges{top};
        const auto draw_row = [&](const QStringList& cells, const Face& face, qreal height,
                                  int row, int from, int to) {
            const qreal y = edges.back();
            // Only the header row draws the table's top edge; below it each row's top edge is
            // the foot of the row above.
            const qreal text_top = y + (edges.size() == 1 ? border_ : 0) + padding_;
            const QPointF baseline(0, text_top + face.metrics.ascent());
            const int columns = static_cast<int>(widths_.size());
            painter.setFont(face.font);
            qreal x = left + border_;
            for (int c = 0; c < columns; ++c) {
                if (c >= cells.size()) break;
                const QPointF at(x + padding_, text_top);
                if (row < 0) {
                    draw_text(painter, cells[c], face, at, widths_[c] - 2 * padding_, false);
                } else if (const auto kept = wrapped_cells_.constFind(
                               static_cast<qint64>(row) * columns + c);
                           kept != wrapped_cells_.constEnd()) {
                    QPointF line_at = baseline + QPointF(at.x(), 0);
                    for (int i = from; i < to && i < kept->size(); ++i) {
                        if (!kept->at(i).isEmpty()) painter.drawText(line_at, kept->at(i));
                        line_at.ry() += face.metrics.lineSpacing();
                    }
                } else if (from == 0 && to > 0 && !cells[c].isEmpty()) {
                    // One line: measured to fit when the row was laid out.
                    painter.drawText(baseline + QPointF(at.x(), 0), cells[c]);
                }
                x += widths_[c] + border_;
            }
            edges.push_back(y + height + (edges.size() == 1 ? border_ : 0));
        };
        const qreal head_bottom = top + border_ + head_height_;
        painter.fillRect(QRectF(left, top, table_width, head_bottom - top), HEAD_FILL);
        painter.setPen(TEXT);
        draw_row(document.headers, head_, head_height_, -1, 0, std::numeric_limits<int>::max());
        for (const Slice& slice : page.slices)
            draw_row(document.rows[slice.row], cell_, row_height(slice.to - slice.from),
                     slice.row, slice.from, slice.to);

        QPen pen(BORDER, border_);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const qreal half = border_ / 2;
        const qreal bottom = edges.back();
        for (const qreal edge : edges)
            painter.drawLine(QPointF(left, edge - (edge == top ? -half : half)),
                             QPointF(left + table_width, edge - (edge == top ? -half : half)));
        qreal x = left;
        for (size_t c = 0; c <= widths_.size(); ++c) {
            painter.drawLine(QPointF(x + half, top), QPointF(x + half, bottom));
            if (c < widths_.size()) x += widths_[c] + border_;
        }
    }

    for (const Block& block : closing_)
        if (block.page == index) draw_block(painter, block);

    // The page number at the foot, right-aligned, as Qt's rich-text printing puts it.
    const QFontMetricsF& metrics = cell_.metrics;
    const QString number = QString::number(index + 1);
    painter.setFont(cell_.font);
    painter.setPen(TEXT);
    painter.drawText(QPointF(margin_ + body_width_ - metrics.horizontalAdvance(number),
                             margin_ + body_height_ + metrics.ascent() + 5 * px_),
                     number);
    painter.restore();
}

bool print_document_pages(const PrintableDocument& printable, QPagedPaintDevice* device) {
    const DocumentPages pages(printable, device);
    QPainter painter;
    if (!painter.begin(device)) return false;
    for (int i = 0; i < pages.page_count(); ++i) {
        if (i > 0 && !device->newPage()) {
            painter.end();
            return false;
        }
        pages.draw_page(painter, i);
    }
    return painter.end();
}
