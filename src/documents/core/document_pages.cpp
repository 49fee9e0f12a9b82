#include "documents/core/document_pages.h"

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

// Greedy word wrap by font metrics, as a table cell wraps: at blanks, and inside a word only
// when the word alone is wider than the line. Line breaks in the text are kept; an empty text is
// one empty line. Measuring words is far cheaper than a full text layout per cell.
QStringList DocumentPages::wrapped_lines(const QString& text, const Face& face, qreal width) {
    QStringList out;
    for (const QString& paragraph : lines_of(text)) {
        if (face.width(paragraph) <= width) {
            out << paragraph;
            continue;
        }
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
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

qreal longest_word(const QString& text, const DocumentPages::Face& face) {
    qreal longest = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace()) continue;
        if (i > start) longest = std::max(longest, face.width(text.mid(start, i - start)));
        start = i + 1;
    }
    return longest;
}

}  // namespace

DocumentPages::DocumentPages(const PrintableDocument& printable, const QPaintDevice* device)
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

    if (p.document.rows.isEmpty())
        closing_.push_back({QStringLiteral("За выбранный период данных нет"), head_.font, TEXT,
                            12 * px_, 12 * px_});
    if (!p.document.total.isEmpty())
        closing_.push_back({p.document.total, head_.font, TEXT, 14 * px_, 0});
    for (Block& block : closing_) {
        const Face face(block.font, device);
        block.height = text_lines(block.text, face, body_width_) * face.metrics.lineSpacing();
    }

    if (!p.document.rows.isEmpty()) {
        measure_columns();
        head_height_ = row_height(row_lines(p.document.headers, head_));
        row_lines_.reserve(p.document.rows.size());
        for (const QStringList& row : p.document.rows) row_lines_.push_back(row_lines(row, cell_));
    }
    paginate();
}

// Columns share the width as an HTML table of width 100% does: each gets its widest line and the
// spare width goes out in proportion; when the widest lines do not fit, see below.
void DocumentPages::measure_columns() {
    const BuiltDocument& document = printable_.document;
    const int columns = static_cast<int>(document.headers.size());
    std::vector<qreal> natural(columns, 0);
    for (int c = 0; c < columns; ++c) natural[c] = widest_line(document.headers[c], head_);
    for (const QStringList& row : document.rows)
        for (int c = 0; c < columns && c < row.size(); ++c)
            natural[c] = std::max(natural[c], widest_line(row[c], cell_));

    const qreal room =
        std::max<qreal>(columns, body_width_ - (columns + 1) * border_ - columns * 2 * padding_);
    const qreal natural_sum = std::accumulate(natural.begin(), natural.end(), qreal(0));
    std::vector<qreal> content(columns, room / columns);
    if (natural_sum > 0 && natural_sum <= room) {
        for (int c = 0; c < columns; ++c) content[c] = natural[c] * room / natural_sum;
    } else if (natural_sum > room) {
        // Columns whose widest line fits in an equal share of what is left keep it, so short
        // values never wrap; the wide columns share the rest.
        std::vector<bool> wide(columns, true);
        qreal left = room;
        int wide_count = columns;
        for (bool settled = false; !settled && wide_count > 0;) {
            settled = true;
            for (int c = 0; c < columns; ++c)
                if (wide[c] && natural[c] <= left / wide_count) {
                    wide[c] = false;
                    content[c] = natural[c];
                    left -= natural[c];
                    --wide_count;
                    settled = false;
                }
        }
        // Each wide column keeps its longest word and the rest goes by how much more each
        // would need. When even the longest words do not fit, only the longest are cut (inside
        // their cells) to the width that makes them fit.
        std::vector<qreal> least(columns, 0);
        std::vector<qreal> words;
        for (int c = 0; c < columns; ++c) {
            if (!wide[c]) continue;
            least[c] = longest_word(document.headers[c], head_);
            for (const QStringList& row : document.rows)
                if (c < row.size()) least[c] = std::max(least[c], longest_word(row[c], cell_));
            words.push_back(least[c]);
        }
        std::sort(words.begin(), words.end());
        qreal cap = std::numeric_limits<qreal>::max();
        qreal rest = left;
        for (size_t i = 0; i < words.size(); ++i) {
            const qreal share = rest / static_cast<qreal>(words.size() - i);
            if (words[i] > share) {
                cap = share;
                break;
            }
            rest -= words[i];
        }
        qreal least_sum = 0;
        qreal wanted = 0;
        for (int c = 0; c < columns; ++c) {
            if (!wide[c]) continue;
            least[c] = std::min(least[c], cap);
            least_sum += least[c];
            wanted += natural[c] - least[c];
        }
        for (int c = 0; c < columns; ++c)
            if (wide[c])
                content[c] =
                    least[c] +
                    (wanted > 0 ? (natural[c] - least[c]) * (left - least_sum) / wanted : 0);
    }
    widths_.resize(columns);
    for (int c = 0; c < columns; ++c) widths_[c] = content[c] + 2 * padding_;
}

