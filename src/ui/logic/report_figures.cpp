#include "ui/logic/report_figures.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/values.h"
#include "documents/core/document_rows.h"
#include "storage/storage.h"

namespace {

const QString DONE = QStringLiteral("Выполнено");

struct Period {
    const QString& start;
    const QString& end;
    bool holds(const QString& date) const {
        return !date.isEmpty() && date >= start && date <= end;
    }
};

// Sums in the order their keys were first met.
struct OrderedSums {
    std::vector<std::pair<QString, long long>> sums;
    QHash<QString, std::size_t> at;
    void add(const QString& key, long long value) {
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, sums.size());
            sums.emplace_back(key, 0);
        }
        sums[*it].second += value;
    }
};

std::vector<ReportBar> work_type_bars(const std::vector<JobSummary>& jobs, const Period& period,
                                      bool hide_zero) {
    OrderedSums by_type;
    for (const JobSummary& job : jobs)
        if (period.holds(job.job_date)) by_type.add(job.work_type, job.paid);
    std::vector<std::pair<QString, long long>>& sums = by_type.sums;
    std::stable_sort(sums.begin(), sums.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (hide_zero) std::erase_if(sums, [](const auto& s) { return s.second <= 0; });
    long long maximum = 1, total = 0;
    if (!sums.empty()) maximum = std::max<long long>(1, sums.front().second);
    for (const auto& s : sums) total += s.second;
    std::vector<ReportBar> bars;
    for (const auto& [title, sum] : sums) bars.push_back(report_bar(title, sum, total, maximum));
    return bars;
}

std::vector<ReportBar> month_bars(const std::vector<JobSummary>& jobs) {
    QMap<QString, long long> by_month;  // ascending labels
    long long total = 0;
    for (const JobSummary& job : jobs) {
        by_month[job.job_date.left(7)] += job.paid;
        total += job.paid;
    }
    const auto first_kept =
        std::next(by_month.cbegin(), std::max<qsizetype>(0, by_month.size() - REPORT_MONTHS_SHOWN));
    long long maximum = 1;
    for (auto it = first_kept; it != by_month.cend(); ++it) maximum = std::max(maximum, *it);
    std::vector<ReportBar> bars;
    for (auto it = first_kept; it != by_month.cend(); ++it)
        bars.push_back(report_bar(it.key(), *it, total, maximum));
    return bars;
}

struct CompletedJobs {
    long long count = 0;
    long long paid = 0;
    bool in_period = false;
    QString latest;  // the first met, newest first
};

QString repeat_client_text(const ClientRecord& client, const CompletedJobs& done) {
    QString contact = client.phone.isEmpty() ? QStringLiteral("Телефон не указан") : client.phone;
    contact += QStringLiteral(" · ");
    contact += client.town.isEmpty() ? QStringLiteral("населенный пункт не указан") : client.town;
    QString last = QStringLiteral("Последняя работа: ") + display_date(done.latest);
    if (parse_iso(client.next_contact))
        last += QStringLiteral(" · Следующее обращение: ") + display_date(client.next_contact);
    return QStringList{client.name, contact,
                       QString::number(done.count) + QStringLiteral(" работ · ") + money(done.paid),
                       last}
        .join(QLatin1Char('\n'));
}

}  // namespace

std::optional<ReportPeriod> report_period_for(const QString& preset, const QDate& today) {
    if (preset == REPORT_TODAY) return ReportPeriod{today, today};
    if (preset == REPORT_WEEK) return ReportPeriod{today.addDays(1 - today.dayOfWeek()), today};
    if (preset == REPORT_MONTH) return ReportPeriod{QDate(today.year(), today.month(), 1), today};
    if (preset == REPORT_YEAR) return ReportPeriod{QDate(today.year(), 1, 1), today};
    return std::nullopt;
}

ReportBar report_bar(const QString& title, long long value, long long total, long long maximum) {
    ReportBar bar;
    bar.title = title;
    bar.value = value;
    bar.share = share_percent(value, total);
    bar.value_text =
        money(value) + QStringLiteral(" · ") + QString::number(bar.share) + QLatin1Char('%');
    const long long top = std::max<long long>(1, maximum);
    const long long shown = std::clamp<long long>(value, 0, top);
    if (top <= INT_MAX) {
        bar.progress_maximum = static_cast<int>(top);
        bar.progress_value = static_cast<int>(shown);
    } else {
        bar.progress_maximum = INT_MAX;
        bar.progress_value = static_cast<int>(std::llround(
            static_cast<double>(shown) / static_cast<double>(top) * static_cast<double>(INT_MAX)));
    }
    return bar;
}

ReportFigures report_figures(const std::vector<JobSummary>& jobs,
                             const std::vector<ClientRecord>& clients, const QString& start,
                             const QString& end, bool hide_zero) {
    const Period period{start, end};
    ReportFigures f;
    QHash<long long, QString> first_dated;  // a client's earliest job date; empty dates skipped
    QHash<long long, CompletedJobs> done;
    for (const JobSummary& job : jobs) {
        const bool in_period = period.holds(job.job_date);
        if (in_period) {
            f.income += job.paid;
            if (job.status == DONE) ++f.completed;
        }
        if (!job.job_date.isEmpty()) {
            QString& first = first_dated[job.client_id];
            if (first.isEmpty() || job.job_date < first) first = job.job_date;
        }
        if (job.status == DONE) {
            CompletedJobs& d = done[job.client_id];
            if (d.count == 0) d.latest = job.job_date;
            ++d.count;
            d.paid += job.paid;
            d.in_period = d.in_period || in_period;
        }
    }
    f.average = f.completed > 0 ? f.income / f.completed : 0;
    for (const QString& first : std::as_const(first_dated))
        if (period.holds(first)) ++f.new_clients;

    for (const ClientRecord& client : clients) {
        const auto it = done.constFind(client.id);
        if (it == done.constEnd() || it->count < 2 || !it->in_period) continue;
        f.repeat_list.push_back({client.id, repeat_client_text(client, *it)});
    }
    f.repeat_clients = static_cast<long long>(f.repeat_list.size());
    if (f.repeat_list.empty()) f.repeat_list.push_back({0, REPORT_NO_DATA});

    f.work_types = work_type_bars(jobs, period, hide_zero);
    f.months = month_bars(jobs);
    return f;
}

ReportFigures report_figures(const Storage& storage, const QString& start, const QString& end,
                             bool hide_zero) {
    return report_figures(read_job_summaries(storage), storage.client_records(false), start, end,
                          hide_zero);
}
