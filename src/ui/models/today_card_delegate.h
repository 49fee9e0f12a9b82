#pragma once
// Draws one job card of the Today page's week list as its widgets looked: a white rounded
// frame with a soft shadow, the title and the line under it (up to three lines each) and the
// status pill at the top right. A card is CARD_HEIGHT high unless its texts need more.
#include <QFont>
#include <QHash>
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
    // The lines of the title and of the line under it as a card of that item rectangle shows
    // them, the last of each elided where the text goes on.
    static QStringList shown_lines(const QFont& base, const QRect& item, const QModelIndex& index);

private:
    // Heights already measured in heights_font_, by width and texts; forgotten whole with
    // another font or past a few screens' worth of widths.
    static constexpr qsizetype HEIGHTS_KEPT = 4096;
    mutable QHash<QString, int> heights_;
    mutable QFont heights_font_;
};
