/*
 * Builds the calendar page's month grid and the day dialog's texts. calendar_grid_start finds the
 * Monday that opens the grid, and calendar_days lays out 42 consecutive days from it. Each job and
 * call reminder is placed on the cell whose ISO text equals its stored date. shifted_month steps
 * between months, clamped to fixed first and last months.
 */
#include "ui/logic/calendar_grid.h"

#include <QHash>

#include "app/values.h"

namespace {
// Lower bound for shifted_month; the grid itself accepts any month.
const QDate FIRST_MONTH(2000, 1, 1);
const QDate LAST_MONTH(2100, 12, 1);
}  // namespace

QDate calendar_grid_start(const QDate& month) {
    const QDate first(month.year(), month.month(), 1);
    // dayOfWeek runs 1 (Monday) to 7 (Sunday), so this steps back to Monday. For example, a month
    // starting on a Wednesday (3) goes back 2 days, and one starting on a Monday stays put.
    return first.addDays(-(first.dayOfWeek() - 1));
}

QVector<CalendarDay> calendar_days(const QDate& month, const QVector<DayJob>& jobs,
                                   const QVector<CallReminder>& calls) {
    const QDate start = calendar_grid_start(month);
    QVector<CalendarDay> days(CALENDAR_CELLS);
    // Maps each cell's ISO text to its index, so every job or call is placed by one lookup.
    // Entries dated outside the 42 days, or stored in any other text form, find no cell and are
    // dropped.
    QHash<QString, int> by_iso;
    for (int i = 0; i < CALENDAR_CELLS; ++i) {
        CalendarDay& day = days[i];
        day.date = start.addDays(i);
        day.iso = iso_from_qdate(day.date);
        // Comparing the month number alone is enough: 42 days cannot reach the same month of
        // another year.
        day.in_month = day.date.month() == month.month();
        by_iso.insert(day.iso, i);
    }
    for (const DayJob& job : jobs) {
        const auto it = by_iso.constFind(job.job_date);
        if (it != by_iso.constEnd()) days[*it].jobs.append(job);
    }
    for (const CallReminder& call : calls) {
        const auto it = by_iso.constFind(call.date);
        if (it != by_iso.constEnd()) days[*it].calls.append(call);
    }
    return days;
}

QDate shifted_month(const QDate& from, int months) {
    const QDate first = QDate(from.year(), from.month(), 1).addMonths(months);
    // Starting from the 1st avoids day overflow in addMonths. For example, from 15 January 2000
    // with -1, the result is 1 December 1999, which is before FIRST_MONTH, so 1 January 2000 is
    // returned. An invalid result is treated the same way.
    if (!first.isValid() || first < FIRST_MONTH) return FIRST_MONTH;
    if (first > LAST_MONTH) return LAST_MONTH;
    return first;
}

QString day_count_text(int count) {
    // Zero or a negative count gives the "nothing on this day" sentence instead of a number.
    return count > 0 ? QStringLiteral("Дел: ") + QString::number(count)
                     : QStringLiteral("На этот день работ и созвонов нет.");
}

QString day_job_button_text(const DayJob& job) {
    return QStringLiteral("Работа\n") + job.client_name + QStringLiteral(" — ") + job.work_type;
}

QString day_call_button_text(const CallReminder& call) {
    QString text = QStringLiteral("Созвон\n") + call.client_name;
    // The dash and title are added only when a title exists, so an untitled call shows just the
    // client name.
    if (!call.title.isEmpty()) text += QStringLiteral(" — ") + call.title;
    return text;
}
