#pragma once
// Paints each reminder of a CallsModel as a call card and turns a click on a painted button
// into that button's action. One hidden CallCard per kind of status is laid out for the
// reminder at hand and rendered into the list, so the list holds no widget per reminder and
// the cards look exactly as the style sheet gives the real widgets.
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <array>

#include "storage/storage.h"
#include "ui/models/call_card.h"

class CallCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Space between two cards.
    static constexpr int SPACING = 10;

    // host: the list view; the card templates live hidden inside it so they get its style.
    explicit CallCardDelegate(QWidget* host);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where an action's button is painted for that reminder in an item of that rect.
    QRect action_rect(const CallReminder& reminder, const QRect& item_rect,
                      CallCard::Action action) const;
    int card_height() const;
    // Over a painted button: that button's tool tip (its text and key).
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The card as it is painted for that reminder at that size (a shared template: valid until
    // the next card is painted).
    CallCard* card_for(const CallReminder& reminder, const QSize& size) const {
        return prepared(reminder, size);
    }

Q_SIGNALS:
    void action_triggered(int row, CallCard::Action action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // The template for the reminder's status, filled and laid out to the card's size.
    CallCard* prepared(const CallReminder& reminder, const QSize& size) const;
    // The card rendered for that reminder at that size; kept for what it shows, as the list
    // paints the same cards again on every scroll, hover and piece read.
    QPixmap picture(const CallReminder& reminder, const QSize& size, qreal ratio) const;
    QWidget* host_;
    mutable std::array<CallCard*, 4> templates_{};
    mutable QHash<QString, QPixmap> pictures_;
    mutable int card_height_ = -1;
};
