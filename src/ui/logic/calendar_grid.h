#pragma once
// The month grid of the calendar page apart from widgets: six weeks from the Monday on or
// before the first of the month, each day with the jobs and call reminders dated on it.
#include <QDate>
#include <QString>
#include <QVector>

#include "storage/storage.h"

inline constexpr int CALENDAR_CELLS = 42;

struct CalendarDay {
    QDate date;
    QString iso;
    bool in_month = false;  // false for the neighbouring months' days
    QVector<DayJob> jobs;
    QVector<CallReminder> calls;
    int count() const { return int(jobs.size() + calls.size()); }
};

// The first cell of the grid for the month holding `month`.
QDate calendar_grid_start(const QDate& month);
// The 42 days of the month holding `month`; jobs and calls go to the day whose ISO text equals
// their stored date exactly, keeping the order they come in.
QVector<CalendarDay> calendar_days(const QDate& month, const QVector<DayJob>& jobs,
                                   const QVector<CallReminder>& calls);
// The first day of the month `months` away from `from`, kept within January 2000 to
// December 2100.
QDate shifted_month(const QDate& from, int months);

// The day dialog's texts.
QString day_count_text(int count);
QString day_job_button_text(const DayJob& job);
QString day_call_button_text(const CallReminder& call);
