#pragma once
// The card of one call reminder: work and client, date, reason, "Открыть клиента" and the row
// of the message, outcome and removal buttons. The calls list paints it for each visible
// reminder (CallCardDelegate); it holds no reminder of its own.
#include <QFrame>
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

    // Texts and button states of that reminder.
    void set_reminder(const CallReminder& reminder);
    // After the card has its size: the title is cut to the width it got.
    void elide_title();
    // Before laying out at the card's width: where the copy button fits.
    void fit_buttons();
    // The button of an action, and the action under a point of the card (-1 for none).
    QPushButton* button(Action action) const { return buttons_.at(action); }
    int action_at(const QPoint& pos) const;

    QLabel* title = nullptr;
    QLabel* date = nullptr;
    QLabel* reason = nullptr;

private:
    QList<QPushButton*> buttons_;
    QHBoxLayout* open_row_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    bool copy_beside_open_ = false;
    QString full_title_;
};
