/*
 * Drives the program's input widgets with real key, mouse and wheel events and checks what they
 * show and hold: the date edit (empty state, clamping, typing over digits, refused dates, the
 * calendar popup), the whole-rouble and kopeck amount spin boxes, the month edit, and fields that
 * let the mouse wheel scroll their form. Every test starts with the clock pinned to TODAY by init
 * and unpinned by cleanup, so each fallback to "today" lands on 15 June 2025. Widgets are shown
 * and focused through show_focused before keys are sent, and tests that depend on number or month
 * formats set the locale with scoped_locale, whose guard puts the previous default back when it
 * goes out of scope.
 */
#include <QtTest/qtestspontaneevent.h>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/clock.h"
#include "editors/date_edit.h"
#include "editors/money_fields.h"
#include "editors/month_edit.h"
#include "editors/no_wheel.h"
#include "support/test_env.h"
#include "ui/kit/style.h"

namespace {
// The pinned day: every row that expects "15.06.2025" or "2025-06-15" depends on init pinning the
// clock to it.
const QDate TODAY(2025, 6, 15);

// The locale for the length of a test; the program runs with the Russian one.
auto scoped_locale(const QString& name) {
    // A default-constructed QLocale copies the current default, so this keeps the locale in force
    // before the switch; callers bind the returned guard to a named variable, since a discarded
    // guard would restore the old locale at once.
    const QLocale previous;
    QLocale::setDefault(QLocale(name));
    return qScopeGuard([previous] { QLocale::setDefault(previous); });
}

// QVERIFY in a void helper records the failure and returns from the helper only, so the calling
// test goes on after a failed check here.
void show_focused(QWidget* window, QWidget* field) {
    window->show();
    // The window must be active first: otherwise the field can take focus and still report
    // hasFocus as false.
    QVERIFY(QTest::qWaitForWindowActive(window));
    field->setFocus();
    QVERIFY(field->hasFocus());
}
}  // namespace

class TestInputWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins the program's clock at 10:00 on TODAY, so every edit that falls back to today falls
    // back to this same date.
    void init() { clock_::pin(QDateTime(TODAY, QTime(10, 0))); }
    void cleanup() { clock_::unpin(); }

    // An edit that allows empty starts with no text, no ISO string and the EMPTY_DATE value,
    // before anything is set.
    void new_empty_edit_shows_nothing() {
        DateEdit edit(true);
        QCOMPARE(edit.text(), QString());
        QCOMPARE(edit.iso(), QString());
        QCOMPARE(edit.date(), DateEdit::EMPTY_DATE);
    }

    // The first rows are added for both allow_empty settings, as they behave the same; the rows
    // after the loop cover the cases where the two settings part ways.
    void set_iso_data() {
        QTest::addColumn<bool>("allow_empty");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("iso");
        for (bool empty : {false, true}) {
            const QByteArray kind = empty ? "with empty: " : "plain: ";
            QTest::newRow(kind + "date") << empty << "2024-03-05"
                                         << "05.03.2024"
                                         << "2024-03-05";
            // 30 February does not exist, so the edit falls back to the pinned day rather than
            // keeping the earlier 2001-01-01.
            QTest::newRow(kind + "not a calendar date gives today") << empty << "2024-02-30"
                                                                    << "15.06.2025"
                                                                    << "2025-06-15";
            QTest::newRow(kind + "garbage gives today") << empty << "завтра"
                                                        << "15.06.2025"
                                                        << "2025-06-15";
            // A date past the upper end is moved to the last allowed day, 31 December 2100, not
            // refused.
            QTest::newRow(kind + "after the range clamps") << empty << "2150-01-01"
                                                           << "31.12.2100"
                                                           << "2100-12-31";
        }
        QTest::newRow("plain: empty text gives today") << false << ""
                                                       << "15.06.2025"
                                                       << "2025-06-15";
        QTest::newRow("with empty: empty text empties") << true << ""
                                                        << ""
                                                        << "";
        // A plain edit clamps 1999-12-31 to its first allowed day, while the edit that allows
        // empty keeps 1950 and reads a date before 1900 as no date at all.
        QTest::newRow("plain: before 2000 clamps") << false << "1999-12-31"
                                                   << "01.01.2000"
                                                   << "2000-01-01";
        QTest::newRow("with empty: 1950 is a date") << true << "1950-07-01"
                                                    << "01.07.1950"
                                                    << "1950-07-01";
        QTest::newRow("with empty: before 1900 reads as no date") << true << "1899-05-01"
                                                                  << ""
                                                                  << "";
    }

    void set_iso() {
        QFETCH(bool, allow_empty);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(QString, iso);
        DateEdit edit(allow_empty);
        // A different date is set first, so every row shows what the input does to a held value:
        // an empty text on a plain edit gives today, not 2001-01-01.
        edit.set_iso(QStringLiteral("2001-01-01"));
        edit.set_iso(input);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.iso(), iso);
    }

    // clear_date is a no-op on a plain edit, which keeps its date; only the edit that allows empty
    // ends with no text and no ISO string.
    void clear_date_only_empties_an_edit_that_allows_it() {
        DateEdit plain;
        plain.set_iso(QStringLiteral("2024-03-05"));
        plain.clear_date();
        QCOMPARE(plain.iso(), QStringLiteral("2024-03-05"));

        DateEdit empty(true);
        empty.set_iso(QStringLiteral("2024-03-05"));
        empty.clear_date();
        QCOMPARE(empty.iso(), QString());
        QCOMPARE(empty.text(), QString());
    }

    void pressing_opens_the_calendar_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");  // 0 = mouse on the text, 1 = mouse on the frame
        QTest::addColumn<QDate>("expected");
        const QList<QPair<const char*, int>> presses = {{"mouse on text", 0},
                                                        {"mouse on frame", 1},
                                                        {"Return", Qt::Key_Return},
                                                        {"Enter", Qt::Key_Enter},
                                                        {"Space", Qt::Key_Space}};
        // Each way of pressing is tried on an empty edit, which must open the calendar on TODAY,
        // and on a dated one, which must open on its own month.
        for (const auto& p : presses) {
            QTest::newRow(QByteArray("empty, ") + p.first) << QString() << p.second << TODAY;
            QTest::newRow(QByteArray("dated, ") + p.first)
                << QStringLiteral("2023-11-20") << p.second << QDate(2023, 11, 20);
        }
    }

    void pressing_opens_the_calendar() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        DateEdit edit(true);
        edit.set_iso(start);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Zero and one pick the two mouse cases; any other number is sent as that Qt key.
        if (key == 0) {
            // Where a real click lands: the inner line edit.
            const QPoint at(30, edit.height() / 2);
            QWidget* target = edit.childAt(at);
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&edit, at));
        } else if (key == 1) {
            // A click at (1, 1) on the edit itself lands on its frame, outside the inner line
            // edit.
            QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(1, 1));
        } else
            QTest::keyClick(&edit, Qt::Key(key));
        // The popup's shown year and month and its selected day must all be the expected date, and
        // the edit's value follows the selection.
        QCalendarWidget* calendar = edit.calendarWidget();
        QVERIFY(calendar);
        QCOMPARE(calendar->yearShown(), expected.year());
        QCOMPARE(calendar->monthShown(), expected.month());
        QCOMPARE(calendar->selectedDate(), expected);
        // The calendar's selection is the edit's value: an empty edit now holds today.
        QCOMPARE(edit.date(), expected);
    }

    // Under the program's style and font every week of a six-week month shows whole in the
    // popup, each row tall enough for its numbers (weeks start on Monday).
    void calendar_shows_the_sixth_week_data() {
        QTest::addColumn<QString>("date");
        QTest::newRow("March 2026 starts on a Sunday") << "2026-03-31";
        QTest::newRow("August 2026 starts on a Saturday") << "2026-08-15";
        QTest::newRow("May 2027 starts on a Saturday") << "2027-05-10";
    }
    // The program's style is applied to the host and the application font is put back by the guard
    // afterwards, so any font the style sets does not reach later tests.
    void calendar_shows_the_sixth_week() {
        QFETCH(QString, date);
        const QFont font = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        QWidget host;
        apply_style(&host);
        auto* layout = new QVBoxLayout(&host);
        auto* edit = new DateEdit;
        layout->addWidget(edit);
        edit->set_iso(date);
        show_focused(&host, edit);
        // Return opens the popup calendar, as the calendar-opening rows check for the same key.
        QTest::keyClick(edit, Qt::Key_Return);
        QCalendarWidget* calendar = edit->calendarWidget();
        QVERIFY(calendar && calendar->isVisible());
        auto* view = calendar->findChild<QTableView*>();
        QVERIFY(view);
        // The model's last row holds the month's last week, the sixth for each of the three dates.
        const int last = view->model()->rowCount() - 1;
        const int text_height = QFontMetrics(view->font()).height();
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QRect cell = view->visualRect(view->model()->index(last, column));
            // Each cell of that week must lie wholly inside the viewport and be at least one text
            // line tall; on failure the message gives the cell's edges, the viewport height and
            // the text height.
            QVERIFY2(view->viewport()->rect().contains(cell) && cell.height() >= text_height,
                     qPrintable(QStringLiteral("cell %1 to %2, view %3, text %4")
                                    .arg(cell.top())
                                    .arg(cell.bottom())
                                    .arg(view->viewport()->height())
                                    .arg(text_height)));
        }
    }

    // Typing over a date anywhere in the field; what a finished text becomes. A cursor of -1
    // selects the whole text first.
    void typing_a_date_data() {
        QTest::addColumn<bool>("allow_empty");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("finish");  // enter, leave (focus to another field)
        QTest::addColumn<QString>("while_typing");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("iso");
        // With the caret at 1, inside the day, the typed 7 replaces the digit after it: 05 becomes
        // 07.
        QTest::newRow("caret inside the day") << false << "2024-03-05" << 1 << "7"
                                              << "enter"
                                              << "07.03.2024"
                                              << "07.03.2024"
                                              << "2024-03-07";
        QTest::newRow("caret on a dot types the month") << false << "2024-03-05" << 2 << "04"
                                                        << "enter"
                                                        << "05.04.2024"
                                                        << "05.04.2024"
                                                        << "2024-04-05";
        // Typing 3 over "28" gives 38.02, then 1 gives 31.02, then 03 makes it 31.03.2025; none of
        // the texts on the way, valid or not, may emit dateChanged.
        QTest::newRow("through 38.02 and 31.02 to 31.03")
            << false << "2025-02-28" << 0 << "31032025"
            << "enter"
            << "31.03.2025"
            << "31.03.2025"
            << "2025-03-31";
        QTest::newRow("over the whole selection") << false << "2024-03-05" << -1 << "15062025"
                                                  << "leave"
                                                  << "15.06.2025"
                                                  << "15.06.2025"
                                                  << "2025-06-15";
        QTest::newRow("29 February of a leap year") << false << "2024-02-10" << 0 << "29"
                                                    << "leave"
                                                    << "29.02.2024"
                                                    << "29.02.2024"
                                                    << "2024-02-29";
        // A refused text stays in view, marked (see wrong_date_stays_until_mended).
        QTest::newRow("31.02 refused on enter") << false << "2024-03-05" << -1 << "31022025"
                                                << "enter"
                                                << "31.02.2025"
                                                << "31.02.2025"
                                                << "2024-03-05";
        QTest::newRow("29.02 of 2025 refused on leaving") << false << "2025-02-10" << 0 << "29"
                                                          << "leave"
                                                          << "29.02.2025"
                                                          << "29.02.2025"
                                                          << "2025-02-10";
        // Day 00 is refused like any date that does not exist: the text stays, the held date stays
        // 2024-03-05.
        QTest::newRow("day 00 refused") << false << "2024-03-05" << 0 << "00"
                                        << "enter"
                                        << "00.03.2024"
                                        << "00.03.2024"
                                        << "2024-03-05";
        // Typed at 6, the start of the year, 1999 gives 05.03.1999, which is below the range and
        // refused rather than clamped as set_iso would do.
        QTest::newRow("before the range refused") << false << "2024-03-05" << 6 << "1999"
                                                  << "enter"
                                                  << "05.03.1999"
                                                  << "05.03.1999"
                                                  << "2024-03-05";
        // Ten is the end of the ten-character "05.03.2024", so the typed 7 has no digit to replace
        // and is dropped.
        QTest::newRow("nothing to type over at the end") << false << "2024-03-05" << 10 << "7"
                                                         << "enter"
                                                         << "05.03.2024"
                                                         << "05.03.2024"
                                                         << "2024-03-05";
        // An empty field shows the pinned today once typing begins, so 0107 overwrites the day and
        // month of 15.06.2025 to give 01.07.2025.
        QTest::newRow("empty field, typed over today") << true << "" << 0 << "0107"
                                                       << "enter"
                                                       << "01.07.2025"
                                                       << "01.07.2025"
                                                       << "2025-07-01";
        // The refused 31.02.2025 stays in view, while the held value remains empty rather than
        // becoming today.
        QTest::newRow("empty field stays empty when refused") << true << "" << 0 << "3102"
                                                              << "leave"
                                                              << "31.02.2025"
                                                              << "31.02.2025"
                                                              << "";
    }

    void typing_a_date() {
        QFETCH(bool, allow_empty);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, finish);
        QFETCH(QString, while_typing);
        QFETCH(QString, shown);
        QFETCH(QString, iso);
        // In a dialog whose default button accepts: Enter in the field must not save.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new DateEdit(allow_empty);
        auto* other = new QLineEdit;
        auto* save = new QPushButton(QStringLiteral("Сохранить"));
        // The default button accepts the dialog, so a Return that leaked past the edit would leave
        // the dialog accepted; the result is checked after Enter below.
        save->setDefault(true);
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(save);
        edit->set_iso(start);
        show_focused(&dialog, edit);
        // The spy counts dateChanged from the start of typing, which must stay at zero until the
        // text is finished.
        QSignalSpy changes(edit, &QDateEdit::dateChanged);
        auto* line = edit->findChild<QLineEdit*>();
        // A cursor of -1 selects the whole text, so the typed keys replace all of it.
        if (cursor < 0)
            line->selectAll();
        else
            line->setCursorPosition(cursor);

        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), while_typing);
        // No change on the way through texts such as 38.02 or 31.03.2024.
        QCOMPARE(changes.count(), 0);
        if (finish == "enter")
            QTest::keyClick(edit, Qt::Key_Return);
        else
            other->setFocus();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->iso(), iso);
        // Refused: the field's date is not what its text names.
        const bool refused =
            shown.isEmpty() ? false
                            : QDate::fromString(shown, QStringLiteral("dd.MM.yyyy")) != edit->date();
        QCOMPARE(edit->shows_wrong_date(), refused);
        // Enter opens the calendar on a good date and never takes the dialog's default button.
        if (finish == "enter") {
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            // On Enter the calendar is open exactly when the text was accepted, and never when it
            // was refused.
            QCOMPARE(edit->calendarWidget() && edit->calendarWidget()->isVisible(), !refused);
        }
    }

    // A date typed the way the program shows it, with any of the usual separators, lands whole
    // in the field it was typed into; Tab then leaves for the next field.
    void typed_separators_data() {
        QTest::addColumn<bool>("allow_empty");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("iso");
        // Each case is listed once and crossed with both ways of entering the field below, giving
        // sixteen rows.
        struct Row {
            const char* name;
            bool allow_empty;
            const char* typed;
            const char* iso;
        };
        const Row rows[] = {
            {"dots", false, "05.01.2027", "2027-01-05"},
            {"commas", false, "05,01,2027", "2027-01-05"},
            {"slashes", false, "05/01/2027", "2027-01-05"},
            {"hyphens", false, "05-01-2027", "2027-01-05"},
            {"one-digit day and month", false, "5.1.2027", "2027-01-05"},
            {"one-digit month after a full day", false, "15.3.2027", "2027-03-15"},
            {"digits alone", false, "15032027", "2027-03-15"},
            {"empty field, dots", true, "15.03.2027", "2027-03-15"},
        };
        // Typed over a selection made by Ctrl+A, and at once after Tab from the field before.
        for (const char* entry : {"Ctrl+A", "Tab"})
            for (const Row& row : rows)
                QTest::addRow("%s, %s", row.name, entry)
                    << row.allow_empty << QString(row.typed) << QString(row.iso);
    }
    void typed_separators() {
        QFETCH(bool, allow_empty);
        QFETCH(QString, typed);
        QFETCH(QString, iso);
        // How the field is entered is read back from the data tag, which ends in the entry's name.
        const bool by_tab = QString(QTest::currentDataTag()).endsWith("Tab");
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* before = new QLineEdit;
        auto* edit = new DateEdit(allow_empty);
        auto* next = new QLineEdit;
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(next);
        // A field that does not allow empty starts on another date, so the typed one must replace
        // it whole.
        edit->set_iso(allow_empty ? QString() : QStringLiteral("2026-12-17"));
        if (by_tab) {
            show_focused(&form, before);
            QTest::keyClick(before, Qt::Key_Tab);
            QVERIFY(edit->hasFocus());
        } else {
            show_focused(&form, edit);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        }
        QTest::keyClicks(edit, typed);
        // Typing a separator must not move the focus on: the whole date is typed into this one
        // field.
        QVERIFY2(edit->hasFocus(), "the separator sent the focus on");
        // Nothing typed may have spilled into the next field before Tab is pressed.
        QVERIFY(next->text().isEmpty());
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        QCOMPARE(edit->iso(), iso);
        QVERIFY(!edit->shows_wrong_date());
    }

    // A date that does not exist stays in the field, marked, through leaving and coming back,
    // until it is corrected or Esc brings back the date held; entering by keyboard selects the
    // whole date, so typing replaces it.
    void wrong_date_stays_until_mended_data() {
        QTest::addColumn<QString>("mend");  // typed after Shift+Tab back into the field, or "Esc"
        QTest::addColumn<QString>("iso");
        QTest::newRow("corrected") << "28.02.2027"
                                   << "2027-02-28";
        QTest::newRow("Esc") << "Esc"
                             << "2026-12-17";
    }

    void wrong_date_stays_until_mended() {
        QFETCH(QString, mend);
        QFETCH(QString, iso);
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* before = new QLineEdit;
        auto* edit = new DateEdit;
        auto* after = new QLineEdit;
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        edit->set_iso(QStringLiteral("2026-12-17"));
        // In the program's style, whose focus frame restyles the field as the focus enters.
        form.setStyleSheet(style_sheet());
        show_focused(&form, before);

        // As on a real keyboard, Tab is let go in the field it moved to.
        QTest::keyPress(before, Qt::Key_Tab);
        QVERIFY(edit->hasFocus());
        QTest::keyRelease(edit, Qt::Key_Tab);
        // Entering by keyboard selects the whole date, so the first typed digit replaces it.
        QCOMPARE(edit->findChild<QLineEdit*>()->selectedText(), QStringLiteral("17.12.2026"));
        // As a person types: the window handles its events before the first key comes.
        QTest::qWait(50);
        QTest::keyClicks(edit, QStringLiteral("31.02.2027"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("31.02.2027"));
        QVERIFY(edit->shows_wrong_date());
        // Besides the mark, the refused text carries the tooltip naming the fault; the held ISO
        // value stays the last good date.
        QCOMPARE(edit->toolTip(), QStringLiteral("Такой даты нет"));
        QCOMPARE(edit->iso(), QStringLiteral("2026-12-17"));

        // Shift+Tab back into the field keeps the refused text and selects all of it, ready to be
        // typed over.
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("31.02.2027"));
        QCOMPARE(edit->findChild<QLineEdit*>()->selectedText(), QStringLiteral("31.02.2027"));
        if (mend == "Esc")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            QTest::keyClicks(edit, mend);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->iso(), iso);
        // Either way the text agrees again with the held date, shown as dd.MM.yyyy, with no mark
        // and no tooltip.
        QCOMPARE(edit->text(), QDate::fromString(iso, Qt::ISODate).toString("dd.MM.yyyy"));
        QVERIFY(!edit->shows_wrong_date());
        QVERIFY(edit->toolTip().isEmpty());
    }

    // Keys typed into a cleared amount field: the text while editing, after Enter, and the
    // value. A whole-rouble field refuses a decimal mark as it is typed, so what it shows
    // while editing is what it keeps; the expense amount reads "," and "." as the decimal mark.
    void typing_an_amount_data() {
        QTest::addColumn<QString>("field");  // roubles, kopecks
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        // The kopecks typed after a refused mark are refused with it, never run on into the
        // roubles.
        QTest::newRow("roubles: grouped, with kopecks") << "roubles"
                                                        << "ru_RU"
                                                        << "1 500,50"
                                                        << "1500 ₽"
                                                        << "1500 ₽" << 1500.0;
        QTest::newRow("roubles: point refused") << "roubles"
                                                << "ru_RU"
                                                << "99.90"
                                                << "99 ₽"
                                                << "99 ₽" << 99.0;
        QTest::newRow("roubles: comma refused, C locale") << "roubles"
                                                          << "C"
                                                          << "99,90"
                                                          << "99 ₽"
                                                          << "99 ₽" << 99.0;
        // The comma is refused and the 5 with it; the blank ends the refusal, so the 3 is kept and
        // 12 becomes 123.
        QTest::newRow("roubles: digits after a blank count again") << "roubles"
                                                                   << "ru_RU"
                                                                   << "12,5 3"
                                                                   << "123 ₽"
                                                                   << "123 ₽" << 123.0;
        QTest::newRow("roubles: whole") << "roubles"
                                        << "ru_RU"
                                        << "7000"
                                        << "7000 ₽"
                                        << "7000 ₽" << 7000.0;
        QTest::newRow("kopecks: point") << "kopecks"
                                        << "ru_RU"
                                        << "99.90"
                                        << "99,90 ₽"
                                        << "99,90 ₽" << 99.9;
        // One decimal is kept as typed while editing; after Enter the field shows two, 1500,50.
        QTest::newRow("kopecks: comma, one decimal") << "kopecks"
                                                     << "ru_RU"
                                                     << "1500,5"
                                                     << "1500,5 ₽"
                                                     << "1500,50 ₽" << 1500.5;
        QTest::newRow("kopecks: third decimal refused") << "kopecks"
                                                        << "ru_RU"
                                                        << "99.901"
                                                        << "99,90 ₽"
                                                        << "99,90 ₽" << 99.9;
        // In the C locale a typed comma still counts as the decimal mark, and the text shows the
        // locale's point.
        QTest::newRow("kopecks: comma, C locale") << "kopecks"
                                                  << "C"
                                                  << "0,29"
                                                  << "0.29 ₽"
                                                  << "0.29 ₽" << 0.29;
    }

    void typing_an_amount() {
        QFETCH(QString, field);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, editing);
        QFETCH(QString, shown);
        QFETCH(double, value);
        const auto restore = scoped_locale(locale);
        // Set up as the job and expense dialogs set them up.
        std::unique_ptr<QAbstractSpinBox> spin;
        std::function<double()> read;
        if (field == "roubles") {
            auto* roubles = new RoubleSpinBox;
            roubles->setRange(0, 100'000'000);
            read = [roubles] { return double(roubles->value()); };
            spin.reset(roubles);
        } else {
            auto* kopecks = new AmountSpinBox;
            kopecks->setRange(0, 100'000'000);
            kopecks->setDecimals(2);
            read = [kopecks] { return kopecks->value(); };
            spin.reset(kopecks);
        }
        // The suffix is set through the property that both spin box types carry, so no cast to the
        // concrete type is needed.
        spin->setProperty("suffix", QStringLiteral(" ₽"));
        // The spin box is its own window and is shown and focused as one.
        show_focused(spin.get(), spin.get());
        // Ctrl+A selects the whole text, so the typed keys replace the field's value.
        QTest::keyClick(spin.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin.get(), typed);
        QCOMPARE(spin->text(), editing);
        QTest::keyClick(spin.get(), Qt::Key_Return);
        QCOMPARE(spin->text(), shown);
        QCOMPARE(read(), value);
    }

    // A month on its own: the stand-alone name with a capital letter, read back to the month.
    void month_text_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("text");
        const QStringList names = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
        // Each row is named after the month and expects that month's stand-alone name with 2026.
        for (int m = 1; m <= 12; ++m)
            QTest::newRow(qPrintable(names[m - 1])) << m << names[m - 1] + " 2026";
    }

    void month_text() {
        QFETCH(int, month);
        QFETCH(QString, text);
        const auto restore = scoped_locale("ru_RU");
        MonthEdit edit;
        edit.setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
        edit.setDate(QDate(2026, month, 15));
        QCOMPARE(edit.text(), text);

        // The same text given to a field that shows another month comes back as this month.
        edit.setDate(QDate(2031, month % 12 + 1, 20));
        show_focused(&edit, &edit);
        auto* line = edit.findChild<QLineEdit*>();
        line->selectAll();
        // insert puts the whole text over the selection at once, without sending it key by key.
        line->insert(text);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.date().year(), 2026);
        QCOMPARE(edit.date().month(), month);
    }

    void month_steps_by_whole_months() {
        const auto restore = scoped_locale("ru_RU");
        MonthEdit edit;
        edit.setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
        // Up from 31 December gives January 2027, and two steps down give November 2026, a month
        // with no 31st day.
        edit.setDate(QDate(2026, 12, 31));
        show_focused(&edit, &edit);
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("Январь 2027"));
        QTest::keyClick(&edit, Qt::Key_Down);
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.text(), QStringLiteral("Ноябрь 2026"));
        // Typed letters are refused: the text stays a month the field can read.
        QTest::keyClicks(&edit, "x1");
        QCOMPARE(edit.text(), QStringLiteral("Ноябрь 2026"));

        // At the first month of the range Down changes nothing, not even the day 10.
        edit.setDate(QDate(2000, 1, 10));
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.date(), QDate(2000, 1, 10));
        // At the last month of the range Up leaves the text at December 2100.
        edit.setDate(QDate(2100, 12, 1));
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("Декабрь 2100"));
    }

    void delete_keys_empty_the_whole_field_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }

    void delete_keys_empty_the_whole_field() {
        QFETCH(int, key);
        // In an edit that allows empty, Delete or Backspace empties the whole field at once, text
        // and ISO alike.
        DateEdit empty(true);
        empty.set_iso(QStringLiteral("2024-03-05"));
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QTest::keyClick(&empty, Qt::Key(key));
        QCOMPARE(empty.iso(), QString());
        QCOMPARE(empty.text(), QString());

        // Without the empty state the key edits a digit as usual; the date is not wiped.
        DateEdit plain;
        plain.set_iso(QStringLiteral("2024-03-05"));
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        // The caret goes to the start for Delete and to the end for Backspace, so each key has a
        // digit next to it to remove.
        QTest::keyClick(&plain, key == Qt::Key_Delete ? Qt::Key_Home : Qt::Key_End);
        QTest::keyClick(&plain, Qt::Key(key));
        // The key changed a digit, yet the text is neither the old date nor empty.
        QVERIFY(plain.text() != QStringLiteral("05.03.2024"));
        QVERIFY(!plain.text().isEmpty());
    }

    void wheel_scrolls_the_form_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("DateEdit") << "date";
        QTest::newRow("NoWheelComboBox") << "combo";
        QTest::newRow("NoWheelSpinBox") << "spin";
    }

    void wheel_scrolls_the_form() {
        QFETCH(QString, kind);
        QScrollArea area;
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        QWidget* field = nullptr;
        std::function<QString()> value;
        // Each kind of field gets a value reader, so one check after the wheel covers all three.
        if (kind == "date") {
            auto* e = new DateEdit;
            e->set_iso(QStringLiteral("2024-03-05"));
            field = e;
            value = [e] { return e->iso(); };
        } else if (kind == "combo") {
            auto* c = new NoWheelComboBox;
            c->addItems({"Звонок", "WhatsApp", "Telegram"});
            c->setCurrentIndex(1);
            field = c;
            value = [c] { return c->currentText(); };
        } else {
            auto* s = new NoWheelSpinBox;
            s->setRange(0, 1000);
            s->setValue(50);
            field = s;
            value = [s] { return QString::number(s->value()); };
        }
        layout->addWidget(field);
        auto* filler = new QWidget;
        // The 2000-pixel filler inside a 300-pixel area gives the vertical scroll bar room to
        // move, starting at 0.
        filler->setMinimumHeight(2000);
        layout->addWidget(filler);
        area.setWidget(form);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        field->setFocus();
        const QString before = value();
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        const QPoint at(field->width() / 2, field->height() / 2);
        // A delta of -120 is one notch of the wheel turned towards the user, which scrolls the
        // view down.
        QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Only events from the system travel up to the parent, as a real wheel's do
        // (sendEvent would clear the flag, so the event goes straight to notify).
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Delivered straight to notify, so the spontaneous flag set above is kept.
        qApp->notify(field, &wheel);

        // The wheel moved the form instead of the field: the area scrolled and the value held
        // before is unchanged.
        QVERIFY(area.verticalScrollBar()->value() > 0);
        QCOMPARE(value(), before);
    }
};

QTEST_MAIN(TestInputWidgets)
#include "test_input_widgets.moc"
