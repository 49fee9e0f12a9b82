#include "editors/date_edit.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "app/clock.h"
#include "app/values.h"
#include "ui/kit/prompt.h"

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

// The marks people put between day, month and year; each ends the day or the month.
bool is_separator(const QString& text) {
    return text.size() == 1 && QStringLiteral(".,/-").contains(text[0]);
}

const QString WRONG_DATE_TIP = QStringLiteral("Такой даты нет");
}  // namespace

DateEdit::DateEdit(bool allow_empty_, QWidget* parent)
    : QDateEdit(parent), allow_empty(allow_empty_) {
    setCalendarPopup(true);
    setDisplayFormat(DATE_FORMAT);
    // The width follows the font (minimumSizeHint), never less than this.
    setMinimumHeight(42);
    setDateRange(allow_empty ? EMPTY_DATE : QDate(2000, 1, 1), QDate(2100, 12, 31));
    if (allow_empty) {
        setSpecialValueText(QString());
        clear_date();
    }
    // Presses on the text go to the inner line edit, not to mousePressEvent.
    lineEdit()->installEventFilter(this);
    // A date set or stepped to replaces a wrong text, and with it the mark.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (shows_wrong_date() && lineEdit()->text() != wrong_text_) mark_wrong(false);
    });
}

void DateEdit::set_iso(const QString& text) {
    mark_wrong(false);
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
    if (!allow_empty) return;
    mark_wrong(false);
    setDate(EMPTY_DATE);
}

bool DateEdit::shows_wrong_date() const {
    return !wrong_text_.isEmpty();
}

bool DateEdit::finish_typing() {
    return accept_typed_text() && !shows_wrong_date();
}

bool DateEdit::date_ready(const QString& label) {
    if (finish_typing()) return true;
    prompt::warning(window(), QStringLiteral("Такой даты нет: %1 (поле «%2»). Исправьте дату "
                                             "или нажмите Esc, чтобы вернуть прежнюю.")
                                  .arg(text(), label));
    setFocus(Qt::OtherFocusReason);
    return false;
}

void DateEdit::mark_wrong(bool wrong) {
    const QString text = wrong ? lineEdit()->text() : QString();
    if (text == wrong_text_) return;
    const bool was_wrong = shows_wrong_date();
    wrong_text_ = text;
    if (was_wrong == wrong) return;
    setToolTip(wrong ? WRONG_DATE_TIP : QString());
    // The style sheet paints a field with this property red.
    setProperty("wrongDate", wrong);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

int DateEdit::date_width() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    int text_width = 0;
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1)) {
        QString sample = DATE_FORMAT;
        for (QChar& c : sample)
            if (c != u'.') c = digit;
        text_width = std::max(text_width, metrics.horizontalAdvance(sample));
    }
    // Room for the text cursor, as the line edit keeps it.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    const QSize contents(text_width + 4, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this).width();
}

QSize DateEdit::minimumSizeHint() const {
    QSize hint = QDateEdit::minimumSizeHint();
    if (typed_format()) hint.setWidth(std::max({hint.width(), 150, date_width()}));
    return hint;
}

