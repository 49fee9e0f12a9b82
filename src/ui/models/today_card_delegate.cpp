#include "ui/models/today_card_delegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>

#include "ui/models/today_cards_model.h"

namespace {
const QColor BORDER(0xd4, 0xdf, 0xd7);
const QColor TITLE(0x0f, 0x1d, 0x16);
const QColor TEXT(0x31, 0x41, 0x38);
const QColor PILL(0xd8, 0xef, 0xe0);
const QColor PILL_TEXT(0x14, 0x52, 0x35);

// The most lines a title and the line under it take; a longer text is elided on its last one.
constexpr int MOST_LINES = 3;
constexpr int PAD_X = 14, PAD_Y = 12, GAP = 6;

// Text wrapped into at most max_lines lines of rect's width, those that start above beside_until
// narrowed by beside (the status pill's room); the last line is elided. Returns the y below the
// last line; draws nothing without a painter; adds the lines to `shown` when given.
int draw_wrapped(QPainter* painter, const QFont& font, const QString& text, const QRect& rect,
                 int max_lines, int beside_until, int beside, QStringList* shown) {
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    int y = rect.top();
    int lines = 0;
    while (lines < max_lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        const int width = y < beside_until ? rect.width() - beside : rect.width();
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        ++lines;
        const bool more = line.textStart() + line.textLength() < text.size();
        if (lines == max_lines && more)
            piece = fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        if (painter)
            painter->drawText(QRect(rect.left(), y, width, fm.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, piece.trimmed());
        if (shown) shown->append(piece.trimmed());
        y += fm.height();
    }
    layout.endLayout();
    return y;
}

struct CardFonts {
    QFont pill, title, text;
    explicit CardFonts(const QFont& base) : pill(base), title(base), text(base) {
        pill.setPixelSize(15);
        pill.setWeight(QFont::DemiBold);
        title.setPixelSize(18);
        title.setWeight(QFont::DemiBold);
        text.setPixelSize(16);
    }
};

int pill_width(const CardFonts& fonts, const QModelIndex& index, int inner_width) {
    const QString status = index.data(TodayCardsModel::STATUS_ROLE).toString();
    return std::min(inner_width, QFontMetrics(fonts.pill).horizontalAdvance(status) + 20);
}

// The card's frame within an item of that width and height.
QRect card_rect(const QRect& item) {
    return QRect(item.left() + 6, item.top(), item.width() - 12,
                 item.height() - TodayCardDelegate::SPACING - 4);
}

// Where the texts go: the card inside its padding; the lines that start beside the status pill
// leave it room.
struct TextPlace {
    QRect area;
    int pill_bottom = 0, pill_room = 0;
};

TextPlace text_place(const CardFonts& fonts, const QModelIndex& index, const QRect& card) {
    const QRect inner = card.adjusted(PAD_X, PAD_Y, -PAD_X, -PAD_Y);
    return {inner, inner.top() + QFontMetrics(fonts.pill).height() + 10,
            pill_width(fonts, index, inner.width()) + 12};
}

int draw_texts(QPainter* painter, const CardFonts& fonts, const QModelIndex& index,
               const TextPlace& place, QStringList* shown = nullptr) {
    if (painter) {
        painter->setPen(TITLE);
        painter->setFont(fonts.title);
    }
    const int below_title =
        draw_wrapped(painter, fonts.title, index.data(TodayCardsModel::TITLE_ROLE).toString(),
                     place.area, MOST_LINES, place.pill_bottom, place.pill_room, shown);
    if (painter) {
        painter->setPen(TEXT);
        painter->setFont(fonts.text);
    }
    const QRect line_area(place.area.left(), below_title + GAP, place.area.width(),
                          place.area.bottom() - below_title - GAP);
    return draw_wrapped(painter, fonts.text, index.data(TodayCardsModel::LINE_ROLE).toString(),
                        line_area, MOST_LINES, place.pill_bottom, place.pill_room, shown);
}
}  // namespace

QStringList TodayCardDelegate::shown_lines(const QFont& base, const QRect& item,
                                           const QModelIndex& index) {
    const CardFonts fonts(base);
    QStringList shown;
    draw_texts(nullptr, fonts, index, text_place(fonts, index, card_rect(item)), &shown);
    return shown;
}

QSize TodayCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // A list asks before it has laid its items out: the card is as wide as the list.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = option.rect.width() > 0 ? option.rect.width()
                      : view                  ? view->viewport()->width()
                                              : 0;
    // The list lays its items out and the page sums their heights for the list's own: the same
    // texts at the same width are measured once (a busy week has hundreds of cards).
    if (option.font != heights_font_) {
        heights_.clear();
        heights_font_ = option.font;
    }
    const QString key = QString::number(width) + QChar(0x1f) +
                        index.data(TodayCardsModel::TITLE_ROLE).toString() + QChar(0x1f) +
                        index.data(TodayCardsModel::LINE_ROLE).toString() + QChar(0x1f) +
                        index.data(TodayCardsModel::STATUS_ROLE).toString();
    if (const auto known = heights_.constFind(key); known != heights_.constEnd())
        return QSize(width, *known);
    const CardFonts fonts(option.font);
    // The title and the line under it whole where they take up to three lines each; short
    // texts keep the one card height.
    const int bottom = draw_texts(nullptr, fonts, index,
                                  text_place(fonts, index, card_rect(QRect(0, 0, width, 1000))));
    const int height = std::max(CARD_HEIGHT + SPACING, bottom + PAD_Y + 4 + SPACING);
    if (heights_.size() >= HEIGHTS_KEPT) heights_.clear();
    heights_.insert(key, height);
    return QSize(width, height);
}

void TodayCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = card_rect(option.rect);
    // The window's soft shadow, in a few rings under the card.
    painter->setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(card.adjusted(-i, -i + 3, i, i + 3)), 10 + i, 10 + i);
        painter->fillPath(ring, QColor(31, 64, 45, 6));
    }
    QPainterPath frame;
    frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(frame, Qt::white);
    painter->setPen(BORDER);
    painter->drawPath(frame);

    const CardFonts fonts(option.font);
    const QRect inner = card.adjusted(PAD_X, PAD_Y, -PAD_X, -PAD_Y);
    // Status pill at the top right; a status is never cut: the title beside it wraps instead.
    const QFontMetrics pm(fonts.pill);
    const QString status = index.data(TodayCardsModel::STATUS_ROLE).toString();
    const int pill_w = pill_width(fonts, index, inner.width());
    const QRect pill(inner.right() - pill_w + 1, inner.top(), pill_w, pm.height() + 10);
    QPainterPath pill_path;
    pill_path.addRoundedRect(QRectF(pill), 8, 8);
    painter->fillPath(pill_path, PILL);
    painter->setFont(fonts.pill);
    painter->setPen(PILL_TEXT);
    painter->drawText(pill, Qt::AlignCenter, pm.elidedText(status, Qt::ElideRight, pill_w - 10));

    draw_texts(painter, fonts, index, text_place(fonts, index, card));
    painter->restore();
}
