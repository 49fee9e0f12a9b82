#include "ui/logic/report_figures.h"

#include <QHash>
#include <QMap>
#include <QSet>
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

std::vector<ReportBar> work_type_bars(std::vector<std::pair<QString, long long>> sums,
                                      bool hide_zero) {
    // Equal sums keep the order in which their work types are met newest job first.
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

std::vector<ReportBar> month_bars(const ReportSums& sums) {
    long long maximum = 1;
    for (const auto& month : sums.months) maximum = std::max(maximum, month.second);
    std::vector<ReportBar> bars;
    for (const auto& [label, sum] : sums.months)
        bars.push_back(report_bar(label, sum, sums.months_total, maximum));
    return bars;
}

QString repeat_client_text(const ReportSums::RepeatClient& repeat) {
    const ClientRecord& client = repeat.client;
    QString contact = client.phone.isEmpty() ? QStringLiteral("Телефон не указан") : client.phone;
    contact += QStringLiteral(" · ");
    contact += client.town.isEmpty() ? QStringLiteral("населенный пункт не указан") : client.town;
    QString last = QStringLiteral("Последняя работа: ") + display_date(repeat.latest);
    if (parse_iso(client.next_contact))
        last += QStringLiteral(" · Следующее обращение: ") + display_date(client.next_contact);
    return QStringList{
        client.name, contact,
        QString::number(repeat.completed) + QStringLiteral(" работ · ") + money(repeat.paid), last}
        .join(QLatin1Char('\n'));
}

ReportFigures figures_of(const ReportSums& sums, bool hide_zero) {
    ReportFigures f;
    f.income = sums.income;
    f.completed = sums.completed;
    f.average = f.completed > 0 ? f.income / f.completed : 0;
    f.new_clients = sums.new_clients;
    for (const ReportSums::RepeatClient& repeat : sums.repeat_clients)
        f.repeat_list.push_back({repeat.client.id, repeat_client_text(repeat)});
    f.repeat_clients = static_cast<long long>(f.repeat_list.size());
    if (f.repeat_list.empty()) f.repeat_list.push_back({0, REPORT_NO_DATA});
    f.work_types = work_type_bars(sums.work_types, hide_zero);
    f.months = month_bars(sums);
    return f;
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

ReportSums report_sums(const std::vector<JobSummary>& jobs,
                       const std::vector<ClientRecord>& clients, const QString& start,
                       const QString& end) {
    const Period period{start, end};
    ReportSums s;
    QHash<long long, QString> first_dated;  // a client's earliest job date; empty dates skipped
    QHash<long long, ReportSums::RepeatClient> done;
    QSet<long long> done_in_period;
    std::vector<const JobSummary*> in_period;
    QMap<QString, long long> by_month;  // ascending labels
    for (const JobSummary& job : jobs) {
        if (period.holds(job.job_date)) {
            in_period.push_back(&job);
            s.income += job.paid;
            if (job.status == DONE) {
                ++s.completed;
                done_in_period.insert(job.client_id);
            }
        }
        if (!job.job_date.isEmpty()) {
            QString& first = first_dated[job.client_id];
            if (first.isEmpty() || job.job_date < first) first = job.job_date;
        }
        if (job.status == DONE) {
            ReportSums::RepeatClient& d = done[job.client_id];
            if (d.completed == 0 || job.job_date > d.latest) d.latest = job.job_date;
            ++d.completed;
            d.paid += job.paid;
        }
        by_month[job.job_date.left(7)] += job.paid;
        s.months_total += job.paid;
    }
    for (const QString& first : std::as_const(first_dated))
        if (period.holds(first)) ++s.new_clients;
    for (const ClientRecord& client : clients) {
        const auto it = done.constFind(client.id);
        if (it == done.constEnd() || it->completed < 2 || !done_in_period.contains(client.id))
            continue;
        ReportSums::RepeatClient repeat = *it;
        repeat.client = client;
        s.repeat_clients.push_back(std::move(repeat));
    }

    // The work types in the order a newest-first reading meets them.
    std::sort(in_period.begin(), in_period.end(), [](const JobSummary* a, const JobSummary* b) {
        return a->job_date != b->job_date ? a->job_date > b->job_date : a->id > b->id;
    });
    OrderedSums by_type;
    for (const JobSummary* job : in_period) by_type.add(job->work_type, job->paid);
    s.work_types = std::move(by_type.sums);

    const qsizetype kept_from = std::max<qsizetype>(0, by_month.size() - REPORT_MONTHS_SHOWN);
    for (auto it = std::next(by_month.cbegin(), kept_from); it != by_month.cend(); ++it)
        s.months.emplace_back(it.key(), *it);
    return s;
}

ReportFigures report_figures(const std::vector<JobSummary>& jobs,
                             const std::vector<ClientRecord>& clients, const QString& start,
                             const QString& end, bool hide_zero) {
    return figures_of(report_sums(jobs, clients, start, end), hide_zero);
}

ReportFigures report_figures(const Storage& storage, const QString& start, const QString& end,
                             bool hide_zero, bool with_months) {
    return figures_of(storage.report_sums(start, end, with_months ? REPORT_MONTHS_SHOWN : 0),
                      hide_zero);
}
