#include "editors/date_edit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include "app/clock.h"
#include "app/values.h"

DateEdit::DateEdit(bool allow_empty_, QWidget* parent)
    : QDateEdit(parent), allow_empty(allow_empty_) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumWidth(150);
    setMinimumHeight(42);
    setDateRange(allow_empty ? EMPTY_DATE : QDate(2000, 1, 1), QDate(2100, 12, 31));
    if (allow_empty) {
        setSpecialValueText(QString());
        clear_date();
    }
    // Presses on the text go to the inner line edit, not to mousePressEvent.
    lineEdit()->installEventFilter(this);
}

void DateEdit::set_iso(const QString& text) {
    if (allow_empty && text.isEmpty()) {
        clear_date();
        return;
    }
    setDate(qdate_from_iso(text));
}

bool DateEdit::is_empty() const {
    return allow_empty && date() == EMPTY_DATE;
}

QString DateEdit::iso() const {
    if (is_empty()) return QString();
    return iso_from_qdate(date());
}

void DateEdit::clear_date() {
    if (allow_empty) setDate(EMPTY_DATE);
}

QDate DateEdit::calendar_display_date() const {
    const QDate value = date();
    if (is_empty() || !value.isValid() || value == EMPTY_DATE) return clock_::today();
    return value;
}

void DateEdit::prepare_calendar_popup() {
    QCalendarWidget* calendar = calendarWidget();
    if (!calendar) return;
    const QDate shown = calendar_display_date();
    calendar->setCurrentPage(shown.year(), shown.month());
    calendar->setSelectedDate(shown);
}

QString DateEdit::textFromDateTime(const QDateTime& dt) const {
    if (allow_empty && dt.date() == EMPTY_DATE) return QString();
    return QDateEdit::textFromDateTime(dt);
}

void DateEdit::wheelEvent(QWheelEvent* event) {
    // Let the enclosing form scroll instead.
    event->ignore();
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
    prepare_calendar_popup();
    // With the calendar popup, the base class reads a press on the field's frame as a press of
    // the spin box's down button (the combo box hit codes overlap) and steps the date back a
    // day. Only the arrow goes to the base class, which opens the popup there.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QStyle::SubControl hit = style()->hitTestComplexControl(
        QStyle::CC_ComboBox, &option, event->position().toPoint(), this);
    if (hit == QStyle::SC_ComboBoxArrow) {
        QDateEdit::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        prepare_calendar_popup();
    return QDateEdit::eventFilter(watched, event);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        prepare_calendar_popup();
    if (allow_empty && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        // The whole date goes, never a single digit.
        clear_date();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
