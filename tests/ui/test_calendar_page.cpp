// The calendar page of the real window over a fresh data folder on a pinned date: the month
// grid with its counts, the month field and arrows, and the day dialog with its three ways out.
#include <QtTest>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <memory>

#include "app/paths.h"
#include "editors/date_edit.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/dialogs/calendar_day_dialog.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/calendar_day_frame.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"

namespace {
// The clock is pinned to this day in init, so the month field opens on March 2025.
const QDate TODAY(2025, 3, 10);
// March 2025 begins on a Saturday: the grid runs from Monday 24 February to Sunday 6 April.
const QDate GRID_START(2025, 2, 24);

// A snapshot of the day dialog's texts, taken inside the catcher's action while the dialog is
// still open.
struct DialogView {
    QString title, heading, count;
    QStringList buttons;
};

// Reads the heading and count from the labels named sectionTitle and muted, and the event buttons'
// texts in their order.
DialogView view_of(CalendarDayDialog* d) {
    DialogView v;
    v.title = d->windowTitle();
    v.heading = d->findChild<QLabel*>("sectionTitle")->text();
    v.count = d->findChild<QLabel*>("muted")->text();
    for (QPushButton* b : d->event_buttons) v.buttons << b->text();
    return v;
}
}  // namespace

class TestCalendarPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    // Made fresh for each test in init and dropped in cleanup.
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;

    Storage& storage() { return window->storage(); }
    CalendarPage* page() { return window->calendar_page; }

    // A cell is found by its offset from the first Monday of the grid of the month now shown; a
    // date off the grid gets the default value, a null pointer.
    CalendarDayFrame* cell(const QDate& date) {
        return page()->cells.value(
            int(calendar_grid_start(page()->calendar_month->date()).daysTo(date)));
    }
    // Joins the cell's visible labels with '|', e.g. "5|Дел: 3" for the day number and its count;
    // a day without events shows only its number.
    QString cell_text(const QDate& date) {
        QStringList texts;
        for (QLabel* label : cell(date)->findChildren<QLabel*>())
            if (!label->isHidden()) texts << label->text();
        return texts.join('|');
    }
    // Adds a job through storage and returns its id. A next_contact puts a call on that date as
    // well, unless the job is cancelled.
    long long job(long long client_id, const QString& date, const QString& work,
                  const QString& status = "Запланировано", const QString& next_contact = "") {
        return storage().add_job({{"client_id", client_id},
                                  {"job_date", date},
                                  {"status", status},
                                  {"work_type", work},
                                  {"next_contact", next_contact}});
    }

