#pragma once
// What the Today page shows, worked out from the job and client rows and a date, apart from
// any widget.
#include <QDate>
#include <QString>

#include "storage/row.h"

// The overdue-call list shows at most this many clients; the figure counts them all.
inline constexpr int TODAY_CALLS_LIMIT = 12;

struct TodayOverview {
    int jobs_today = 0;       // "Работы сегодня": every status
    int overdue_clients = 0;  // "Пора звонить"
    int overdue_jobs = 0;     // "Просрочено"
    long long month_net = 0;  // "Чистый доход за месяц", whole roubles
    Rows week_jobs;           // today .. today + 7, not cancelled, by date
    Rows calls;               // the first TODAY_CALLS_LIMIT overdue clients, by date;
                              // each carries "call_reason"
    Rows month_jobs;          // today .. today + 30, not cancelled, by date
};

// jobs: every job as the store lists them (date descending, then id descending), with the
// client's name; clients: the active clients in name order.
TodayOverview today_overview(const Rows& jobs, const Rows& clients, const QDate& today);

// Amount received minus expenses of a job, whole roubles, a missing value counting 0.
long long job_net(const Row& job);

