/*
 * Paints the Today table's cells and measures what its columns need. column_needs goes over every
 * row, measuring each distinct text of a column once: dates and client names with wrapped_width,
 * the other columns with one_line_width, and the header titles apart. paint draws each cell with
 * the same font sizes and margins those measures assume, so widths set from them fit the drawn
 * text. shown_lines decides where a wrapped cell breaks and whether anything has to be elided.
 */
#include "ui/models/today_table_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextLayout>
#include <algorithm>

#include "ui/models/today_jobs_model.h"

namespace {
const QColor TEXT(0x17, 0x24, 0x1b);
const QColor MUTED(0x5f, 0x6f, 0x66);
const QColor LINE(0xd4, 0xdf, 0xd7);
const QColor PILL(0xd8, 0xef, 0xe0);
const QColor PILL_TEXT(0x14, 0x52, 0x35);
constexpr int PAD_X = 10;
}  // namespace

int TodayTableDelegate::one_line_width(const QFont& base, const QModelIndex& index) {
    QFont font = base;
    const bool pill = index.column() == TodayJobsModel::STATUS;
    // The 15 px demi-bold font and the 20 px added for a pill are the ones paint uses, and 2 *
    // PAD_X is the inset paint leaves; a status 60 px wide needs 60 + 20 + 20 + 2 = 102.
    font.setPixelSize(pill ? 15 : 16);
    if (pill) font.setWeight(QFont::DemiBold);
    return QFontMetrics(font).horizontalAdvance(index.data().toString()) + (pill ? 20 : 0) +
           2 * PAD_X + 2;
}

TodayTableDelegate::Needs TodayTableDelegate::column_needs(const QAbstractItemModel& model,
                                                           const QFont& base) {
    const int columns = model.columnCount();
    QFont header_font = base;
    header_font.setPixelSize(15);
    header_font.setWeight(QFont::DemiBold);
    const QFontMetrics header_metrics(header_font);
    // One slot per model column in each vector, starting at zero, so a column with no rows needs
    // only its header's width.
    Needs needs{std::vector<int>(columns, 0), std::vector<int>(columns, 0)};
    for (int c = 0; c < columns; ++c)
        needs.headers[c] =
            header_metrics.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()) + 26;
    // A busy month repeats its dates, statuses and clients: each text is measured once, and
    // each word of a name.
    std::vector<QSet<QString>> measured(columns);
    QHash<QString, int> words;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c :
             {int(TodayJobsModel::STATUS), int(TodayJobsModel::PAID), int(TodayJobsModel::NET),
              int(TodayJobsModel::DATE), int(TodayJobsModel::CLIENT), int(TodayJobsModel::WORK)}) {
            const QModelIndex index = model.index(r, c);
            const QString text = index.data().toString();
            // A text already seen in this column is skipped; the same text in another column is
            // measured again, since that column uses another rule.
            if (measured[c].contains(text)) continue;
            measured[c].insert(text);
            const int need = c == TodayJobsModel::DATE || c == TodayJobsModel::CLIENT
                                 ? wrapped_width(base, index, &words)
                                 : one_line_width(base, index);
            needs.cells[c] = std::max(needs.cells[c], need);
        }
    }
    return needs;
}

int TodayTableDelegate::wrapped_width(const QFont& base, const QModelIndex& index,
                                      QHash<QString, int>* known) {
    QFont font = base;
    font.setPixelSize(16);
    // Follows paint's font: 16 px and the row's weight from FontRole, so a bolder row is measured
    // bolder.
    const QVariant weight = index.data(Qt::FontRole);
    if (weight.isValid()) font.setWeight(weight.value<QFont>().weight());
    const QFontMetrics metrics(font);
    const QStringList words = index.data().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int widest = 0;
    // A date of more than two words is measured as its first two words on one line and the rest on
    // the next: with words a b c d the width is the wider of "a b" and "c d". Shorter dates and
    // client names go to the word loop.
    if (index.column() == TodayJobsModel::DATE && words.size() > 2) {
        widest = std::max(metrics.horizontalAdvance(words.mid(0, 2).join(QLatin1Char(' '))),
                          metrics.horizontalAdvance(words.mid(2).join(QLatin1Char(' '))));
    } else {
        for (const QString& word : words) {
            // Without a cache each word is measured on every call.
            if (!known) {
                widest = std::max(widest, metrics.horizontalAdvance(word));
                continue;
            }
            // The weight is part of the key: a row's font may be bolder than the next one's.
            const QString key = QString::number(font.weight()) + QChar(0x1f) + word;
            auto found = known->find(key);
            if (found == known->end()) found = known->insert(key, metrics.horizontalAdvance(word));
            widest = std::max(widest, *found);
        }
    }
    // The widest word plus the same margins as one_line_width, so the column is wide enough to
    // break between words rather than through one.
    return widest + 2 * PAD_X + 2;
}

