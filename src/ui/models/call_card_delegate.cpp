#include "ui/models/call_card_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>

#include "ui/logic/call_list.h"
#include "ui/models/calls_model.h"

namespace {
// One template per status kind, so a template keeps its polished button looks from one card
// to the next.
int status_kind(const QString& status) {
    if (status.isEmpty()) return 0;
    if (status == CALL_BOOKED) return 1;
    if (status == CALL_DECLINED) return 2;
    return 3;
}

QRect card_rect(const QRect& item_rect) {
    return item_rect.adjusted(0, 0, 0, -CallCardDelegate::SPACING);
}

// A few screens of cards (a screen shows about five): scrolling back and forth draws from
// what is kept, and a card's picture takes about half a megabyte.
constexpr int PICTURES_KEPT = 16;

const CallReminder& reminder_of(const QModelIndex& index) {
    return static_cast<const CallsModel*>(index.model())->reminder(index.row());
}
}  // namespace

CallCardDelegate::CallCardDelegate(QWidget* host) : QStyledItemDelegate(host), host_(host) {}

CallCard* CallCardDelegate::prepared(const CallReminder& reminder, const QSize& size) const {
    // Made when a card of its kind is first painted: a list of reminders not called yet never
    // styles the buttons of the other kinds.
    CallCard*& card = templates_[status_kind(reminder.call_status)];
    if (!card) {
        card = new CallCard(host_);
        card->hide();
    }
    // Sized first: the reminder's buttons take the form that fits the card's width.
    if (card->size() != size) card->resize(size);
    card->set_reminder(reminder);
    // New texts and re-polished buttons change the size hints the layout has cached.
    card->layout()->invalidate();
    card->layout()->activate();
    card->elide_title();
    return card;
}

int CallCardDelegate::card_height() const {
    if (card_height_ < 0) {
        CallCard* card = prepared(CallReminder(), QSize(800, 200));
        card_height_ = card->layout()->sizeHint().height();
    }
    return card_height_;
}

QSize CallCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {qMax(0, option.rect.width()), card_height() + SPACING};
}

void CallCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QRect rect = card_rect(option.rect);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect.topLeft(), picture(reminder_of(index), rect.size(), ratio));
    if (option.state & QStyle::State_HasFocus) {
        // The card Enter opens, when the list is worked from the keyboard.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 12, 12);
        painter->restore();
    }
}

QPixmap CallCardDelegate::picture(const CallReminder& reminder, const QSize& size,
                                  qreal ratio) const {
    // What the card shows of the reminder, and at what size.
    const QString key = QStringList{call_card_title(reminder),     call_card_date(reminder),
                                    call_card_reason(reminder),    reminder.call_status,
                                    QString::number(size.width()), QString::number(size.height()),
                                    QString::number(ratio)}
                            .join(u'\x1f');
    if (const auto kept = pictures_.constFind(key); kept != pictures_.cend()) return *kept;
    CallCard* card = prepared(reminder, size);
    // Through a picture of the card: rendering a widget straight into the view's painter
    // would place it by the painter's device, not by the item.
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    card->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (pictures_.size() >= PICTURES_KEPT) pictures_.clear();
    pictures_.insert(key, picture);
    return picture;
}

QRect CallCardDelegate::action_rect(const CallReminder& reminder, const QRect& item_rect,
                                    CallCard::Action action) const {
    const QRect rect = card_rect(item_rect);
    CallCard* card = prepared(reminder, rect.size());
    QWidget* button = card->button(action);
    return QRect(button->mapTo(card, QPoint(0, 0)) + rect.topLeft(), button->size());
}

bool CallCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const QRect rect = card_rect(option.rect);
        const CallCard* card = prepared(reminder_of(index), rect.size());
        const int action = card->action_at(event->pos() - rect.topLeft());
        if (action >= 0) {
            QToolTip::showText(event->globalPos(),
                               card->button(CallCard::Action(action))->toolTip(), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool CallCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect rect = card_rect(option.rect);
    if (mouse->button() != Qt::LeftButton || !rect.contains(mouse->position().toPoint()))
        return false;
    const int action = prepared(reminder_of(index), rect.size())
                           ->action_at(mouse->position().toPoint() - rect.topLeft());
    if (action < 0) return false;
    Q_EMIT action_triggered(index.row(), CallCard::Action(action));
    return true;
}
