/*
 * Works out the Today page's figures from job and client rows, with dates held as ISO text and
 * compared as strings. One pass over the jobs counts today's and overdue jobs, sums this month's
 * net, and notes each client's first-seen work type. The clients whose next contact has passed are
 * then sorted by that date, and at most TODAY_CALLS_LIMIT of them get a call reason taken from
 * that work type. Last come two inclusive date windows of jobs that are not cancelled.
 */
#include "ui/logic/today_overview.h"

#include <QHash>
#include <algorithm>

#include "app/values.h"
#include "storage/store_util.h"

namespace {
// Matched exactly against a job's status text.
const QString CANCELLED = QStringLiteral("Отменено");
const QString DONE = QStringLiteral("Выполнено");

QString job_date(const Row& job) {
    return job.text(QStringLiteral("job_date"));
}

// Keeps the store's order for one date: the later-added job first.
Rows by_date(Rows jobs) {
    // stable_sort keeps the incoming order among jobs on the same date.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Row& a, const Row& b) { return job_date(a) < job_date(b); });
    return jobs;
}

// Jobs from today up to `last` (both included), cancelled ones left out.
Rows jobs_between(const Rows& jobs, const QString& today, const QString& last) {
    Rows kept;
    for (const Row& job : jobs) {
        const QString date = job_date(job);
        // Both ends are inclusive; an empty or past date falls below today and is left out.
        if (date >= today && date <= last && job.text(QStringLiteral("status")) != CANCELLED)
            kept.append(job);
    }
    return by_date(kept);
}
}  // namespace

long long job_net(const Row& job) {
    return whole_number(job.value(QStringLiteral("paid"))) -
           whole_number(job.value(QStringLiteral("expenses")));
}

TodayOverview today_overview(const Rows& jobs, const Rows& clients, const QDate& today_date) {
    // ISO dates compare as text; an empty job date is therefore earlier than any day.
    const QString today = iso_from_qdate(today_date);
    // The first seven characters, the year and month, so startsWith picks this month's jobs.
    const QString month = today.left(7);
    // addDays rolls over months and years; with the inclusive bound the week spans eight days
    // counting today.
    const QString week_end = iso_from_qdate(today_date.addDays(7));
    const QString month_end = iso_from_qdate(today_date.addDays(30));

    TodayOverview result;
    // The first job of a client in the store's order is its latest one.
    QHash<long long, QString> latest_work;
    for (const Row& job : jobs) {
        const QString date = job_date(job);
        const QString status = job.text(QStringLiteral("status"));
        if (date == today) ++result.jobs_today;
        if (date < today && status != CANCELLED && status != DONE) ++result.overdue_jobs;
        // An empty date never starts with the non-empty month prefix, so it adds nothing.
        if (date.startsWith(month)) result.month_net += job_net(job);
        const long long client = job.integer(QStringLiteral("client_id"));
        // Only the first job per client is kept.
        if (!latest_work.contains(client))
            latest_work.insert(client, job.text(QStringLiteral("work_type")));
    }

    Rows overdue;
    for (const Row& client : clients) {
        // Archived clients are never due a call.
        if (!client.text(QStringLiteral("archived_at")).isEmpty()) continue;
        const QString next = client.text(QStringLiteral("next_contact"));
        // An empty next_contact never counts as overdue.
        if (!next.isEmpty() && next < today) overdue.append(client);
    }
    // Earliest overdue first; stable_sort keeps the incoming order of clients due on the same
    // date.
    std::stable_sort(overdue.begin(), overdue.end(), [](const Row& a, const Row& b) {
        return a.text(QStringLiteral("next_contact")) < b.text(QStringLiteral("next_contact"));
    });
    // Counted before the list is cut to TODAY_CALLS_LIMIT.
    result.overdue_clients = int(overdue.size());
    for (int i = 0; i < overdue.size() && i < TODAY_CALLS_LIMIT; ++i) {
        // Copied, so set changes only the result's row.
        Row client = overdue[i];
        const auto work = latest_work.constFind(client.integer(QStringLiteral("id")));
        client.set(QStringLiteral("call_reason"),
                   QStringLiteral("Причина звонка: ") +
                       (work == latest_work.constEnd() ? QStringLiteral("работ еще нет") : *work));
        result.calls.append(client);
    }

    result.week_jobs = jobs_between(jobs, today, week_end);
    result.month_jobs = jobs_between(jobs, today, month_end);
    return result;
}