QStringList TodayTableDelegate::shown_lines(const QFont& font, const QString& text,
                                            const QSize& area, bool* elided) {
    // As many lines as the cell holds with a little air; a word wider than the cell (a long
    // name in a column that gave way) is elided on its line instead of cut at the edge, and
    // the last line is elided when more text follows.
    const QFontMetrics fm(font);
    // With an area 60 px high and 20 px line spacing this gives (60 - 8) / 20 = 2 lines; an area
    // shorter than one line spacing still gets one line.
    const int most = std::max(1, (area.height() - 8) / fm.lineSpacing());
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < most) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(area.width());
        const int start = line.textStart();
        const bool more = start + line.textLength() < text.size();
        QString piece = text.mid(start, line.textLength()).trimmed();
        // On the last line that fits, the rest of the text is taken whole, so the elision below
        // ends it with an ellipsis instead of dropping the words that follow.
        if (lines.size() + 1 == most && more)
            piece = text.mid(start).trimmed();
        if (fm.horizontalAdvance(piece) > area.width()) {
            piece = fm.elidedText(piece, Qt::ElideRight, area.width());
            // Only ever set to true, never cleared here, so a caller has to start it at false.
            if (elided) *elided = true;
        }
        lines.append(piece);
    }
    layout.endLayout();
    return lines;
}

void TodayTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Every return path restores this state, the pill branch included.
    painter->save();
    painter->fillRect(option.rect, Qt::white);
    painter->setPen(LINE);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    QFont font = option.font;
    font.setPixelSize(16);
    const QVariant weight = index.data(Qt::FontRole);
    if (weight.isValid()) font.setWeight(weight.value<QFont>().weight());
    // Margins are only left and right; text is centred vertically against the full row height.
    const QRect area = option.rect.adjusted(PAD_X, 0, -PAD_X, 0);
    const QString text = index.data(Qt::DisplayRole).toString();

    if (index.column() == TodayJobsModel::STATUS) {
        QFont pill_font = font;
        pill_font.setPixelSize(15);
        pill_font.setWeight(QFont::DemiBold);
        const QFontMetrics fm(pill_font);
        // The pill is clamped to the cell's width, is fm.height + 10 high and is centred both
        // ways; its text is elided to leave 5 px on each side.
        const int width = std::min(area.width(), fm.horizontalAdvance(text) + 20);
        const int height = fm.height() + 10;
        const QRect pill(area.left() + (area.width() - width) / 2,
                         area.top() + (area.height() - height) / 2, width, height);
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(pill, 8, 8);
        painter->fillPath(path, PILL);
        painter->setFont(pill_font);
        painter->setPen(PILL_TEXT);
        painter->drawText(pill, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, width - 10));
        painter->restore();
        return;
    }

    const QString second = index.data(TodayJobsModel::SECOND_LINE_ROLE).toString();
    const QFontMetrics fm(font);
    painter->setFont(font);
    if (second.isEmpty()) {
        // Wrapped as the labels of this table wrap; a line that does not fit is elided.
        painter->setPen(TEXT);
        bool elided = false;
        const QStringList lines = shown_lines(font, text, area.size(), &elided);
        // When nothing was shortened, the text is drawn in one call with Qt's own word wrap; only
        // when a line was elided are the computed lines drawn one by one.
        if (!elided) {
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
        } else {
            const int line = fm.lineSpacing();
            // The block of lines is centred: in a 60 px area with two 20 px lines, the first
            // starts 10 px below the top.
            int top = area.top() + (area.height() - int(lines.size()) * line) / 2;
            for (const QString& piece : lines) {
                painter->drawText(QRect(area.left(), top, area.width(), line),
                                  Qt::AlignVCenter | Qt::AlignLeft, piece);
                top += line;
            }
        }
    } else {
        // Two lines of fm.height with a 3 px gap, centred: in a 60 px area with 19 px lines the
        // first starts (60 - 38 - 3) / 2 = 9 px down. Each line is elided to one line.
        const int line = fm.height();
        const int top = area.top() + (area.height() - 2 * line - 3) / 2;
        painter->setPen(TEXT);
        painter->drawText(QRect(area.left(), top, area.width(), line), Qt::AlignLeft,
                          fm.elidedText(text, Qt::ElideRight, area.width()));
        painter->setPen(MUTED);
        painter->drawText(QRect(area.left(), top + line + 3, area.width(), line), Qt::AlignLeft,
                          fm.elidedText(second, Qt::ElideRight, area.width()));
    }
    painter->restore();
}
