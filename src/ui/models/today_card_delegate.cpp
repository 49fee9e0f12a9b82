#include "ui/models/today_card_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/models/today_cards_model.h"

namespace {
const QColor BORDER(0xd4, 0xdf, 0xd7);
const QColor TITLE(0x0f, 0x1d, 0x16);
const QColor TEXT(0x31, 0x41, 0x38);
const QColor PILL(0xd8, 0xef, 0xe0);
const QColor PILL_TEXT(0x14, 0x52, 0x35);

// Text wrapped into at most max_lines lines of rect's width; the last line is elided.
int draw_wrapped(QPainter* painter, const QFont& font, const QString& text, const QRect& rect,
                 int max_lines) {
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    int y = rect.top();
    int lines = 0;
    while (lines < max_lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        QString piece = text.mid(line.textStart(), line.textLength());
        ++lines;
        const bool more = line.textStart() + line.textLength() < text.size();
        if (lines == max_lines && more)
            piece = fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
        painter->drawText(QRect(rect.left(), y, rect.width(), fm.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, piece.trimmed());
        y += fm.height();
    }
    layout.endLayout();
    return y;
}
}  // namespace

QSize TodayCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), CARD_HEIGHT + SPACING);
}

void TodayCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card =
        QRect(option.rect.left() + 6, option.rect.top(), option.rect.width() - 12, CARD_HEIGHT - 4);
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

    const QRect inner = card.adjusted(14, 12, -14, -12);
    // Status pill at the top right.
    QFont pill_font = option.font;
    pill_font.setPixelSize(15);
    pill_font.setWeight(QFont::DemiBold);
    const QFontMetrics pm(pill_font);
    const QString status = index.data(TodayCardsModel::STATUS_ROLE).toString();
    // A status is never cut: the title beside it wraps instead.
    const int pill_w = std::min(inner.width(), pm.horizontalAdvance(status) + 20);
    const QRect pill(inner.right() - pill_w + 1, inner.top(), pill_w, pm.height() + 10);
    QPainterPath pill_path;
    pill_path.addRoundedRect(QRectF(pill), 8, 8);
    painter->fillPath(pill_path, PILL);
    painter->setFont(pill_font);
    painter->setPen(PILL_TEXT);
    painter->drawText(pill, Qt::AlignCenter, pm.elidedText(status, Qt::ElideRight, pill_w - 10));

    const QRect text_area(inner.left(), inner.top(), inner.width() - pill_w - 12, inner.height());
    QFont title_font = option.font;
    title_font.setPixelSize(18);
    title_font.setWeight(QFont::DemiBold);
    painter->setPen(TITLE);
    painter->setFont(title_font);
    int y = draw_wrapped(painter, title_font, index.data(TodayCardsModel::TITLE_ROLE).toString(),
                         text_area, 2);
    QFont text_font = option.font;
    text_font.setPixelSize(16);
    painter->setPen(TEXT);
    painter->setFont(text_font);
    const int remaining = (text_area.bottom() - y - 6) / QFontMetrics(text_font).height();
    draw_wrapped(painter, text_font, index.data(TodayCardsModel::LINE_ROLE).toString(),
                 QRect(text_area.left(), y + 6, text_area.width(), text_area.bottom() - y - 6),
                 std::max(1, remaining));
    painter->restore();
}
