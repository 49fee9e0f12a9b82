#include "ui/models/call_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/kit/builders.h"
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

constexpr int BUTTON_HEIGHT = 40;

QPushButton* card_button(const QString& text, const QString& object_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(object_name);
    return button;
}

// Styles a widget again after a change its style sheet rules look at; one not styled yet is
// left to its first polish, which then sees the change.
void restyle(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void set_object_name(QWidget* widget, const QString& name) {
    if (widget->objectName() == name) return;
    widget->setObjectName(name);
    restyle(widget);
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
    for (Action a : {OpenClient, Copy, Remove})
        buttons_[a]->setToolTip(shortcut_tip(buttons_[a]->text(), action_keys(a)));
    for (const StatusButton& b : STATUS_BUTTONS)
        buttons_[b.action]->setToolTip(shortcut_tip(b.idle_text, action_keys(b.action)));
    // One row from a window of 1280 px up: the client and the message on the left, the
    // outcome and the removal on the right.
    auto* row = new QHBoxLayout;
    button_row_ = row;
    row->setSpacing(8);
    row->addWidget(buttons_[OpenClient]);
    row->addWidget(buttons_[Copy]);
    row->addStretch(1);
    for (Action a : {NotProcessed, Booked, Declined, Remove}) row->addWidget(buttons_[a]);
    layout->addLayout(row);
}

QKeySequence CallCard::action_keys(Action action) {
    switch (action) {
        case OpenClient:
            return QKeySequence(Qt::Key_Return);
        case Copy:
            return QKeySequence(QKeySequence::Copy);
        case NotProcessed:
            return QKeySequence(Qt::Key_1);
        case Booked:
            return QKeySequence(Qt::Key_2);
        case Declined:
            return QKeySequence(Qt::Key_3);
        case Remove:
            return QKeySequence(Qt::Key_Delete);
    }
    return {};
}

void CallCard::set_reminder(const CallReminder& r) {
    full_title_ = call_card_title(r);
    title->setText(full_title_);
    date->setText(call_card_date(r));
    reason->setText(call_card_reason(r));
    for (const StatusButton& b : STATUS_BUTTONS) {
        const bool marked = r.call_status == b.status;
        QPushButton* button = buttons_[b.action];
        button->setText(marked ? b.marked_text : b.idle_text);
        set_object_name(button, marked ? b.marked_name : b.idle_name);
    }
    // The buttons' form for the card's width before the card is first styled, so that they are
    // styled once, in that form.
    fit_buttons();
    // Two lines of the reason, whatever it holds: every card has the same height.
    ensurePolished();
    reason->ensurePolished();
    reason->setFixedHeight(2 * reason->fontMetrics().lineSpacing());
    // The style sheet's heights differ between the plain "Открыть клиента" and the call
    // buttons, and polishing sets them again: one height for all, so that the texts of the
    // row share a baseline.
    for (QPushButton* button : buttons_) {
        button->ensurePolished();
        button->setFixedHeight(BUTTON_HEIGHT);
    }
}

void CallCard::fit_buttons() {
    // What the row needs at the style's full size: 15 px demi-bold, 14 px padding each side
    // at the most, the card's margins and the spacing.
    QFont full = font();
    full.setPixelSize(15);
    full.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(full);
    int needed = 2 * 14 + 5 * 8;
    for (QPushButton* button : buttons_) needed += metrics.horizontalAdvance(button->text()) + 30;
    const bool compact = width() < needed;
    if (compact == compact_) return;
    compact_ = compact;
    button_row_->setSpacing(compact ? 6 : 8);
    for (QPushButton* button : buttons_) {
        button->setProperty("compact", compact);
        restyle(button);
        button->setFixedHeight(BUTTON_HEIGHT);
    }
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
