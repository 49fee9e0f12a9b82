// The jobs list and the seasonal call list are read in pieces: the first screen at once, the
// rest from the event loop. Whatever the user does meanwhile (a search, a saved job, a recorded
// call), what the page holds at the end equals a whole read.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTableView>
#include <memory>

#include "app/clock.h"
#include "app/search_fold.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/logic/call_list.h"
#include "ui/logic/jobs_filter.h"
#include "ui/main_window.h"
#include "ui/models/calls_model.h"
#include "ui/models/jobs_table_model.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/jobs_page.h"

namespace {
// Every job date, call date and the pinned clock come from TODAY, so list order does not depend on
// the day the test runs.
const QDate TODAY(2025, 5, 14);
// Forty jobs against the 4-row first screen and 5-row pieces set in open() leave most rows to
// later pieces.
const int JOB_COUNT = 40;

// Shifts TODAY by offset days and writes it in ISO form; for example, day(-1) gives "2025-05-13",
// and negative offsets lie in the past.
QString day(int offset) {
    return TODAY.addDays(offset).toString(Qt::ISODate);
}

// Store changes made while the jobs list is half read; a read job is already on screen, and an
// unread one has not yet come in with a piece.
enum JobChange {
    READ_JOB_MOVED_DOWN,  // a job of the first screen gets the oldest date
    UNREAD_JOB_MOVED_UP,  // a job not read yet gets the newest date
    READ_JOB_DELETED,
    UNREAD_JOB_DELETED,
    JOB_ADDED_ON_TOP,
    JOB_ADDED_AT_THE_END,
    CLIENT_RENAMED,
    CLIENT_DELETED,
};
}  // namespace