private Q_SLOTS:
    // The data root comes before the window so the window works over the temporary folder, and the
    // clock is pinned before it so the calendar opens on TODAY.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(9, 30)));
        window = window_without_demo_clients();
        window->resize(1280, 820);
        window->show();
        // Clicks need a shown, exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->nav->setCurrentRow(MainWindow::CALENDAR);
    }
    // Torn down in reverse order, so the window goes while the temporary folder and the pinned
    // clock still exist.
    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // 5 March counts both its jobs plus the call from the first one's next contact: Дел: 3.
    void grid_shows_the_month_with_counts() {
        const long long anna = storage().add_client({{"name", "Анна"}});
        job(anna, "2025-03-05", "Кронирование", "Выполнено", "2025-03-05");
        job(anna, "2025-03-05", "Стрижка туй");
        job(anna, "2025-04-02", "Обследование дерева");  // next month, still in the grid
        job(anna, "2025-03-12", "Удаление дерева", "Отменено", "2025-03-12");
        job(anna, "2025-03-2", "Консультация");  // not an ISO date: on no day
        window->refresh_all();

        QCOMPARE(page()->calendar_month->date(), TODAY);
        QCOMPARE(page()->cells.size(), 42);
        // Seven rows: the weekday header and six weeks.
        QCOMPARE(page()->calendar_grid->rowCount(), 7);
        QStringList weekdays;
        for (int c = 0; c < 7; ++c)
            weekdays << qobject_cast<QLabel*>(page()->calendar_grid->itemAtPosition(0, c)->widget())
                            ->text();
        QCOMPARE(weekdays, QStringList({"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}));
        // Row 1 column 0 holds the grid's first Monday; row 6 column 6 holds its 42nd day, Sunday
        // 6 April.
        QCOMPARE(page()->calendar_grid->itemAtPosition(1, 0)->widget(), cell(GRID_START));
        QCOMPARE(page()->calendar_grid->itemAtPosition(6, 6)->widget(), cell(QDate(2025, 4, 6)));

        // Days outside the shown month, before or after it, carry the other object name.
        QCOMPARE(cell(GRID_START)->objectName(), QStringLiteral("calendarDayOut"));
        QCOMPARE(cell(QDate(2025, 3, 1))->objectName(), QStringLiteral("calendarDay"));
        QCOMPARE(cell(QDate(2025, 4, 2))->objectName(), QStringLiteral("calendarDayOut"));
        QCOMPARE(cell_text(QDate(2025, 3, 5)), QStringLiteral("5|Дел: 3"));
        QCOMPARE(cell_text(QDate(2025, 4, 2)), QStringLiteral("2|Дел: 1"));
        // The cancelled job is there; its call is not.
        QCOMPARE(cell_text(QDate(2025, 3, 12)), QStringLiteral("12|Дел: 1"));
        // Only the day number: the job with the malformed date is not counted here.
        QCOMPARE(cell_text(QDate(2025, 3, 2)), QStringLiteral("2"));
        QCOMPARE(cell_text(GRID_START), QStringLiteral("24"));

        // A change elsewhere shows after the window's refresh.
        job(anna, "2025-03-02", "Консультация");
        window->refresh_all();
        QCOMPARE(cell_text(QDate(2025, 3, 2)), QStringLiteral("2|Дел: 1"));
    }

    // 2 April holds two jobs and two calls: the next contacts of the done job and of the job dated
    // 1 March with no work, the latter shown by name alone. The buttons list the jobs, the
    // later-added one first, then the calls, so the first button opens the second job.
    void day_dialog_lists_jobs_then_calls_and_opens_the_job() {
        const long long anna = storage().add_client({{"name", "Анна & <b>Ко</b>"}});
        const long long first = job(anna, "2025-04-02", "Кронирование", "Выполнено", "2025-04-02");
        const long long second = job(anna, "2025-04-02", "Стрижка туй");
        const long long empty_work = job(anna, "2025-03-01", "", "Выполнено", "2025-04-02");
        window->refresh_all();

        QList<DialogView> seen;
        std::optional<long long> opened;
        auto catcher = std::make_unique<DialogCatcher>([&](QDialog* d) {
            if (auto* day = qobject_cast<CalendarDayDialog*>(d)) {
                seen << view_of(day);
                day->event_buttons.first()->click();
            } else if (auto* editor = qobject_cast<JobDialog*>(d)) {
                opened = editor->job_id;
            }
        });
        // The next month's day in the grid opens like any other.
        QTest::mouseClick(cell(QDate(2025, 4, 2)), Qt::LeftButton, {}, QPoint(60, 90));
        QCOMPARE(catcher->shown, QStringList({"CalendarDayDialog", "JobDialog"}));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, QStringLiteral("Дела на день"));
        QCOMPARE(seen[0].heading, QStringLiteral("2 апреля 2025 г."));
        QCOMPARE(seen[0].count, QStringLiteral("Дел: 4"));
        // "&" doubled so the button shows it rather than taking it as a shortcut.
        QCOMPARE(seen[0].buttons, QStringList({"Работа\nАнна && <b>Ко</b> — Стрижка туй",
                                               "Работа\nАнна && <b>Ко</b> — Кронирование",
                                               "Созвон\nАнна && <b>Ко</b> — Кронирование",
                                               "Созвон\nАнна && <b>Ко</b>"}));
        QCOMPARE(opened, std::optional<long long>(second));
        // Their ids are not checked; these jobs only fill the day.
        Q_UNUSED(first);
        Q_UNUSED(empty_work);

        // A right click opens nothing; an empty day says so.
        QTest::mouseClick(cell(QDate(2025, 3, 3)), Qt::RightButton);
        // Still two: the right click showed nothing.
        QCOMPARE(catcher->shown.size(), 2);
        // Removed before the next catcher so only the new action sees the empty day's dialog; the
        // old one would click a first button that dialog does not have.
        catcher.reset();
        DialogCatcher empty_catcher(
            [&](QDialog* d) { seen << view_of(qobject_cast<CalendarDayDialog*>(d)); });
        QTest::mouseClick(cell(QDate(2025, 3, 3)), Qt::LeftButton);
        // With no button clicked, the catcher rejects the dialog.
        QCOMPARE(seen.last().count, QStringLiteral("На этот день работ и созвонов нет."));
        QVERIFY(seen.last().buttons.isEmpty());
    }

    void day_dialog_closes_and_adds_or_opens_the_client() {
        // Counts the window's refreshes to show that closing the day dialog triggers none.
        QSignalSpy refreshes(window.get(), &MainWindow::refreshed);
        // No client at all: the job command warns and opens no editor.
        {
            // Catches the message box, so its text can be read and nothing modal is shown.
            prompt::Script script;
            int result = -1;
            DialogCatcher catcher([&](QDialog* d) {
                auto* day = qobject_cast<CalendarDayDialog*>(d);
                if (!day) return;
                day->add_job_button->click();
                // Read right after the click: the command accepts the day dialog even though no
                // editor follows.
                result = day->result();
            });
            QTest::mouseClick(cell(QDate(2025, 3, 20)), Qt::LeftButton);
            QCOMPARE(catcher.shown, QStringList({"CalendarDayDialog"}));
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(script.last().text, QStringLiteral("Сначала добавьте клиента."));
        }
        const long long anna = storage().add_client({{"name", "Анна"}});
        window->refresh_all();
        // Cleared after this refresh so only the close below is counted.
        refreshes.clear();
        {
            DialogCatcher catcher([&](QDialog* d) {
                if (auto* day = qobject_cast<CalendarDayDialog*>(d)) day->close_button->click();
            });
            QTest::mouseClick(cell(QDate(2025, 3, 20)), Qt::LeftButton);
            QCOMPARE(catcher.shown, QStringList({"CalendarDayDialog"}));
            QCOMPARE(refreshes.count(), 0);
        }
        {
            QString preset;
            DialogCatcher catcher([&](QDialog* d) {
                if (auto* day = qobject_cast<CalendarDayDialog*>(d))
                    day->add_job_button->click();
                else if (auto* editor = qobject_cast<JobDialog*>(d))
                    preset = editor->job_id ? "stored job" : editor->job_date_edit->iso();
            });
            QTest::mouseClick(cell(QDate(2025, 3, 20)), Qt::LeftButton);
            QCOMPARE(catcher.shown, QStringList({"CalendarDayDialog", "JobDialog"}));
            QCOMPARE(preset, QStringLiteral("2025-03-20"));
        }
        // A call without a job opens its client.
        CallReminder call;
        call.job_id = 0;
        call.client_id = anna;
        call.client_name = "Анна";
        CalendarDayDialog dialog(window.get(), *window, "2025-03-20", {}, {call});
        dialog.event_buttons.first()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The window switches to the clients page and the card shows the client's name.
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QCOMPARE(window->clients_page->card()->findChild<QLineEdit*>("client_name")->text(),
                 QStringLiteral("Анна"));
    }

    // The same clamping as shifted_month, driven through the page's arrow buttons.
    void month_field_and_arrows_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("31 January forward") << QDate(2025, 1, 31) << "›" << QDate(2025, 2, 1);
        QTest::newRow("back into the last year") << QDate(2025, 1, 15) << "‹" << QDate(2024, 12, 1);
        QTest::newRow("not before January 2000") << QDate(2000, 1, 1) << "‹" << QDate(2000, 1, 1);
        QTest::newRow("not after December 2100")
            << QDate(2100, 12, 31) << "›" << QDate(2100, 12, 1);
    }
    void month_field_and_arrows() {
        QFETCH(QDate, start);
        QFETCH(QString, arrow);
        QFETCH(QDate, shown);
        page()->calendar_month->setDate(start);
        // The arrow text chooses the button and is checked against that button's label.
        QPushButton* button = arrow == "›" ? page()->next_month : page()->previous_month;
        QCOMPARE(button->text(), arrow);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(page()->calendar_month->date(), shown);
        // After an arrow click the field's current section is the month.
        QCOMPARE(page()->calendar_month->currentSection(), QDateTimeEdit::MonthSection);
        QCOMPARE(page()->days.first().date, calendar_grid_start(shown));
        // Cell 20 is always in the shown month: with an offset of 0 to 6 it holds day 21 down to
        // day 15.
        QCOMPARE(page()->days[20].date.month(), shown.month());
    }

    // The job is added after the field was set, so the grid does not show it until the field
    // changes again. June 2025 starts on a Sunday, so its grid begins on 26 May.
    void another_day_of_the_month_keeps_the_grid() {
        const long long anna = storage().add_client({{"name", "Анна"}});
        page()->calendar_month->setDate(QDate(2025, 6, 3));
        job(anna, "2025-06-18", "Кронирование");
        QCOMPARE(cell_text(QDate(2025, 6, 18)), QStringLiteral("18"));
        // Any change of the field reads the month again, also within the same month.
        page()->calendar_month->setDate(QDate(2025, 6, 20));
        QCOMPARE(page()->days.first().date, QDate(2025, 5, 26));
        QCOMPARE(cell_text(QDate(2025, 6, 18)), QStringLiteral("18|Дел: 1"));
    }

    // A busy day (81 items, some with long names): the list scrolls and no button runs on
    // under the scroll bar or past the dialog; a cut name is whole in the button's tool tip.
    void busy_day_buttons_stay_clear_of_the_scroll_bar() {
        // Repeated six times, a name far wider than the dialog.
        const QString long_name = QStringLiteral("Товарищество «Яблоневый сад» ").repeated(6);
        QVector<DayJob> jobs;
        for (int i = 0; i < 81; ++i) {
            DayJob job;
            job.id = i + 1;
            // Every ninth item, nine in all starting with the first, has the long name.
            job.client_name = i % 9 == 0 ? long_name : QStringLiteral("Клиент %1").arg(i);
            job.work_type = QStringLiteral("Кронирование");
            jobs << job;
        }
        // Made directly and shown without exec, so the test can measure it while it is open.
        CalendarDayDialog dialog(window.get(), *window, "2025-03-20", jobs, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* scroll = dialog.findChild<QScrollArea*>();
        QVERIFY(scroll);
        // QTRY waits for the layout to bring up the scroll bar.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // The viewport's width excludes the vertical scroll bar, so a button ending inside it
        // stays clear of the bar.
        const int visible = scroll->viewport()->width();
        for (QPushButton* button : dialog.event_buttons) {
            const QRect on_viewport(button->mapTo(scroll->viewport(), QPoint(0, 0)),
                                    button->size());
            // On failure the message names the button by its second text line, the client and
            // work.
            QVERIFY2(on_viewport.right() < visible,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                    .arg(button->text().section('\n', 1))
                                    .arg(on_viewport.right())
                                    .arg(visible)));
        }
        QPushButton* first = dialog.event_buttons.first();
        // The first, long-named button is cut with an ellipsis.
        QVERIFY(first->text().endsWith(QStringLiteral("…")));
        QCOMPARE(first->toolTip(), "Работа\n" + long_name + " — Кронирование");
    }
};

// A full application, as the page's widgets need one.
QTEST_MAIN(TestCalendarPage)
#include "test_calendar_page.moc"
