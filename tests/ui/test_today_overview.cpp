// What the Today page counts and lists, worked out from rows and a date without any widget.
#include <QtTest>

#include "storage/row.h"
#include "ui/logic/today_overview.h"

namespace {
// The fixed date that every test here measures from, so the results never depend on the day the
// tests are run.
const QDate TODAY(2025, 5, 14);

// Gives the ISO date that lies offset days from TODAY. For example, day(-1) is "2025-05-13" and
// day(31) is "2025-06-14".
QString day(int offset) {
    return TODAY.addDays(offset).toString(Qt::ISODate);
}

// Builds a job row with the columns that today_overview reads. The client and the work type have
// defaults, so most cases only set the id, the date and the status.
Row job(long long id, const QString& date, const QString& status, long long client = 1,
        const QString& work = QStringLiteral("Кронирование")) {
    Row r;
    r.set("id", id);
    r.set("client_id", client);
    r.set("client_name", QStringLiteral("Анна"));
    r.set("job_date", date);
    r.set("status", status);
    r.set("work_type", work);
    return r;
}

// Builds a client row. An archived_at left at its default is an empty QString, and that marks a
// client who is not archived.
Row client(long long id, const QString& name, const QString& next_contact,
           const QString& archived_at = QString()) {
    Row r;
    r.set("id", id);
    r.set("name", name);
    r.set("next_contact", next_contact);
    r.set("archived_at", archived_at);
    return r;
}

// Returns the ids in row order, so a list is compared by its order as well as by its contents.
QList<long long> ids(const Rows& rows) {
    QList<long long> out;
    for (const Row& r : rows) out << r.integer("id");
    return out;
}
}  // namespace

