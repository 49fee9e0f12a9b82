#include "ui/models/call_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/logic/call_list.h"

namespace {
struct StatusButton {
    CallCard::Action action;
    QString status;  // the status the button records
    QString marked_text;
    QString idle_text;
    QString marked_name;
    QString idle_name;
};

const StatusButton STATUS_BUTTONS[] = {
    {CallCard::NotProcessed, QString(""), "✓ Не обработано", "Не обработано", "callNeutralActive",
     "callNeutral"},
    {CallCard::Booked, CALL_BOOKED, "✓ Работа назначена", "Работа назначена", "callAssigned",
     "callAssignedIdle"},
    {CallCard::Declined, CALL_DECLINED, "✕ Клиент отказался", "Клиент отказался", "callRefused",
     "callRefusedIdle"},
};

QLabel* plain_label(const QString& object_name) {
    auto* label = new QLabel;
    label->setObjectName(object_name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* card_button(const QString& text, const QString& object_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(object_name);
    button->setMinimumHeight(36);
    button->setMaximumHeight(40);
    return button;
}

void set_object_name(QWidget* widget, const QString& name) {
    if (widget->objectName() == name) return;
    widget->setObjectName(name);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
}  // namespace

CallCard::CallCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("callCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    title = plain_label(QStringLiteral("todayWork"));
    // The card has one height for every reminder: the title keeps one line, cut to the width.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    date = plain_label(QStringLiteral("callDate"));
    top->addWidget(title, 1);
    top->addWidget(date, 0, Qt::AlignTop);
    layout->addLayout(top);

    reason = plain_label(QStringLiteral("todayText"));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(reason);

    buttons_ = {card_button(QStringLiteral("Открыть клиента"), QString()),
                card_button(QStringLiteral("Скопировать сообщение"), QStringLiteral("callCopy")),
                card_button(QString(), QStringLiteral("callNeutral")),
                card_button(QString(), QStringLiteral("callAssignedIdle")),
                card_button(QString(), QStringLiteral("callRefusedIdle")),
                card_button(QStringLiteral("Удалить из обзвона"), QStringLiteral("callRemove"))};
    open_row_ = new QHBoxLayout;
    open_row_->setSpacing(8);
    open_row_->addWidget(buttons_[OpenClient]);
    open_row_->addStretch(1);
    layout->addLayout(open_row_);
    auto* row = new QHBoxLayout;
    button_row_ = row;
    row->setSpacing(8);
    row->addWidget(buttons_[Copy]);
    row->addStretch(1);
    for (Action a : {NotProcessed, Booked, Declined, Remove}) row->addWidget(buttons_[a]);
    layout->addLayout(row);
}

void CallCard::set_reminder(const CallReminder& r) {
    full_title_ = call_card_title(r);
    title->setText(full_title_);
    date->setText(call_card_date(r));
    reason->setText(call_card_reason(r));
    // Two lines of the reason, whatever it holds: every card has the same height.
    ensurePolished();
    reason->ensurePolished();
    reason->setFixedHeight(2 * reason->fontMetrics().lineSpacing());
    for (const StatusButton& b : STATUS_BUTTONS) {
        const bool marked = r.call_status == b.status;
        QPushButton* button = buttons_[b.action];
        button->setText(marked ? b.marked_text : b.idle_text);
        set_object_name(button, marked ? b.marked_name : b.idle_name);
    }
}

void CallCard::fit_buttons() {
    // A narrow card (a window of 1280 px) cannot hold the five buttons of the lower row with
    // their texts: the copy button then stands beside "Открыть клиента".
    int needed = 2 * 14 + 4 * 8;
    for (Action a : {Copy, NotProcessed, Booked, Declined, Remove})
        needed += buttons_[a]->sizeHint().width();
    const bool beside_open = width() < needed + 8;
    if (beside_open == copy_beside_open_) return;
    copy_beside_open_ = beside_open;
    QPushButton* copy = buttons_[Copy];
    (beside_open ? button_row_ : open_row_)->removeWidget(copy);
    if (beside_open)
        open_row_->insertWidget(1, copy);
    else
        button_row_->insertWidget(0, copy);
}

void CallCard::elide_title() {
    title->setText(
        title->fontMetrics().elidedText(full_title_, Qt::ElideRight, qMax(0, title->width())));
}

int CallCard::action_at(const QPoint& pos) const {
    for (int a = 0; a < buttons_.size(); ++a) {
        QPushButton* b = buttons_[a];
        if (QRect(b->mapTo(this, QPoint(0, 0)), b->size()).contains(pos)) return a;
    }
    return -1;
}
