// The reports page's figures without widgets: the five cards, the work type and month bars,
// the repeat-client list, the bar's numbers and the period presets; and the store's SQL sums
// against the same sums worked out from every job.
#include <QtTest>
#include <climits>
#include <memory>

#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "ui/logic/report_figures.h"

namespace {
JobSummary job(long long id, long long client, const QString& date, const QString& status,
               const QString& work, long long paid) {
    return {id, client, date, status, work, paid};
}
ClientRecord client(long long id, const QString& name, const QString& phone, const QString& town,
                    const QString& next_contact) {
    ClientRecord c;
    c.id = id;
    c.name = name;
    c.phone = phone;
    c.town = town;
    c.next_contact = next_contact;
    return c;
}
QStringList titles(const std::vector<ReportBar>& bars) {
    QStringList out;
    for (const ReportBar& bar : bars) out << bar.title;
    return out;
}
QStringList texts(const std::vector<ReportBar>& bars) {
    QStringList out;
    for (const ReportBar& bar : bars) out << bar.value_text;
    return out;
}

const QString DONE = "Выполнено";
// Newest first, as the store lists them. Client 4 is archived: not among the active clients.
const std::vector<JobSummary> JOBS = {
    job(11, 2, "2025-06-10", DONE, "Кронирование", 1500),
    job(10, 1, "2025-05-20", DONE, "Кронирование", 2000),
    job(9, 2, "2025-05-15", DONE, "Кронирование", 2000),
    job(8, 4, "2025-05-10", DONE, "Стрижка туй", 3000),
    job(7, 3, "2025-05-05", "Запланировано", "Консультация", 3000),
    job(3, 3, "2025-05-02", "Перенесено", "Обследование дерева", 0),
    job(6, 1, "2025-04-01", DONE, "Кронирование", 1000),
    job(5, 3, "", DONE, "", 500),
};
const std::vector<ClientRecord> CLIENTS = {
    client(1, "Анна Петрова", "", "Луга", "2025-09-01"),
    client(2, "Борис Иванов", "+7 900 2", "", "не дата"),
    client(3, "Вера Смирнова", "+7 900 3", "Луга", ""),
};
}  // namespace

class TestReportFigures : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;

    long long add_job(long long client, const QString& date, const QString& status,
                      const QString& work, long long paid) {
        return store->add_job({{"client_id", client},
                               {"job_date", date},
                               {"status", status},
                               {"work_type", work},
                               {"paid", paid}});
    }

    ReportFigures index_figures(int piece, const QString& start, const QString& end,
                                bool hide_zero) {
        ReportIndex index;
        int pieces = 1;
        while (!index.read_piece(*store, piece)) ++pieces;
        // Twenty-odd jobs and four clients in pieces of two: many pieces, each after the last.
        if (piece == 2 && pieces < 10) qFatal("the jobs were read in %d pieces", pieces);
        return index.figures(start, end, hide_zero);
    }

