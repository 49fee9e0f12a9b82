#pragma once
// Draws one job card of the Today page's week list as its widgets looked: a white rounded
// frame with a soft shadow, the title (up to two lines), the line under it (up to two lines)
// and the status pill at the top right. Every card has one height, so the list lays out at
// once however many jobs the week holds.
#include <QStyledItemDelegate>

class TodayCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CARD_HEIGHT = 128;
    static constexpr int SPACING = 10;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
