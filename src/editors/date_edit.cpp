#include "editors/date_edit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "app/clock.h"
#include "app/values.h"

namespace {
const QString DATE_FORMAT = QStringLiteral("dd.MM.yyyy");
constexpr int DATE_LENGTH = 10;

bool is_dot_at(int i) {
    return i == 2 || i == 5;
}

// Every digit of "dd.MM.yyyy" in place, whatever day the digits name.
bool complete_text(const QString& text) {
    if (text.size() != DATE_LENGTH) return false;
    for (int i = 0; i < DATE_LENGTH; ++i)
        if (is_dot_at(i) ? text[i] != QLatin1Char('.') : !text[i].isDigit()) return false;
    return true;
}

int number_at(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + text[i].digitValue();
    return value;
}

// The day a complete text names; invalid for 31.02, 00.05 or a thirteenth month.
QDate named_date(const QString& text) {
    return QDate(number_at(text, 6, 4), number_at(text, 3, 2), number_at(text, 0, 2));
}

int after_dots(const QString& text, int pos) {
    while (pos < text.size() && is_dot_at(pos)) ++pos;
    return pos;
}
}  // namespace

DateEdit::DateEdit(bool allow_empty_, QWidget* parent)
    : QDateEdit(parent), allow_empty(allow_empty_) {
    setCalendarPopup(true);
    setDisplayFormat(DATE_FORMAT);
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

void DateEdit::open_calendar() {
    if (isReadOnly()) return;
    prepare_calendar_popup();
    // Qt opens the popup only on a press of the arrow: press it where the style draws it.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), QPointF(mapToGlobal(arrow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

QString DateEdit::textFromDateTime(const QDateTime& dt) const {
    if (allow_empty && dt.date() == EMPTY_DATE) return QString();
    return QDateEdit::textFromDateTime(dt);
}

QValidator::State DateEdit::validate(QString& input, int& pos) const {
    // The base would take 31.02 as 28.02; such a text waits, and is refused when typing ends.
    if (typed_format() && complete_text(input)) {
        const QDate named = named_date(input);
        if (!named.isValid() || named < minimumDate() || named > maximumDate())
            return QValidator::Intermediate;
    }
    return QDateEdit::validate(input, pos);
}

void DateEdit::fixup(QString& input) const {
    // Left as typed, so the field goes back to the date it held instead of a nearby one.
    if (typed_format() && complete_text(input)) return;
    QDateEdit::fixup(input);
}

bool DateEdit::typed_format() const {
    return displayFormat() == DATE_FORMAT;
}

bool DateEdit::type_digit(QChar digit) {
    QLineEdit* line = lineEdit();
    QString text = line->text();
    int pos = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (is_empty() && !typing_) {
        // Digits typed into an empty field go over today's date.
        text = QDateEdit::textFromDateTime(clock_::today().startOfDay());
        pos = 0;
    }
    // A text shortened by Delete or Backspace is edited by the base as usual.
    if (!complete_text(text)) return false;
    pos = after_dots(text, pos);
    if (pos < DATE_LENGTH) {
        text[pos] = digit;
        pos = after_dots(text, pos + 1);
        // Unseen by the spin box: it would read 38.02 on the way to 31.03 and go back to the
        // date it held as soon as the cursor enters the month.
        const QSignalBlocker quiet(line);
        line->setText(text);
        line->setCursorPosition(pos);
        typing_ = true;
    }
    return true;
}

bool DateEdit::move_typing_cursor(int key) {
    QLineEdit* line = lineEdit();
    int pos = line->cursorPosition();
    if (key == Qt::Key_Left)
        pos = std::max(0, pos - 1);
    else if (key == Qt::Key_Right)
        pos = std::min(DATE_LENGTH, pos + 1);
    else if (key == Qt::Key_Home)
        pos = 0;
    else if (key == Qt::Key_End)
        pos = DATE_LENGTH;
    else
        return false;
    const QSignalBlocker quiet(line);
    line->setCursorPosition(pos);
    return true;
}

bool DateEdit::accept_typed_text() {
    const bool typed = std::exchange(typing_, false);
    QLineEdit* line = lineEdit();
    const QString text = line->text();
    if (!typed_format() || !complete_text(text)) return true;
    const QDate named = named_date(text);
    if (named.isValid() && named >= minimumDate() && named <= maximumDate()) {
        if (!typed) return true;
        setDate(named);
        // Let the spin box see where the cursor stands, so the arrow keys step that section.
        const int pos = line->cursorPosition();
        {
            const QSignalBlocker quiet(line);
            line->setCursorPosition(pos == 0 ? 1 : 0);
        }
        line->setCursorPosition(pos);
        return true;
    }
    // Refused where the user sees it: the date the field held comes back.
    line->setText(textFromDateTime(dateTime()));
    return false;
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    accept_typed_text();
    QDateEdit::focusOutEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next) {
    // Tab leaves the field, as in every other field of a form: digits are typed over in place,
    // so the day, month and year need no stops of their own.
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::wheelEvent(QWheelEvent* event) {
    // Let the enclosing form scroll instead.
    event->ignore();
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
    accept_typed_text();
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
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        accept_typed_text();
        prepare_calendar_popup();
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QString text = event->text();
    if (typed_format() && !isReadOnly() && modifiers == Qt::NoModifier) {
        if (text.size() == 1 && text[0].isDigit() && type_digit(text[0])) {
            event->accept();
            return;
        }
        if (typing_ && move_typing_cursor(key)) {
            event->accept();
            return;
        }
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!accept_typed_text() && enter) {
        // Enter on a refused date stays here: a dialog must not take it as "save".
        event->accept();
        return;
    }
    if (enter) {
        // The base reads the text first; then the calendar opens on the date, and the key
        // stays here: a dialog must not take it as "save".
        QDateEdit::keyPressEvent(event);
        open_calendar();
        event->accept();
        return;
    }
    if (key == Qt::Key_Space) prepare_calendar_popup();
    if (allow_empty && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        // The whole date goes, never a single digit.
        clear_date();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