QSize DateEdit::sizeHint() const {
    QSize hint = QDateEdit::sizeHint();
    if (typed_format()) hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
    return hint;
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
    // The calendar asks for room by the application font; under a style sheet with a larger one
    // its rows grow and a month's sixth week would be cut off at the bottom.
    if (auto* view = calendar->findChild<QTableView*>()) {
        view->ensurePolished();
        const int row = std::max(view->verticalHeader()->minimumSectionSize(),
                                 QFontMetrics(view->font()).height() + 4);
        const QWidget* bar =
            calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        const int rows = view->model() ? view->model()->rowCount() : 7;
        calendar->setMinimumHeight((bar ? bar->sizeHint().height() : 0) + rows * row +
                                   2 * view->frameWidth() + 2);
    }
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
    // Typed digits are written past the spin box, which would put its own section back: after
    // Tab into the field it takes the day typed over as the day it holds. They are read as a
    // date when typing ends.
    if (writing_typed_) return QValidator::Intermediate;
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

void DateEdit::write_typed(const QString& text, int cursor) {
    QLineEdit* line = lineEdit();
    const QSignalBlocker quiet(line);
    const bool was = std::exchange(writing_typed_, true);
    line->setText(text);
    line->setCursorPosition(cursor);
    writing_typed_ = was;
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
        write_typed(text, pos);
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

void DateEdit::type_separator() {
    QLineEdit* line = lineEdit();
    QString text = line->text();
    if (!complete_text(text)) return;
    const int pos = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    // At a section's start the dot was stepped over already (after "05"); in the year it ends
    // nothing.
    if (pos == 0 || pos == 3 || pos >= 6) return;
    const int start = pos < 3 ? 0 : 3;
    if (typing_ && pos == start + 1) {
        // One digit typed: "5." is the 5th.
        text[start + 1] = text[start];
        text[start] = u'0';
    }
    write_typed(text, start + 3);
    typing_ = true;
}

bool DateEdit::accept_typed_text() {
    const bool typed = std::exchange(typing_, false);
    QLineEdit* line = lineEdit();
    const QString text = line->text();
    if (!typed_format() || !complete_text(text)) return true;
    const QDate named = named_date(text);
    if (named.isValid() && named >= minimumDate() && named <= maximumDate()) {
        mark_wrong(false);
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
    // Refused where the user sees it: the text stays, marked, so nothing reverts unnoticed.
    mark_wrong(true);
    return false;
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    const QString wrong = wrong_text_;
    QDateEdit::focusInEvent(event);
    // The base writes the held date back into the field on keyboard focus.
    if (!wrong.isEmpty() && lineEdit()->text() != wrong) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(wrong);
    }
    const Qt::FocusReason reason = event->reason();
    if (typed_format() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::ShortcutFocusReason))
        lineEdit()->selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    if (accept_typed_text()) {
        QDateEdit::focusOutEvent(event);
        return;
    }
    // The base would put the held date back; the line edit still learns it lost the focus.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next) {
    // The base asks for the next section when it reads a separator key; the field stays.
    if (key_in_press_ != 0 && key_in_press_ != Qt::Key_Tab && key_in_press_ != Qt::Key_Backtab)
        return QDateEdit::focusNextPrevChild(next);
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
    // Typed characters come with Shift, the keypad or a layout group switch (a Russian layout)
    // as well; only Ctrl, Alt and Meta make a key a command.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = event->text();
    if (typed_format() && !isReadOnly() && plain) {
        if (text.size() == 1 && text[0].isDigit() && type_digit(text[0])) {
            event->accept();
            return;
        }
        if (typing_ && !(event->modifiers() & Qt::ShiftModifier) && move_typing_cursor(key)) {
            event->accept();
            return;
        }
    }
    if (typed_format() && !isReadOnly() && is_separator(text) && plain) {
        type_separator();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && (typing_ || shows_wrong_date())) {
        // Esc takes back what was typed; a second Esc reaches the dialog.
        typing_ = false;
        mark_wrong(false);
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
        lineEdit()->selectAll();
        event->accept();
        return;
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
    // The base edits from the date it holds, which has not seen the digits typed over it: it
    // would put the held date back. They become the date first.
    if (typing_) accept_typed_text();
    key_in_press_ = key;
    QDateEdit::keyPressEvent(event);
    key_in_press_ = 0;
}

bool DateEdit::event(QEvent* event) {
    if (!typing_) return QDateEdit::event(event);
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return QDateEdit::event(event);
        default:
            break;
    }
    // Anything else the base handles (a style or font change on focus, a timer) writes the
    // held date back into the field: digits typed but not yet read stay as they were.
    QLineEdit* line = lineEdit();
    const QString typed = line->text();
    const int pos = line->cursorPosition();
    const bool handled = QDateEdit::event(event);
    if (typing_ && line->text() != typed) write_typed(typed, pos);
    return handled;
}
