// Pages keep what they show and follow single changes; what they show always equals a fresh
// read of the database, whether the page was visible, hidden or never shown.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/prompt.h"
#include "ui/logic/today_overview.h"
#include "ui/main_window.h"
#include "ui/models/client_list_model.h"
#include "ui/models/jobs_table_model.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"
#include "ui/pages/today_page.h"

namespace {
const QDate TODAY(2025, 5, 14);

QString day(int offset) {
    return TODAY.addDays(offset).toString(Qt::ISODate);
}
}  // namespace

class TestDataFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    long long anna = 0, boris = 0;

    Storage& storage() { return window->storage(); }
    JobsTableModel* jobs_model() { return window->jobs_page->jobs_model; }
    long long add_job(long long client, const QString& date, const QString& work) {
        return storage().add_job({{"client_id", client},
                                  {"job_date", date},
                                  {"status", "Запланировано"},
                                  {"work_type", work},
                                  {"paid", 1000}});
    }
    void expect_jobs_as_stored() { QCOMPARE(jobs_model()->jobs(), storage().job_records()); }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(9, 30)));
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = storage();
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        anna = s.add_client({{"name", "Анна"}, {"town", "Гатчина"}});
        boris = s.add_client({{"name", "Борис"}, {"next_contact", day(-2)}});
        for (int i = 0; i < 6; ++i)
            add_job(i % 2 ? anna : boris, day(i - 3), QStringLiteral("Работа %1").arg(i));
        window->clients_page->selected_client_id.reset();
        window->refresh_all();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Fill the jobs page once, then leave it for Today: it is kept, hidden.
        window->nav->setCurrentRow(MainWindow::JOBS);
        window->nav->setCurrentRow(MainWindow::TODAY);
    }

    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    void models_pass_the_model_tester() {
        QAbstractItemModelTester jobs(jobs_model(),
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester clients(window->clients_page->client_model,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester today(window->today_page->recent_jobs_table->model(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->nav->setCurrentRow(MainWindow::CLIENTS);
        type_text(window->clients_page->client_search, QStringLiteral("бор"));
        type_text(window->clients_page->client_search, QStringLiteral("щщ"));
        window->nav->setCurrentRow(MainWindow::JOBS);
        type_text(window->jobs_page->job_search, QStringLiteral("работа 1"));
        const long long job = add_job(anna, day(1), QStringLiteral("Работа 1б"));
        window->data_changed({DataChange::JOB, job});
        storage().delete_job(job);
        window->data_changed({DataChange::JOB, job});
        window->refresh_all();
    }

    // The clients are found by their jobs' texts. A job saved in the editor updates the texts
    // of the clients it touched, and the search then shows what a fresh read would show.
    void client_search_follows_jobs_saved_in_the_editor() {
        ClientsPage* page = window->clients_page;
        window->nav->setCurrentRow(MainWindow::CLIENTS);
        const auto shown = [page] {
            QStringList names;
            for (int row = 0; row < page->client_model->rowCount(); ++row)
                names << page->client_model->index(row, 0).data().toString();
            return names;
        };
        type_text(page->client_search, QStringLiteral("работа 1"));
        QCOMPARE(shown(), QStringList({"Анна"}));
        const long long job =
            storage().row("SELECT id FROM jobs WHERE work_type = 'Работа 1'")->integer("id");
        const auto save = [&](std::optional<long long> id, long long client, const QString& note) {
            prompt::Script script;
            DialogCatcher catcher([&](QDialog* d) {
                auto* editor = qobject_cast<JobDialog*>(d);
                editor->client_combo->setCurrentIndex(editor->client_combo->findData(client));
                editor->comment_edit->setPlainText(note);
                editor->save_button->click();
            });
            if (id)
                window->open_job_dialog(*id);
            else
                page->card()->add_job_button()->click();
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        };
        // Moved to Борис with a new comment: Анна is no longer found by it, Борис is.
        save(job, boris, QStringLiteral("Кронирование липы"));
        QCOMPARE(shown(), QStringList({"Борис"}));
        page->client_search->clear();
        type_text(page->client_search, QStringLiteral("липы"));
        QCOMPARE(shown(), QStringList({"Борис"}));
        // A new job for Анна.
        save(std::nullopt, anna, QStringLiteral("Осмотр липы"));
        QCOMPARE(shown(), QStringList({"Анна", "Борис"}));
        // The same as a model filled from a fresh read.
        ClientListModel fresh;
        fresh.set_clients(storage().client_records(false));
        fresh.set_job_texts(storage().client_job_texts());
        for (const QString& search :
             {QStringLiteral("липы"), QStringLiteral("работа"), QStringLiteral("кронирование")}) {
            page->client_search->clear();
            type_text(page->client_search, search);
            fresh.set_search(search);
            QCOMPARE(page->client_model->shown_count(), fresh.shown_count());
            for (int row = 0; row < fresh.shown_count(); ++row)
                QCOMPARE(page->client_model->client_id_at(row), fresh.client_id_at(row));
        }
    }

    // A job saved before the clients page was ever shown makes its client the one the page
    // opens on: the card shows that client, not an empty form.
    void clients_page_first_shown_after_a_save_shows_the_saved_jobs_client() {
        window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const long long job = storage()
                                  .row("SELECT id FROM jobs WHERE client_id = ? LIMIT 1", {boris})
                                  ->integer("id");
        {
            prompt::Script script;
            DialogCatcher catcher([](QDialog* d) {
                auto* editor = qobject_cast<JobDialog*>(d);
                editor->comment_edit->setPlainText(QStringLiteral("Осмотр"));
                editor->save_button->click();
            });
            window->open_job_dialog(job);
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        }
        QListWidget* nav = window->nav;
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {},
                          nav->visualItemRect(nav->item(MainWindow::CLIENTS)).center());
        ClientsPage* page = window->clients_page;
        QCOMPARE(page->selected_client_id, std::optional<long long>(boris));
        QCOMPARE(page->card()->findChild<QLineEdit*>("client_name")->text(),
                 QStringLiteral("Борис"));
    }

    // Every kind of change, applied to the kept jobs without a full read, gives what a full
    // read gives: same records, same order.
    void kept_jobs_equal_a_fresh_read() {
        QVERIFY(!window->jobs_page->stale);
        Storage& s = storage();
        // Added, on a date between others and on a date already taken (higher id first).
        const long long added = add_job(anna, day(0), QStringLiteral("Новая"));
        window->data_changed({DataChange::JOB, added});
        expect_jobs_as_stored();
        const long long same_day = add_job(boris, day(0), QStringLiteral("Того же дня"));
        window->data_changed({DataChange::JOB, same_day});
        expect_jobs_as_stored();
        // Changed in place, moved in the order, moved to another client, given no date.
        s.update_job(added, {{"client_id", anna}, {"job_date", day(0)}, {"work_type", "Иная"}});
        window->data_changed({DataChange::JOB, added});
        expect_jobs_as_stored();
        s.update_job(added, {{"client_id", boris}, {"job_date", day(40)}, {"paid", 5}});
        window->data_changed({DataChange::JOB, added});
        expect_jobs_as_stored();
        s.update_job(same_day, {{"client_id", anna}, {"job_date", ""}});
        window->data_changed({DataChange::JOB, same_day});
        expect_jobs_as_stored();
        // Deleted.
        s.delete_job(added);
        window->data_changed({DataChange::JOB, added});
        expect_jobs_as_stored();
        // A client renamed, moved to the archive and back, deleted with its jobs.
        s.update_client(anna, {{"name", "Анна Юрьевна"}, {"town", "Пушкин"}});
        window->data_changed({DataChange::CLIENT, anna});
        expect_jobs_as_stored();
        s.archive_client(boris);
        window->data_changed({DataChange::CLIENT, boris});
        s.restore_client(boris);
        window->data_changed({DataChange::CLIENT, boris});
        expect_jobs_as_stored();
        s.delete_client(anna);
        window->data_changed({DataChange::CLIENT, anna});
        expect_jobs_as_stored();
        // None of this needed the page to be read again.
        QVERIFY(!window->jobs_page->stale);
    }

    void search_keeps_working_over_changes() {
        window->nav->setCurrentRow(MainWindow::JOBS);
        type_text(window->jobs_page->job_search, QStringLiteral("гатч"));
        QCOMPARE(jobs_model()->rowCount(), 3);
        const long long job = add_job(anna, day(2), QStringLiteral("Ещё одна"));
        window->data_changed({DataChange::JOB, job});
        QCOMPARE(jobs_model()->rowCount(), 4);
        storage().update_client(anna, {{"town", "Пушкин"}});
        window->data_changed({DataChange::CLIENT, anna});
        QCOMPARE(jobs_model()->rowCount(), 0);
        window->jobs_page->job_search->clear();
        QCOMPARE(jobs_model()->rowCount(), int(storage().job_records().size()));
    }

    // A page that is not visible is only marked stale; shown, it shows the change.
    void hidden_pages_show_changes_when_shown() {
        window->nav->setCurrentRow(MainWindow::CLIENTS);
        window->nav->setCurrentRow(MainWindow::TODAY);
        QVERIFY(!window->clients_page->stale);
        storage().update_client(boris, {{"name", "Аркадий"}});
        window->data_changed({DataChange::CLIENT, boris});
        QVERIFY(window->clients_page->stale);
        QVERIFY(!window->today_page->stale);  // visible: refreshed at once
        window->nav->setCurrentRow(MainWindow::CLIENTS);
        QVERIFY(!window->clients_page->stale);
        std::vector<QString> names;
        for (const ClientRecord& c : window->clients_page->client_model->clients())
            names.push_back(c.name);
        QCOMPARE(names, (std::vector<QString>{"Анна", "Аркадий"}));
        QCOMPARE(window->clients_page->client_model->clients(), storage().client_records(false));

        // A change of everything (a restore, an import) reaches the kept jobs when shown.
        storage().add_job({{"client_id", anna}, {"job_date", day(5)}, {"work_type", "Извне"}});
        window->refresh_all();
        QVERIFY(window->jobs_page->stale);
        window->nav->setCurrentRow(MainWindow::JOBS);
        expect_jobs_as_stored();
    }

    // The Today page counts by SQL; it agrees with the same figures worked out from every job
    // and client, edge cases included.
    void today_figures_by_sql_equal_the_worked_out_ones() {
        Storage& s = storage();
        s.add_job({{"client_id", anna}, {"job_date", ""}, {"status", "Перенесено"}});
        s.add_job({{"client_id", anna}, {"job_date", day(0)}, {"status", "Отменено"}, {"paid", 7}});
        s.add_job({{"client_id", anna}, {"job_date", day(-1)}, {"status", "Выполнено"}});
        s.add_job({{"client_id", boris}, {"job_date", day(30)}, {"status", "Подтверждено"}});
        s.add_job({{"client_id", boris}, {"job_date", day(31)}, {"status", "Подтверждено"}});
        // Fractions of a rouble from older data are cut toward zero.
        QSqlQuery q(s.conn);
        QVERIFY(
            q.exec("UPDATE jobs SET paid = 1500.7, expenses = 200.2 WHERE id = (SELECT max(id) "
                   "FROM jobs)"));
        const long long archived = s.add_client({{"name", "Архив"}, {"next_contact", day(-9)}});
        s.add_job({{"client_id", archived}, {"job_date", day(1)}, {"paid", 300}});
        s.archive_client(archived);

        const TodayOverview expected = today_overview(s.jobs(), s.clients(), TODAY);
        const TodayFigures got = s.today_figures(day(0));
        QCOMPARE(got.jobs_today, expected.jobs_today);
        QCOMPARE(got.overdue_jobs, expected.overdue_jobs);
        QCOMPARE(got.overdue_clients, expected.overdue_clients);
        QCOMPARE(got.month_net, expected.month_net);
        QList<long long> month, expected_month;
        for (const JobRecord& j : s.job_records_between(day(0), day(30))) month << j.id;
        for (const Row& r : expected.month_jobs) expected_month << r.integer("id");
        QCOMPARE(month, expected_month);
        QList<long long> calls, expected_calls;
        for (const OverdueClient& c : s.overdue_clients(day(0), TODAY_CALLS_LIMIT))
            calls << c.client.id;
        for (const Row& r : expected.calls) expected_calls << r.integer("id");
        QCOMPARE(calls, expected_calls);
    }
};

QTEST_MAIN(TestDataFlow)
#include "test_data_flow.moc"
