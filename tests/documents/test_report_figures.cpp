// The reports page's figures without widgets: the five cards, the work type and month bars,
// the repeat-client list, the bar's numbers and the period presets.
#include <QtTest>
#include <algorithm>
#include <climits>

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
// In the store's order, newest first. Client 4 is archived: not among the active clients.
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

private Q_SLOTS:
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
                                   "Анна Петрова\nТелефон не указан · Луга\n2 работ · 3 000 "
                                   "₽\n"
                                   "Последняя работа: 20.05.2025 · Следующее обращение: "
                                   "01.09.2025"}));
        QCOMPARE(f.repeat_list.at(1),
                 (RepeatClientItem{
                     2,
                     "Борис Иванов\n+7 900 2 · населенный пункт не указан\n"
                     "2 работ · 3 500 ₽\nПоследняя работа: 10.06.2025"}));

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
        std::reverse(jobs.begin(), jobs.end());  // newest first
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
};

QTEST_GUILESS_MAIN(TestReportFigures)
#include "test_report_figures.moc"