// Each test opens a page, lets the first screen arrive, interferes before the rest is read, waits
// for loading to end and then compares the page with a list computed straight from storage.
class TestListLoading : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    // cleanup() resets the window first, then the clock, then the data root, because the window
    // holds storage inside that root.
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    QList<long long> clients;
    // Job ids in insertion order, so jobs[1] is always the job made with i == 1.
    QList<long long> jobs;  // in the order they were added

    Storage& storage() { return window->storage(); }
    JobsPage* jobs_page() { return window->jobs_page; }
    CallsPage* calls_page() { return window->calls_page; }

    // The store replaces every field of a job: the others are kept as stored.
    void change_job(long long id, const QString& field, const QString& value) {
        // update_job replaces every field, so all JOB_FIELDS are copied from the stored row and
        // only one is overridden. If the job is missing, QVERIFY records a failure and returns
        // from this helper only.
        const OptRow stored = storage().job(id);
        QVERIFY(stored);
        Fields fields;
        for (const QString& name : JOB_FIELDS) fields[name] = stored->value(name);
        fields[field] = value;
        storage().update_job(id, fields);
    }
    // Small pieces, so that forty jobs take several of them.
    void open(int row) {
        // The sizes are set before the side bar row changes, because switching the page is what
        // starts the read.
        jobs_page()->first_screen_rows = 4;
        jobs_page()->chunk_rows = 5;
        calls_page()->first_screen_rows = 3;
        calls_page()->chunk_rows = 4;
        window->nav->setCurrentRow(row);
    }
    // Ids in model row order, so the comparisons check the order of the rows as well as which rows
    // are there.
    QList<long long> shown_jobs() {
        QList<long long> ids;
        for (int r = 0; r < jobs_page()->jobs_model->rowCount(); ++r)
            ids << jobs_page()->jobs_model->job_id_at(r);
        return ids;
    }
    // The search rule written out: the fields joined by blanks, folded, holding the search.
    QList<long long> jobs_of_a_whole_read(const QString& search) {
        // Uses the same fold_for_search as the page; because the fields are joined with blanks, a
        // search can run across two of them. For example, "петрова санитарная" matches only jobs
        // where i % 3 == 0, which pair client 0 with works[0]: 14 of 40.
        const QString needle = job_search_needle(search);
        QList<long long> ids;
        for (const JobRecord& j : storage().job_records()) {
            const QString text = fold_for_search(QStringList{j.client_name, j.work_type, j.details,
                                                             j.comment, j.status, j.town, j.trees}
                                                     .join(QLatin1Char(' ')));
            // The ids keep job_records() order, which is the order of a whole read.
            if (text.contains(needle)) ids << j.id;
        }
        return ids;
    }
    QList<long long> shown_calls() {
        QList<long long> ids;
        for (int r = 0; r < calls_page()->calls_model->rowCount(); ++r)
            ids << calls_page()->calls_model->reminder(r).job_id;
        return ids;
    }
    // filter_calls returns indices into all, so each index is mapped back to its reminder's job
    // id; texts must be built from the same vector in the same order.
    QList<long long> calls_of_a_whole_read(const QString& status, const QString& search) {
        const QVector<CallReminder> all = storage().call_reminders();
        CallSearchTexts texts;
        for (const CallReminder& r : all) texts.append(r);
        QList<long long> ids;
        for (int i : filter_calls(all, texts, status, search)) ids << all[i].job_id;
        return ids;
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(9, 30)));
        // No demo clients, so the store holds only the rows added below and every count in the
        // tests follows from them.
        window = window_without_demo_clients();
        Storage& s = storage();
        clients = {
            s.add_client({{"name", "Анна Петрова"}, {"town", "Гатчина"}, {"trees", "Яблони"}}),
            s.add_client({{"name", "Борис"}, {"phone", "8 921 555-01-02"}}),
            s.add_client({{"name", "Вера"}, {"town", "Истра"}})};
        const QStringList works = {"Санитарная обрезка", "Кронирование", "Стрижка туй"};
        // The call values are picked by i % 5: two of them are the same date, so reminders tie,
        // and two are text that is not a date.
        const QStringList calls = {day(30), day(10), "скоро", day(10), ""};
        jobs.clear();
        for (int i = 0; i < JOB_COUNT; ++i) {
            // Dates repeat, so pieces end inside one date and the id decides.
            jobs << s.add_job({{"client_id", clients[i % 3]},
                               {"job_date", day(-(i % 9))},
                               {"status", i % 4 ? "Выполнено" : "Запланировано"},
                               {"work_type", works[i % 3]},
                               {"details", QStringLiteral("Работа %1").arg(i)},
                               {"next_contact", calls[i % 5]}});
        }
        // Outcomes put reminders in later groups of the call list.
        const QVector<CallReminder> reminders = s.call_reminders();
        // Every third reminder gets an outcome, alternating by index: odd i (3, 9, 15...) gets one
        // status and even i (0, 6, 12...) the other.
        for (int i = 0; i < reminders.size(); i += 3)
            s.set_call_status(reminders[i], i % 2 ? "Работа назначена" : "Клиент отказался");
        window->show();
        // The window must be exposed, so tables get real geometry and the painting test grabs real
        // pixels.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    void jobs_searched_while_read_end_as_a_whole_read_data() {
        QTest::addColumn<QString>("search");
        QTest::newRow("no search") << "";
        QTest::newRow("work type") << "кронир";
        QTest::newRow("one job") << "работа 17";
        QTest::newRow("client's town") << "гатчина";
        QTest::newRow("across two fields") << "петрова санитарная";
        QTest::newRow("nothing") << "нет такого";
    }
    // The tester fails the test if the model's insert or reset signals break the model rules while
    // pieces arrive.
    void jobs_searched_while_read_end_as_a_whole_read() {
        QFETCH(QString, search);
        QAbstractItemModelTester tester(jobs_page()->jobs_model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        open(MainWindow::JOBS);
        QVERIFY(jobs_page()->loading());
        // Only the first screen is in before the event loop runs; the search is typed while the
        // rest is still unread.
        QCOMPARE(jobs_page()->jobs_model->rowCount(), 4);
        type_text(jobs_page()->job_search, search);
        QTRY_VERIFY(!jobs_page()->loading());
        // The model must hold every job, whatever the search, while only the matching rows are
        // shown.
        QCOMPARE(jobs_page()->jobs_model->jobs(), storage().job_records());
        QCOMPARE(shown_jobs(), jobs_of_a_whole_read(search));
    }

    // What the screen shows of the table once the pieces are in is the table as a fresh paint
    // draws it: the rows read in sight were painted, those read below them left it unchanged.
    void jobs_read_in_sight_are_painted_data() {
        QTest::addColumn<QString>("search");
        QTest::newRow("no search") << "";
        QTest::newRow("work type") << "кронир";
    }
    void jobs_read_in_sight_are_painted() {
        QFETCH(QString, search);
        open(MainWindow::JOBS);
        type_text(jobs_page()->job_search, search);
        QTRY_VERIFY(!jobs_page()->loading());
        // Flushes posted events and pending paints, so the screen grab shows the final state
        // rather than a frame still waiting.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QWidget* cells = jobs_page()->jobs_table->viewport();
        // More than eight row heights, so rows that came in after the first screen lie inside the
        // viewport and their painting is checked too.
        QVERIFY(cells->height() > 8 * jobs_page()->jobs_table->rowHeight(0));
        const QRect at(cells->mapTo(window.get(), QPoint(0, 0)), cells->size());
        const QImage on_screen =
            window->screen()->grabWindow(window->winId()).toImage().copy(at).convertToFormat(
                QImage::Format_RGB32);
        // Both images are converted to RGB32, so a difference in pixel format alone cannot make
        // them unequal.
        const QImage fresh = cells->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(on_screen.size(), fresh.size());
        QVERIFY(on_screen == fresh);
    }

    void jobs_changed_while_read_end_as_a_whole_read_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("read job moved down") << int(READ_JOB_MOVED_DOWN);
        QTest::newRow("unread job moved up") << int(UNREAD_JOB_MOVED_UP);
        QTest::newRow("read job deleted") << int(READ_JOB_DELETED);
        QTest::newRow("unread job deleted") << int(UNREAD_JOB_DELETED);
        QTest::newRow("job added on top") << int(JOB_ADDED_ON_TOP);
        QTest::newRow("job added at the end") << int(JOB_ADDED_AT_THE_END);
        QTest::newRow("client renamed") << int(CLIENT_RENAMED);
        QTest::newRow("client deleted") << int(CLIENT_DELETED);
    }
    void jobs_changed_while_read_end_as_a_whole_read() {
        QFETCH(int, change);
        open(MainWindow::JOBS);
        QVERIFY(jobs_page()->loading());
        // first_shown is row 0 of the first screen; last_listed is last in whole-read order, so it
        // is not yet read with only 4 rows in.
        const long long first_shown = jobs_page()->jobs_model->job_id_at(0);
        const long long last_listed = storage().job_records().back().id;
        Storage& s = storage();
        DataChange news{DataChange::JOB, 0};
        switch (change) {
            case READ_JOB_MOVED_DOWN:
                // day(-100) is older than any seeded date (the oldest is day(-8)), so this job
                // must move to the end of the list.
                change_job(first_shown, "job_date", day(-100));
                news.id = first_shown;
                break;
            case UNREAD_JOB_MOVED_UP:
                // day(5) is newer than any seeded date, so this unread job must come first.
                change_job(last_listed, "job_date", day(5));
                news.id = last_listed;
                break;
            case READ_JOB_DELETED:
                s.delete_job(first_shown);
                news.id = first_shown;
                break;
            case UNREAD_JOB_DELETED:
                s.delete_job(last_listed);
                news.id = last_listed;
                break;
            case JOB_ADDED_ON_TOP:
            case JOB_ADDED_AT_THE_END:
                news.id = s.add_job({{"client_id", clients[0]},
                                     {"job_date", change == JOB_ADDED_ON_TOP ? day(3) : day(-50)},
                                     {"work_type", "Консультация"}});
                break;
            case CLIENT_RENAMED:
            case CLIENT_DELETED:
                if (change == CLIENT_RENAMED)
                    s.update_client(clients[1], {{"name", "Борис Иванов"}});
                else
                    s.delete_client(clients[1]);
                // A client change is announced as a CLIENT change, because the client's name shows
                // on every one of its jobs: 13 jobs for clients[1].
                news = {DataChange::CLIENT, clients[1]};
                break;
        }
        // The page learns of the change only through this announcement, and it comes while pieces
        // are still being read.
        window->context().announce(news);
        QTRY_VERIFY(!jobs_page()->loading());
        // After the read, stale must be cleared; the page must not leave itself marked for another
        // reload.
        QVERIFY(!jobs_page()->stale);
        QCOMPARE(jobs_page()->jobs_model->jobs(), storage().job_records());
        QCOMPARE(shown_jobs(), jobs_of_a_whole_read(QString()));
    }

    void calls_filtered_while_read_end_as_a_whole_read_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::newRow("all") << "Все"
                             << "";
        QTest::newRow("not processed, a work") << "Не обработано"
                                               << "стрижка";
        QTest::newRow("booked") << "Работа назначена"
                                << "";
        // The digits are typed without the blanks and dash that the stored phone has.
        QTest::newRow("phone with 8") << "Все"
                                      << "8921555";
        QTest::newRow("across two fields") << "Все"
                                           << "яблони гатчина";
    }
    void calls_filtered_while_read_end_as_a_whole_read() {
        QFETCH(QString, status);
        QFETCH(QString, search);
        QAbstractItemModelTester tester(calls_page()->calls_model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        open(MainWindow::CALLS);
        QVERIFY(calls_page()->loading());
        calls_page()->call_status_filter->setCurrentText(status);
        type_text(calls_page()->call_search, search);
        QTRY_VERIFY(!calls_page()->loading());
        QCOMPARE(calls_page()->calls_model->all(), storage().call_reminders());
        QCOMPARE(shown_calls(), calls_of_a_whole_read(status, search));
        // The empty-list label must be visible exactly when no call is shown.
        QCOMPARE(calls_page()->calls_empty->isVisible(), shown_calls().isEmpty());
    }

    void calls_changed_while_read_end_as_a_whole_read() {
        open(MainWindow::CALLS);
        QVERIFY(calls_page()->loading());
        // An outcome recorded on a card of the first screen, then a job moved to another date.
        calls_page()->run_card_action(0, CallCard::Declined);
        QVERIFY(calls_page()->loading());
        // jobs[1] had day(10) as its next contact, shared with other reminders; day(1) moves it up
        // to an earlier date.
        change_job(jobs[1], "next_contact", day(1));
        window->context().announce({DataChange::JOB, jobs[1]});
        QTRY_VERIFY(!calls_page()->loading());
        QVERIFY(!calls_page()->stale);
        QCOMPARE(calls_page()->calls_model->all(), storage().call_reminders());
        QCOMPARE(shown_calls(), calls_of_a_whole_read("Все", ""));
    }
};

QTEST_MAIN(TestListLoading)
#include "test_list_loading.moc"
