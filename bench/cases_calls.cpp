// Rows of the seasonal calls page and the calendar: showing each page, a keystroke in the
// calls search, a status filter change, recording an outcome, and a change of month, each
// until the window is repainted.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include "bench/harness.h"
#include "editors/date_edit.h"
#include "editors/no_wheel.h"
#include "ui/logic/call_list.h"
#include "ui/main_window.h"
#include "ui/models/calls_model.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/calls_page.h"

namespace {
using namespace bench;

void calls_and_calendar_cases(const SetContext& c) {
    MainWindow& w = c.window;
    // T: within a frame; L (about 17 500 reminders): within a few.
    const std::optional<Aim> aim = c.set == QLatin1String("S")
                                       ? std::nullopt
                                       : std::optional<Aim>(Aim{is_large(c.set) ? 50.0 : 16.0, {}});
    const QString painted = QStringLiteral("call + processEvents (layout, paint)");
    // From the Today page to a page whose data changed meanwhile.
    auto show_stale = [&](const QString& operation, int row, PageWidget* page) {
        measure({operation,
                 [&w, page] {
                     w.nav->setCurrentRow(MainWindow::TODAY);
                     QApplication::processEvents();
                     page->stale = true;
                 },
                 with_events([&w, row] { w.nav->setCurrentRow(row); }), aim, painted, false},
                c.set, &c.floor);
    };

    show_stale(QStringLiteral("switch to Сезонный обзвон (stale) until painted"), MainWindow::CALLS,
               w.calls_page);

    // The calls page is shown before the next rows so their changes land on a visible page.
    CallsPage* page = w.calls_page;
    w.nav->setCurrentRow(MainWindow::CALLS);
    QApplication::processEvents();
    QLineEdit* search = page->call_search;
    // Prepare puts "о" in place, so the measured step is one more letter, "о" to "ол".
    measure({QStringLiteral("keystroke in call_search (\"о\" → \"ол\")"),
             [search] {
                 search->setText(QStringLiteral("о"));
                 QApplication::processEvents();
             },
             with_events([search] { search->setText(QStringLiteral("ол")); }), aim,
             QStringLiteral("setText + processEvents"), false},
            c.set, &c.floor);
    // Cleared so later rows see the unfiltered list.
    search->clear();
    QApplication::processEvents();

    NoWheelComboBox* filter = page->call_status_filter;
    // Following the row's label, index 0 is "Все" and index 1 is "Не обработано". Prepare resets
    // to 0 on every run.
    measure({QStringLiteral("call status filter \"Все\" → \"Не обработано\""),
             [filter] {
                 filter->setCurrentIndex(0);
                 QApplication::processEvents();
             },
             with_events([filter] { filter->setCurrentIndex(1); }), aim,
             QStringLiteral("setCurrentIndex + processEvents"), false},
            c.set, &c.floor);
    // Back to index 0 for the rows after.
    filter->setCurrentIndex(0);
    QApplication::processEvents();

    // Declining asks nothing; each run records the outcome or takes it back (the toggle).
    measure({QStringLiteral("record a call outcome (\"Клиент отказался\") until painted"), nullptr,
             with_events([page] {
                 // With an empty model, the run only processes events.
                 if (page->calls_model->rowCount() > 0)
                     page->set_call_status(page->calls_model->reminder(0), CALL_DECLINED);
             }),
             aim, QStringLiteral("store + refresh_all + processEvents"), false},
            c.set, &c.floor);

    show_stale(QStringLiteral("switch to Календарь (stale) until painted"), MainWindow::CALENDAR,
               w.calendar_page);

    CalendarPage* cal = w.calendar_page;
    w.nav->setCurrentRow(MainWindow::CALENDAR);
    QApplication::processEvents();
    // The month is read once and prepare goes back to it, so every run moves from the same month
    // to the next.
    const QDate month = cal->calendar_month->date();
    measure({QStringLiteral("calendar \"›\" (next month) until painted"),
             [cal, month] {
                 cal->calendar_month->setDate(month);
                 QApplication::processEvents();
             },
             with_events([cal] { cal->shift_calendar_month(1); }), aim, painted, false},
            c.set, &c.floor);
    // Leaves the calendar on the month it started at.
    cal->calendar_month->setDate(month);
    QApplication::processEvents();
}
}  // namespace

// Hands calls_and_calendar_cases to BENCH_CASES.
BENCH_CASES(calls_and_calendar, calls_and_calendar_cases);