class TestTodayOverview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The edges of the ranges: day 7 is still in the week and day 8 is not, while day 30 is in the
    // month and day 31 is not. A cancelled job of today counts for today but appears in neither
    // list, and a job with no date counts as overdue unless it is done.
    void where_one_job_counts_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("overdue");
        QTest::addColumn<bool>("in_week");
        QTest::addColumn<bool>("in_month");
        QTest::newRow("today") << day(0) << "Запланировано" << 1 << 0 << true << true;
        QTest::newRow("today cancelled") << day(0) << "Отменено" << 1 << 0 << false << false;
        QTest::newRow("7 days") << day(7) << "Подтверждено" << 0 << 0 << true << true;
        QTest::newRow("8 days") << day(8) << "Подтверждено" << 0 << 0 << false << true;
        QTest::newRow("30 days") << day(30) << "Запланировано" << 0 << 0 << false << true;
        QTest::newRow("31 days") << day(31) << "Запланировано" << 0 << 0 << false << false;
        QTest::newRow("yesterday moved") << day(-1) << "Перенесено" << 0 << 1 << false << false;
        QTest::newRow("yesterday done") << day(-1) << "Выполнено" << 0 << 0 << false << false;
        QTest::newRow("yesterday cancelled") << day(-1) << "Отменено" << 0 << 0 << false << false;
        QTest::newRow("no date") << ""
                                 << "Запланировано" << 0 << 1 << false << false;
        QTest::newRow("no date done") << ""
                                      << "Выполнено" << 0 << 0 << false << false;
    }

    // Passes one job and no clients, so every count and list can only be 0 or 1.
    void where_one_job_counts() {
        QFETCH(QString, date);
        QFETCH(QString, status);
        QFETCH(int, today);
        QFETCH(int, overdue);
        QFETCH(bool, in_week);
        QFETCH(bool, in_month);
        const TodayOverview o = today_overview({job(1, date, status)}, {}, TODAY);
        QCOMPARE(o.jobs_today, today);
        QCOMPARE(o.overdue_jobs, overdue);
        QCOMPARE(o.week_jobs.size(), in_week ? 1 : 0);
        QCOMPARE(o.month_jobs.size(), in_month ? 1 : 0);
    }

    void lists_run_by_date_keeping_the_store_order_of_one_day() {
        // As the store lists them: date descending, then id descending.
        const Rows jobs = {job(9, day(6), "Запланировано"), job(8, day(2), "Запланировано"),
                           job(7, day(2), "Подтверждено"), job(3, day(0), "Запланировано"),
                           job(2, day(-3), "Запланировано")};
        // Job 2 (three days ago) is in neither list. The lists run by ascending date, and jobs 8
        // and 7, which share one day, keep their input order.
        const TodayOverview o = today_overview(jobs, {}, TODAY);
        QCOMPARE(ids(o.week_jobs), QList<long long>({3, 8, 7, 9}));
        QCOMPARE(ids(o.month_jobs), QList<long long>({3, 8, 7, 9}));
    }

    // Every job dated in May counts, whatever its status, and an absent or null paid or expenses
    // counts as 0. The April job is left out, so the net is 3800 + 1000 - 300 = 4500.
    void month_income_counts_every_status_of_the_month() {
        Row cancelled = job(1, "2025-05-01", "Отменено");
        cancelled.set("paid", 5000);
        cancelled.set("expenses", 1200);
        Row unpaid_costs = job(2, "2025-05-31", "Выполнено");
        unpaid_costs.set("paid", 1000);  // no expenses column at all
        Row april = job(3, "2025-04-30", "Выполнено");
        april.set("paid", 9999);
        Row loss = job(4, "2025-05-20", "Запланировано");
        loss.set("paid", QVariant());
        loss.set("expenses", 300);
        const TodayOverview o = today_overview({loss, unpaid_costs, cancelled, april}, {}, TODAY);
        QCOMPARE(o.month_net, 5000 - 1200 + 1000 - 300);
        QCOMPARE(job_net(cancelled), 3800);
        QCOMPARE(job_net(loss), -300);
    }

    // Only the thirteen clients with a next_contact date before today count as overdue. The
    // clients of today, the one without a date and the archived one do not count.
    void overdue_clients_are_counted_all_and_listed_twelve() {
        Rows clients;
        // In name order, as the store gives them; dates run back from yesterday, two share one.
        for (int i = 0; i < 13; ++i)
            clients << client(100 + i, QStringLiteral("Клиент %1").arg(i, 2, 10, QLatin1Char('0')),
                              day(-1 - (i == 12 ? 5 : i)));
        clients << client(200, "Сегодняшний", day(0)) << client(201, "Без даты", "")
                << client(202, "Архивный", day(-30), "2025-05-01T10:00:00");
        const TodayOverview o = today_overview({}, clients, TODAY);
        QCOMPARE(o.overdue_clients, 13);
        QCOMPARE(o.calls.size(), TODAY_CALLS_LIMIT);
        // Earliest first; the two of one date keep their name order; the latest one is cut.
        QCOMPARE(ids(o.calls),
                 QList<long long>({111, 110, 109, 108, 107, 106, 105, 112, 104, 103, 102, 101}));
    }

    // The calls run from the earliest next_contact date: client 3 (day -3), then client 2, then
    // client 1. Client 3 has no jobs, so its reason says that there are no jobs yet.
    void call_reason_is_the_latest_job_of_the_client() {
        const Rows jobs = {job(5, day(20), "Запланировано", 1, "Стрижка туй"),
                           job(4, day(-10), "Выполнено", 1, "Кронирование"),
                           job(3, day(-10), "Выполнено", 2, "Удаление дерева")};
        const TodayOverview o = today_overview(
            jobs, {client(1, "А", day(-1)), client(2, "Б", day(-2)), client(3, "В", day(-3))},
            TODAY);
        QCOMPARE(o.calls.size(), 3);
        QCOMPARE(o.calls[0].text("call_reason"), QStringLiteral("Причина звонка: работ еще нет"));
        QCOMPARE(o.calls[1].text("call_reason"), QStringLiteral("Причина звонка: Удаление дерева"));
        // A planned job in the future is the latest one.
        QCOMPARE(o.calls[2].text("call_reason"), QStringLiteral("Причина звонка: Стрижка туй"));
    }
};

QTEST_MAIN(TestTodayOverview)
#include "test_today_overview.moc"