int DocumentPages::text_lines(const QString& text, const Face& face, qreal width) const {
    // Most cells are one short line: nothing to wrap.
    if (!has_line_break(text) && face.width(text) <= width) return 1;
    return static_cast<int>(wrapped_lines(text, face, width).size());
}

int DocumentPages::row_lines(const QStringList& cells, const Face& face) const {
    int lines = 1;
    for (int c = 0; c < static_cast<int>(widths_.size()) && c < cells.size(); ++c)
        lines = std::max(lines, text_lines(cells[c], face, widths_[c] - 2 * padding_));
    return lines;
}

qreal DocumentPages::row_height(int lines) const {
    return lines * cell_.metrics.lineSpacing() + 2 * padding_ + border_;
}

void DocumentPages::paginate() {
    pages_.push_back(Page{true, false, heading_height_, {}});
    qreal y = heading_height_;
    const int rows = static_cast<int>(row_lines_.size());
    if (rows > 0) {
        const auto new_table_page = [&] {
            pages_.push_back(Page{false, true, 0, {}});
            y = border_ + head_height_;
        };
        // The header row and the first row go together.
        if (y + border_ + head_height_ + row_height(row_lines_[0]) > body_height_ && y > 0)
            pages_.push_back(Page{false, false, 0, {}});
        pages_.back().table_head = true;
        pages_.back().table_top = pages_.size() == 1 ? heading_height_ : 0;
        y = pages_.back().table_top + border_ + head_height_;
        const qreal line = cell_.metrics.lineSpacing();
        for (int r = 0; r < rows; ++r) {
            const int lines = row_lines_[r];
            if (y + row_height(lines) > body_height_ && !pages_.back().slices.empty())
                new_table_page();
            if (y + row_height(lines) <= body_height_) {
                pages_.back().slices.push_back({r, 0, lines});
                y += row_height(lines);
                continue;
            }
            // Taller than a page: its lines go on from page to page, none lost.
            for (int from = 0; from < lines;) {
                const int fit = std::max(
                    1, static_cast<int>((body_height_ - y - 2 * padding_ - border_) / line));
                const int to = std::min(lines, from + fit);
                pages_.back().slices.push_back({r, from, to});
                y += row_height(to - from);
                from = to;
                if (from < lines) new_table_page();
            }
        }
    }
    qreal below = 0;
    for (Block& block : closing_) {
        qreal top = y + std::max(below, block.margin_top);
        if (top + block.height > body_height_ && y > 0) {
            pages_.push_back(Page{false, false, 0, {}});
            top = 0;
        }
        block.page = page_count() - 1;
        block.top = top;
        y = top + block.height;
        below = block.margin_bottom;
    }
}

void DocumentPages::draw_text(QPainter& painter, const QString& text, const Face& face, QPointF at,
                              qreal width, int from, int to) const {
    if (text.isEmpty()) return;
    painter.setFont(face.font);
    QPointF baseline = at + QPointF(0, face.metrics.ascent());
    if (!has_line_break(text) && face.width(text) <= width) {
        if (from == 0 && to > 0) painter.drawText(baseline, text);
        return;
    }
    const QStringList lines = wrapped_lines(text, face, width);
    for (int i = from; i < to && i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) painter.drawText(baseline, lines[i]);
        baseline.ry() += face.metrics.lineSpacing();
    }
}

void DocumentPages::draw_block(QPainter& painter, const Block& block) const {
    painter.setPen(block.colour);
    draw_text(painter, block.text, Face(block.font, device_), QPointF(margin_, margin_ + block.top),
              body_width_);
}

void DocumentPages::draw_page(QPainter& painter, int index) const {
    if (index < 0 || index >= page_count()) return;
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
                                  int from, int to) {
            const qreal y = edges.back();
            // Only the header row draws the table's top edge; below it each row's top edge is
            // the foot of the row above.
            const qreal text_top = y + (edges.size() == 1 ? border_ : 0) + padding_;
            qreal x = left + border_;
            for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
                if (c < cells.size())
                    draw_text(painter, cells[c], face, QPointF(x + padding_, text_top),
                              widths_[c] - 2 * padding_, from, to);
                x += widths_[c] + border_;
            }
            edges.push_back(y + height + (edges.size() == 1 ? border_ : 0));
        };
        const qreal head_bottom = top + border_ + head_height_;
        painter.fillRect(QRectF(left, top, table_width, head_bottom - top), HEAD_FILL);
        painter.setPen(TEXT);
        draw_row(document.headers, head_, head_height_, 0, std::numeric_limits<int>::max());
        for (const Slice& slice : page.slices)
            draw_row(document.rows[slice.row], cell_, row_height(slice.to - slice.from), slice.from,
                     slice.to);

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