private Q_SLOTS:
    void initTestCase() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>();
        sql_exec(store->conn, "DELETE FROM clients");  // the demo clients
        const long long anna =
            store->add_client({{"name", "Анна"}, {"next_contact", "2025-09-01"}});
        const long long boris = store->add_client({{"name", "Борис"}, {"town", "Луга"}});
        const long long archived = store->add_client({{"name", "Архив"}});
        store->add_client({{"name", "Вера"}});  // no jobs
        // Anna's first jobs, a year before: fourteen month labels before May 2025.
        for (int month = 1; month <= 12; ++month)
            add_job(anna, QDate(2024, month, 15).toString(Qt::ISODate), "Запланировано",
                    "Обследование", 10);
        add_job(anna, "2025-04-30", DONE, "Кронирование", 1000);  // the day before May
        add_job(anna, "2025-05-01", DONE, "Кронирование", 2000);  // its first day
        add_job(anna, "", DONE, "", 500);                         // no date: never in a period
        const long long fraction = add_job(boris, "2025-05-31", "Запланировано", "Стрижка", 1500);
        sql_exec(store->conn, "UPDATE jobs SET paid = 1500.7 WHERE id = ?", {fraction});
        add_job(boris, "2025-05-31", "Отменено", "Кронирование", 300);  // cancelled still paid
        add_job(anna, "2025-05-31", "Запланировано", "Стрижка", 800);   // a tie broken by id
        add_job(boris, "2025-06-01", DONE, "Стрижка", 700);             // the day after May
        add_job(archived, "2025-05-10", DONE, "Спил", 4000);
        add_job(archived, "2025-05-11", DONE, "Спил", 0);
        store->archive_client(archived);
        // A job whose client is gone (older data without foreign keys) counts nowhere.
        sql_exec(store->conn, "PRAGMA foreign_keys = OFF");
        sql_exec(store->conn,
                 "INSERT INTO jobs (client_id, job_date, status, work_type, paid)"
                 " VALUES (999, '2025-05-15', 'Выполнено', 'Спил', 9999)");
        sql_exec(store->conn, "PRAGMA foreign_keys = ON");
    }
    void cleanupTestCase() {
        store.reset();
        root.reset();
    }

    // The store sums by SQL over the indexes; the figures equal the ones worked out from every
    // job and client.
    void sums_by_sql_equal_the_worked_out_ones_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<long long>("income");
        QTest::addColumn<long long>("completed");
        QTest::addColumn<long long>("new_clients");
        QTest::addColumn<QStringList>("repeat");
        QTest::addColumn<QStringList>("work_types");
        // May: Anna's first job was in 2024; Boris and the archived client begin in May. Anna
        // has three completed jobs, one in May; Boris's completed job is in June.
        QTest::newRow("month, edges included")
            << "2025-05-01"
            << "2025-05-31" << 8600LL << 3LL << 2LL << QStringList{"Анна"}
            << QStringList{"Спил", "Стрижка", "Кронирование"};
        QTest::newRow("one day") << "2025-05-31"
                                 << "2025-05-31" << 2600LL << 0LL << 1LL << QStringList{}
                                 << QStringList{"Стрижка", "Кронирование"};
        QTest::newRow("a year of first jobs")
            << "2024-01-01"
            << "2024-12-31" << 120LL << 0LL << 1LL << QStringList{} << QStringList{"Обследование"};
        QTest::newRow("all time") << "2000-01-01"
                                  << "2099-12-31" << 10420LL << 5LL << 3LL << QStringList{"Анна"}
                                  << QStringList{"Спил", "Кронирование", "Стрижка", "Обследование"};
        // The first date after the period is a client's first.
        QTest::newRow("up to the day before a first job")
            << "2025-05-01"
            << "2025-05-09" << 2000LL << 1LL << 0LL << QStringList{"Анна"}
            << QStringList{"Кронирование"};
        QTest::newRow("nothing") << "2030-01-01"
                                 << "2030-12-31" << 0LL << 0LL << 0LL << QStringList{}
                                 << QStringList{};
    }
    void sums_by_sql_equal_the_worked_out_ones() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        const ReportSums sql = store->report_sums(start, end, REPORT_MONTHS_SHOWN);
        const ReportSums worked =
            report_sums(read_job_summaries(*store), store->client_records(false), start, end);
        QCOMPARE(sql.income, worked.income);
        QCOMPARE(sql.completed, worked.completed);
        QCOMPARE(sql.new_clients, worked.new_clients);
        QCOMPARE(sql.work_types, worked.work_types);
        QCOMPARE(sql.repeat_clients, worked.repeat_clients);
        QCOMPARE(sql.months, worked.months);
        QCOMPARE(sql.months_total, worked.months_total);
        QCOMPARE(sql, worked);

        QTEST(sql.income, "income");
        QTEST(sql.completed, "completed");
        QTEST(sql.new_clients, "new_clients");
        QStringList repeat;
        for (const auto& r : sql.repeat_clients) repeat << r.client.name;
        QTEST(repeat, "repeat");
        // The bars: largest sum first, a tie in the order a newest-first reading meets them.
        QTEST(titles(report_figures(*store, start, end, false).work_types), "work_types");
        // Every job's month but the gone client's, cut to whole roubles; the latest twelve.
        QCOMPARE(sql.months_total, 10920LL);
        QCOMPARE(sql.months.size(), std::size_t(12));
        QCOMPARE(sql.months.front(), (std::pair<QString, long long>{"2024-04", 10}));
        QCOMPARE(sql.months.back(), (std::pair<QString, long long>{"2025-06", 700}));

        // The same figures from the jobs held in memory, read in small pieces and in one.
        for (const int piece : {2, 1000})
            for (const bool hide_zero : {false, true})
                QCOMPARE(index_figures(piece, start, end, hide_zero),
                         report_figures(*store, start, end, hide_zero, false));
    }
    void anna_as_a_repeat_client() {
        const ReportSums sql = store->report_sums("2025-05-01", "2025-05-31", REPORT_MONTHS_SHOWN);
        QCOMPARE(sql.repeat_clients.size(), std::size_t(1));
        QCOMPARE(sql.repeat_clients.front().completed, 3);
        QCOMPARE(sql.repeat_clients.front().paid, 3500);
        QCOMPARE(sql.repeat_clients.front().latest, QString("2025-05-01"));
        QCOMPARE(report_figures(*store, "2025-05-01", "2025-05-31", true).average, 2866);
    }

    void figures_of_a_period() {
        const ReportFigures f = report_figures(JOBS, CLIENTS, "2025-05-01", "2025-05-31", true);
        // 7 000 ₽ on three completed jobs and 3 000 ₽ on a planned one.
        QCOMPARE(f.income, 10000);
        QCOMPARE(f.completed, 3);
        QCOMPARE(f.average, 3333);
        // Client 1 began in April; 2, 3 (its undated job aside) and archived 4 began in May.
        QCOMPARE(f.new_clients, 3);
        // 1: two completed, one in May; 2: two completed, only the older in May; 3: one
        // completed and a planned job; 4: archived.
        QCOMPARE(f.repeat_clients, 2);
        QCOMPARE(f.repeat_list.size(), std::size_t(2));
        QCOMPARE(f.repeat_list.at(0),
                 (RepeatClientItem{1,
                                   "Анна Петрова\nТелефон не указан · Луга\n2 работы · 3 000 "
                                   "₽\n"
                                   "Последняя работа: 20.05.2025 · Следующее обращение: "
                                   "01.09.2025"}));
        QCOMPARE(f.repeat_list.at(1),
                 (RepeatClientItem{
                     2,
                     "Борис Иванов\n+7 900 2 · населенный пункт не указан\n"
                     "2 работы · 3 500 ₽\nПоследняя работа: 10.06.2025"}));

        // Equal sums keep the order first met; the unpaid work type is hidden.
        QCOMPARE(titles(f.work_types),
                 QStringList({"Кронирование", "Стрижка туй", "Консультация"}));
        QCOMPARE(texts(f.work_types),
                 QStringList({"4 000 ₽ · 40%", "3 000 ₽ · 30%", "3 000 ₽ · 30%"}));
        QCOMPARE(f.work_types.at(1).progress_maximum, 4000);
        QCOMPARE(f.work_types.at(1).progress_value, 3000);

        // Every job of all time, the undated one under the empty label.
        QCOMPARE(titles(f.months), QStringList({"", "2025-04", "2025-05", "2025-06"}));
        QCOMPARE(texts(f.months), QStringList({"500 ₽ · 3%", "1 000 ₽ · 7%",
                                               "10 000 ₽ · 76%", "1 500 ₽ · 11%"}));
        QCOMPARE(f.months.at(0).progress_maximum, 10000);

        const ReportFigures shown =
            report_figures(JOBS, CLIENTS, "2025-05-01", "2025-05-31", false);
        QCOMPARE(titles(shown.work_types), QStringList({"Кронирование", "Стрижка туй",
                                                        "Консультация", "Обследование дерева"}));
        QCOMPARE(shown.work_types.back().value_text, QString("0 ₽ · 0%"));
        QCOMPARE(shown.work_types.back().progress_value, 0);
    }

    void empty_period_and_no_jobs() {
        const ReportFigures quiet =
            report_figures(JOBS, CLIENTS, "2030-01-01", "2030-12-31", false);
        QCOMPARE(quiet.income, 0);
        QCOMPARE(quiet.completed, 0);
        QCOMPARE(quiet.average, 0);
        QCOMPARE(quiet.new_clients, 0);
        QVERIFY(quiet.work_types.empty());
        QCOMPARE(quiet.repeat_list, (std::vector<RepeatClientItem>{{0, REPORT_NO_DATA}}));
        QCOMPARE(quiet.months.size(), std::size_t(4));  // the months ignore the period

        const ReportFigures none = report_figures({}, CLIENTS, "2025-01-01", "2025-12-31", true);
        QVERIFY(none.months.empty());
        QCOMPARE(none.repeat_clients, 0);
    }

    void months_keep_the_latest_twelve() {
        std::vector<JobSummary> jobs;
        QDate month(2024, 1, 1);
        for (int i = 0; i < 14; ++i, month = month.addMonths(1))
            jobs.push_back(
                job(100 - i, 1, month.toString("yyyy-MM-15"), DONE, "Кронирование", 100 + i));
        const ReportFigures f = report_figures(jobs, CLIENTS, "2024-01-01", "2025-12-31", true);
        QCOMPARE(f.months.size(), std::size_t(12));
        QCOMPARE(f.months.front().title, QString("2024-03"));
        QCOMPARE(f.months.back().title, QString("2025-02"));
        // The dropped months still count in the total (1 491 ₽): the shares add up to 81%.
        long long shares = 0;
        for (const ReportBar& bar : f.months) shares += bar.share;
        QCOMPARE(shares, 81);
        QCOMPARE(f.months.back().value_text, QString("113 ₽ · 7%"));
        QCOMPARE(f.months.front().progress_maximum, 113);
    }

    void bar_numbers_data() {
        QTest::addColumn<long long>("value");
        QTest::addColumn<long long>("total");
        QTest::addColumn<long long>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("progress_maximum");
        QTest::addColumn<int>("progress_value");
        QTest::newRow("plain") << 3000LL << 10000LL << 4000LL << "3 000 ₽ · 30%" << 4000 << 3000;
        QTest::newRow("zero total and maximum")
            << 1500LL << 0LL << 0LL << "1 500 ₽ · 0%" << 1 << 1;
        QTest::newRow("negative value")
            << -500LL << 1000LL << 2000LL << "-500 ₽ · -50%" << 2000 << 0;
        QTest::newRow("beyond an int, scaled")
            << 2500000000LL << 5000000000LL << 5000000000LL << "2 500 000 000 ₽ · 50%" << INT_MAX
            << 1073741824;
    }
    void bar_numbers() {
        QFETCH(long long, value);
        QFETCH(long long, total);
        QFETCH(long long, maximum);
        QFETCH(QString, text);
        QFETCH(int, progress_maximum);
        QFETCH(int, progress_value);
        const ReportBar bar = report_bar("Кронирование", value, total, maximum);
        QCOMPARE(bar.title, QString("Кронирование"));
        QCOMPARE(bar.value, value);
        QCOMPARE(bar.value_text, text);
        QCOMPARE(bar.progress_maximum, progress_maximum);
        QCOMPARE(bar.progress_value, progress_value);
    }

    void period_presets_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        const QDate wednesday(2025, 6, 4);
        QTest::newRow("today") << REPORT_TODAY << wednesday << wednesday;
        QTest::newRow("week from Monday") << REPORT_WEEK << wednesday << QDate(2025, 6, 2);
        QTest::newRow("week on a Sunday") << REPORT_WEEK << QDate(2025, 6, 8) << QDate(2025, 6, 2);
        QTest::newRow("month") << REPORT_MONTH << wednesday << QDate(2025, 6, 1);
        QTest::newRow("year") << REPORT_YEAR << wednesday << QDate(2025, 1, 1);
        QTest::newRow("custom") << REPORT_CUSTOM << wednesday << QDate();
    }
    void period_presets() {
        QFETCH(QString, preset);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        const std::optional<ReportPeriod> period = report_period_for(preset, today);
        QCOMPARE(period.has_value(), start.isValid());
        if (period) QCOMPARE(*period, (ReportPeriod{start, today}));
    }

    // Last: it adds clients. Repeat clients in the store's order: names by their bytes (no
    // name first, Latin before Cyrillic), then id.
    void index_orders_repeat_clients_as_the_store() {
        for (const QString& name : {QString("Юрий"), QString("Zed"), QString(), QString("Zed")}) {
            const long long id = store->add_client({{"name", name}});
            for (const char* date : {"2031-01-02", "2031-01-03"})
                add_job(id, date, DONE, "Спил", 100);
        }
        const ReportFigures sql = report_figures(*store, "2031-01-01", "2031-01-31", true, false);
        QStringList names;
        for (const RepeatClientItem& item : sql.repeat_list) names << item.text.section('\n', 0, 0);
        QCOMPARE(names, QStringList({"", "Zed", "Zed", "Юрий"}));
        QVERIFY(sql.repeat_list.at(1).client_id < sql.repeat_list.at(2).client_id);
        QCOMPARE(index_figures(3, "2031-01-01", "2031-01-31", true), sql);
    }
};

QTEST_GUILESS_MAIN(TestReportFigures)
#include "test_report_figures.moc"
