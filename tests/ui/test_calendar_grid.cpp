// The calendar's month grid without widgets: six weeks from Monday, the days' jobs and calls,
// month navigation within its range, and the day dialog's texts.
#include <QtTest>

#include "ui/logic/calendar_grid.h"

namespace {
// A job of client 1 whose date is given as text, so malformed dates can be tried too.
DayJob job(long long id, const QString& date, const QString& name = "Анна",
           const QString& work = "Кронирование") {
    DayJob j;
    j.id = id;
    j.client_id = 1;
    j.job_date = date;
    j.client_name = name;
    j.work_type = work;
    return j;
}
CallReminder call(long long job_id, const QString& date, const QString& title = "Стрижка туй") {
    CallReminder r;
    r.job_id = job_id;
    r.client_id = 1;
    r.client_name = "Анна";
    r.title = title;
    r.date = date;
    return r;
}
}  // namespace

class TestCalendarGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives any day of a month, the grid's expected first cell, the month's length and
    // the index of its 1st. June 2025 starts on a Sunday, so the grid opens on Monday 26 May and
    // the 1st is cell 6; 1 January 2000 is a Saturday, giving 27 December 1999 and cell 5.
    void grid_covers_six_weeks_from_monday_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("first_cell");
        QTest::addColumn<int>("days_in_month");
        QTest::addColumn<int>("first_in_month");
        // September 2025 and February 2021 begin on a Monday; February 2021 has 28 days.
        QTest::newRow("month on a Monday") << QDate(2025, 9, 17) << QDate(2025, 9, 1) << 30 << 0;
        QTest::newRow("non-leap February on a Monday")
            << QDate(2021, 2, 1) << QDate(2021, 2, 1) << 28 << 0;
        QTest::newRow("month on a Sunday") << QDate(2025, 6, 30) << QDate(2025, 5, 26) << 30 << 6;
        QTest::newRow("first month of the range")
            << QDate(2000, 1, 1) << QDate(1999, 12, 27) << 31 << 5;
    }
    void grid_covers_six_weeks_from_monday() {
        QFETCH(QDate, month);
        QFETCH(QDate, first_cell);
        QFETCH(int, days_in_month);
        QFETCH(int, first_in_month);
        // No jobs or calls: only the dates and in-month flags are checked here.
        const QVector<CalendarDay> days = calendar_days(month, {}, {});
        QCOMPARE(days.size(), 42);
        QCOMPARE(days.first().date, first_cell);
        QCOMPARE(days.first().date.dayOfWeek(), 1);
        for (int i = 1; i < days.size(); ++i) QCOMPARE(days[i].date, days[i - 1].date.addDays(1));
        int in_month = 0;
        for (int i = 0; i < days.size(); ++i) {
            QCOMPARE(days[i].in_month, days[i].date.month() == month.month());
            QCOMPARE(days[i].iso, days[i].date.toString(Qt::ISODate));
            in_month += days[i].in_month;
        }
        QCOMPARE(in_month, days_in_month);
        QCOMPARE(days[first_in_month].date.day(), 1);
        QVERIFY(days[first_in_month].in_month);
        // With 42 cells, a 31-day month at the largest offset of 6 fills only 37, so the last cell
        // always lies outside the month.
        QVERIFY(!days.last().in_month);
    }

    // Only an exact ISO text match places an event. "2025-09-3", the trailing blank of "2025-09-03
    // " and the empty date land nowhere, and 1 December lies past the grid's last cell, 12
    // October; the five left are jobs 9, 7 and 5 and calls 11 and 13.
    void events_go_to_the_day_of_their_exact_date() {
        // The jobs come date descending, id descending; calls in their list order.
        const QVector<DayJob> jobs = {job(9, "2025-10-02"), job(7, "2025-09-03"),
                                      job(5, "2025-09-03"), job(4, "2025-09-3"),
                                      job(3, ""),           job(2, "2025-12-01")};
        const QVector<CallReminder> calls = {call(11, "2025-09-03"), call(12, "2025-09-03 "),
                                             call(13, "2025-10-02", "")};
        const QVector<CalendarDay> days = calendar_days(QDate(2025, 9, 1), jobs, calls);
        const CalendarDay& third = days[2];
        QCOMPARE(third.iso, QStringLiteral("2025-09-03"));
        QCOMPARE(third.count(), 3);
        QCOMPARE(third.jobs.size(), 2);
        // Within a day the jobs keep the order they came in.
        QCOMPARE(third.jobs[0].id, 7LL);
        QCOMPARE(third.jobs[1].id, 5LL);
        QCOMPARE(third.calls.size(), 1);
        QCOMPARE(third.calls[0].job_id, 11LL);
        // A day of the next month shown in the grid has its events as well.
        const CalendarDay& october = days[31];
        // Cell 31 is 2 October: September's 30 days fill cells 0 to 29 of a grid that starts on
        // the 1st.
        QCOMPARE(october.iso, QStringLiteral("2025-10-02"));
        QVERIFY(!october.in_month);
        // Job 9 and call 13, whose empty title still counts.
        QCOMPARE(october.count(), 2);
        int total = 0;
        for (const CalendarDay& d : days) total += d.count();
        QCOMPARE(total, 5);
    }

    // shifted_month lands on the 1st of the target month, so 31 January plus one gives 1 February
    // rather than spilling into March. It stops at January 2000 and December 2100.
    void month_shift_stays_in_range_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("31 January forward") << QDate(2025, 1, 31) << 1 << QDate(2025, 2, 1);
        QTest::newRow("back over a year") << QDate(2025, 1, 15) << -1 << QDate(2024, 12, 1);
        QTest::newRow("before January 2000") << QDate(2000, 1, 1) << -1 << QDate(2000, 1, 1);
        QTest::newRow("after December 2100") << QDate(2100, 12, 31) << 1 << QDate(2100, 12, 1);
    }
    void month_shift_stays_in_range() {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(QDate, expected);
        QCOMPARE(shifted_month(from, months), expected);
    }

    void day_dialog_texts() {
        QCOMPARE(day_count_text(0), QStringLiteral("На этот день работ и созвонов нет."));
        QCOMPARE(day_count_text(3), QStringLiteral("Дел: 3"));
        QCOMPARE(day_job_button_text(job(1, "", "Анна", "Кронирование")),
                 QStringLiteral("Работа\nАнна — Кронирование"));
        QCOMPARE(day_call_button_text(call(1, "", "Стрижка туй")),
                 QStringLiteral("Созвон\nАнна — Стрижка туй"));
        // An empty title leaves out the dash and the work.
        QCOMPARE(day_call_button_text(call(1, "", "")), QStringLiteral("Созвон\nАнна"));
    }
};

// No widget is made, so a core application suffices.
QTEST_GUILESS_MAIN(TestCalendarGrid)
#include "test_calendar_grid.moc"
