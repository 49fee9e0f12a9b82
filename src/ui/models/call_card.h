#pragma once
// The card of one call reminder: work and client, date, reason, and one row of buttons: the
// client, the message, the outcomes and the removal. The calls list paints it for each visible
// reminder (CallCardDelegate); it holds no reminder of its own.
#include <QFrame>
#include <QKeySequence>
#include <QList>

#include "storage/storage.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

class CallCard : public QFrame {
    Q_OBJECT
public:
    enum Action { OpenClient, Copy, NotProcessed, Booked, Declined, Remove };

    explicit CallCard(QWidget* parent = nullptr);

    // The key that runs an action on the focused card of the list, shown in its button's tool
    // tip. Enter opens the client, Ctrl+C copies the message, the digits 1 to 3 record the
    // outcomes in the buttons' order, Delete takes the reminder off the list.
    static QKeySequence action_keys(Action action);

    // Texts and button states of that reminder, the buttons in the form that fits the card's
    // present width (so a card is sized first).
    void set_reminder(const CallReminder& reminder);
    // After the card has its size: the title is cut to the width it got.
    void elide_title();
    // Before laying out at the card's width: the buttons at full size when they fit in one
    // row, else in their compact form (still one row).
    void fit_buttons();
    // The button of an action, and the action under a point of the card (-1 for none).
    QPushButton* button(Action action) const { return buttons_.at(action); }
    int action_at(const QPoint& pos) const;

    QLabel* title = nullptr;
    QLabel* date = nullptr;
    QLabel* reason = nullptr;

private:
    QList<QPushButton*> buttons_;
    QString full_title_;
    QHBoxLayout* button_row_ = nullptr;
    bool compact_ = false;
};
