/*
 * Computes the reports page's figures by two routes that must agree. report_sums gathers sums from
 * in-memory jobs and clients; figures_of turns those, or the store's own sums, into card values,
 * bars and repeat-client texts. ReportIndex reads all jobs and then the active clients in pieces,
 * replaces dates by their sorted rank, and sorts jobs by rank, so each later period is one
 * binary-searched stretch of jobs. Both routes share report_bar, work_type_bars,
 * repeat_client_text and finish_counts. Both order work types by sum, ties going to the type met
 * first when reading newest job first.
 */
#include "ui/logic/report_figures.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "app/values.h"
#include "documents/core/document_rows.h"
#include "storage/sqlite_reader.h"
#include "storage/storage.h"

namespace {

const QString DONE = QStringLiteral("Выполнено");

struct Period {
    // Holds references, so a Period must not outlive the strings it was built from. ISO text
    // compares in date order, which makes the plain string comparisons below correct.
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
    // The first sight of a key records its position, so sums keep first-met order while lookups
    // stay hashed.
    void add(const QString& key, long long value) {
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, sums.size());
            sums.emplace_back(key, 0);
        }
        add_money(sums[*it].second, value);
    }
};

std::vector<ReportBar> work_type_bars(std::vector<std::pair<QString, long long>> sums,
                                      bool hide_zero) {
    // Equal sums keep the order in which their work types are met newest job first.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Zero and negative sums are dropped after sorting, before the maximum and total are taken.
    // For example, sums 300, 100 and 0 with hide_zero leave 300 and 100, with total 400 and
    // maximum 300.
    if (hide_zero) std::erase_if(sums, [](const auto& s) { return s.second <= 0; });
    long long maximum = 1, total = 0;
    // The front is the largest sum after sorting. The maximum never falls below 1, also when every
    // sum is zero or negative.
    if (!sums.empty()) maximum = std::max<long long>(1, sums.front().second);
    for (const auto& s : sums) add_money(total, s.second);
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
    // The next-contact part appears only when parse_iso accepts the stored text.
    if (parse_iso(client.next_contact))
        last += QStringLiteral(" · Следующее обращение: ") + display_date(client.next_contact);
    return QStringList{
        client.name, contact,
        count_of(repeat.completed, QStringLiteral("работа"), QStringLiteral("работы"),
                 QStringLiteral("работ")) +
            QStringLiteral(" · ") + money(repeat.paid),
        last}
        .join(QLatin1Char('\n'));
}

// What follows from the income, the completed count and the repeat clients listed.
void finish_counts(ReportFigures& f) {
    // Integer division truncates. No completed jobs gives an average of 0 instead of dividing by
    // zero.
    f.average = f.completed > 0 ? f.income / f.completed : 0;
    f.repeat_clients = static_cast<long long>(f.repeat_list.size());
    // The placeholder is added after counting, so repeat_clients stays 0 when only it is listed.
    if (f.repeat_list.empty()) f.repeat_list.push_back({0, REPORT_NO_DATA});
}

// The positions 0..n-1 in the order `less` gives them.
template <typename Less>
std::vector<int> sorted_order(std::size_t n, Less less) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // std::sort is not stable, so `less` must break every tie itself. Dates are distinct, and the
    // candidate order falls back to the id.
    std::sort(order.begin(), order.end(), less);
    return order;
}

ReportFigures figures_of(const ReportSums& sums, bool hide_zero) {
    ReportFigures f;
    f.income = sums.income;
    f.completed = sums.completed;
    f.new_clients = sums.new_clients;
    for (const ReportSums::RepeatClient& repeat : sums.repeat_clients)
        f.repeat_list.push_back({repeat.client.id, repeat_client_text(repeat)});
    finish_counts(f);
    f.work_types = work_type_bars(sums.work_types, hide_zero);
    f.months = month_bars(sums);
    return f;
}

}  // namespace

// The week preset steps back dayOfWeek - 1 days. For example, a Thursday (4) goes back 3 days to
// its Monday.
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
    // A negative value shows an empty bar and a value above the maximum shows a full one.
    const long long shown = std::clamp<long long>(value, 0, top);
    // A maximum beyond int range is scaled to INT_MAX. For example, a maximum of 3 000 000 000
    // with a value of 1 500 000 000 gives progress_value llround(0.5 × INT_MAX) = 1073741824.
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
    // Built over all jobs, not just the period's, so a client counts as new only if its earliest
    // dated job ever lies in the period.
    QHash<long long, QString> first_dated;  // a client's earliest job date; empty dates skipped
    QHash<long long, ReportSums::RepeatClient> done;
    // A repeat client needs a completed job inside the period as well as two or more completed
    // jobs in all.
    QSet<long long> done_in_period;
    std::vector<const JobSummary*> in_period;
    QMap<QString, long long> by_month;  // ascending labels
    for (const JobSummary& job : jobs) {
        if (period.holds(job.job_date)) {
            in_period.push_back(&job);
            add_money(s.income, job.paid);
            if (job.status == DONE) {
                ++s.completed;
                done_in_period.insert(job.client_id);
            }
        }
        if (!job.job_date.isEmpty()) {
            // operator[] creates an empty entry, which the first dated job then fills.
            QString& first = first_dated[job.client_id];
            if (first.isEmpty() || job.job_date < first) first = job.job_date;
        }
        if (job.status == DONE) {
            ReportSums::RepeatClient& d = done[job.client_id];
            // The first completed job sets latest even when undated. Since an empty date compares
            // lowest, any later dated one replaces it.
            if (d.completed == 0 || job.job_date > d.latest) d.latest = job.job_date;
            ++d.completed;
            add_money(d.paid, job.paid);
        }
        // The label is the date's first seven characters, year and month. Months take every job
        // regardless of period or status, and an undated job gives the empty label, which QMap
        // sorts first.
        add_money(by_month[job.job_date.left(7)], job.paid);
        add_money(s.months_total, job.paid);
    }
    for (const QString& first : std::as_const(first_dated))
        if (period.holds(first)) ++s.new_clients;
    // Walking the client list gives the repeat list its order. Clients absent from it, such as
    // archived ones, never appear.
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
        // Newest date first, ties by higher id. OrderedSums then keeps this first-met order, which
        // the stable sort in work_type_bars preserves for equal sums.
        return a->job_date != b->job_date ? a->job_date > b->job_date : a->id > b->id;
    });
    OrderedSums by_type;
    for (const JobSummary* job : in_period) by_type.add(job->work_type, job->paid);
    s.work_types = std::move(by_type.sums);

    // Only the last REPORT_MONTHS_SHOWN labels are kept; for example, 15 months skip the oldest 3.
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
    // Passing 0 months leaves the months unread.
    return figures_of(storage.report_sums(start, end, with_months ? REPORT_MONTHS_SHOWN : 0),
                      hide_zero);
}

bool ReportIndex::read_piece(const Storage& storage, int piece) {
    // Reading runs JOBS, then CLIENTS, then READY. Each call returns false until the last phase is
    // done.
    if (phase_ == Phase::JOBS) {
        // Jobs whose client is gone stay out, as in the store's sums. Each piece starts after
        // the last job read, over the table's own order.
        SqliteReader r(
            storage.conn,
            "SELECT j.id, j.client_id, j.job_date, ifnull(j.status, '') = 'Выполнено',"
            " ifnull(j.work_type, ''), CAST(ifnull(j.paid, 0) AS INTEGER) FROM jobs j"
            " WHERE j.id > ?1 AND EXISTS (SELECT 1 FROM clients c WHERE c.id = j.client_id)"
            " ORDER BY j.id LIMIT ?2");
        // Paging by id > last id, with LIMIT, resumes exactly after the previous piece.
        r.bind(1, last_id_);
        r.bind(2, static_cast<long long>(piece));
        // The row's bytes, for looking up the copies kept.
        const auto key = [&r](int column) {
            const QByteArrayView bytes = r.bytes(column);
            // fromRawData points into the reader's current row without copying, so it is only
            // valid until next(). New keys are therefore inserted as real copies, and dates_ keeps
            // the copied hash key.
            return QByteArray::fromRawData(bytes.data(), bytes.size());
        };
        int read = 0;
        while (r.next()) {
            ++read;
            Job job;
            job.id = r.integer(0);
            last_id_ = job.id;
            const long long client_id = r.integer(1);
            auto client = client_at_.constFind(client_id);
            // Clients get dense indexes in first-seen order. These index clients_ and are kept in
            // each Job.
            if (client == client_at_.constEnd()) {
                client = client_at_.insert(client_id, static_cast<int>(clients_.size()));
                clients_.push_back({client_id});
            }
            job.client = *client;
            const QByteArray date = key(2);
            // An undated job keeps date -1 and is left out of the ranking.
            if (!date.isEmpty()) {
                auto at = date_at_.constFind(date);
                if (at == date_at_.constEnd()) {
                    at = date_at_.insert(QByteArray(date.constData(), date.size()),
                                         static_cast<int>(dates_.size()));
                    dates_.push_back(at.key());
                }
                job.date = *at;
            }
            job.done = r.integer(3) != 0;
            const QByteArray type = key(4);
            auto at = work_type_at_.constFind(type);
            if (at == work_type_at_.constEnd()) {
                at = work_type_at_.insert(QByteArray(type.constData(), type.size()),
                                          static_cast<int>(work_types_.size()));
                work_types_.push_back(QString::fromUtf8(type));
            }
            job.work_type = *at;
            job.paid = r.integer(5);
            jobs_.push_back(job);
        }
        // A full piece means more jobs may follow. If the table ends exactly on a piece boundary,
        // the next call reads no rows and finishes here.
        if (read == piece) return false;
        // Dates in the store's order (bytes), and every job's date turned into its rank.
        const std::vector<int> order = sorted_order(dates_.size(), [this](int a, int b) {
            return dates_[std::size_t(a)] < dates_[std::size_t(b)];
        });
        std::vector<int> rank(dates_.size());
        std::vector<QByteArray> sorted;
        sorted.reserve(dates_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            rank[std::size_t(order[i])] = static_cast<int>(i);
            sorted.push_back(dates_[std::size_t(order[i])]);
        }
        dates_ = std::move(sorted);
        // date_at_ holds first-seen indexes that ranking made stale, and neither hash is used
        // after reading.
        date_at_ = {};
        work_type_at_ = {};
        for (Job& job : jobs_) {
            if (job.date >= 0) job.date = rank[std::size_t(job.date)];
            Client& c = clients_[std::size_t(job.client)];
            if (job.date >= 0 && (c.first_dated < 0 || job.date < c.first_dated))
                c.first_dated = job.date;
            if (job.done) {
                ++c.completed;
                add_money(c.paid, job.paid);
                // An undated completed job lifts latest from -2 (no completed job) to -1 (no
                // date). Any dated one lifts it to its rank.
                c.latest = std::max(c.latest, job.date);
            }
        }
        // Resets the paging key, since the client phase pages over a different table from the
        // start.
        last_id_ = 0;
        phase_ = Phase::CLIENTS;
        return false;
    }
    if (phase_ == Phase::CLIENTS) {
        // The repeat-client candidates: active clients with two completed jobs or more.
        SqliteReader r(
            storage.conn,
            "SELECT c.id, c.name, c.phone, c.town, c.next_contact FROM clients c"
            " WHERE c.id > ?1 AND ifnull(c.archived_at, '') = '' ORDER BY c.id LIMIT ?2");
        r.bind(1, last_id_);
        // A client costs a text of four lines: smaller pieces.
        const int clients = std::max(1, piece / 5);
        r.bind(2, static_cast<long long>(clients));
        int read = 0;
        while (r.next()) {
            ++read;
            last_id_ = r.integer(0);
            const auto at = client_at_.constFind(last_id_);
            // Clients without jobs, or with fewer than two completed jobs, are skipped. Their ids
            // still advance the paging key.
            if (at == client_at_.constEnd()) continue;
            Client& c = clients_[std::size_t(*at)];
            if (c.completed < 2) continue;
            ReportSums::RepeatClient repeat;
            repeat.client.id = last_id_;
            repeat.client.name = r.text(1);
            repeat.client.phone = r.text(2);
            repeat.client.town = r.text(3);
            repeat.client.next_contact = r.text(4);
            repeat.completed = c.completed;
            repeat.paid = c.paid;
            if (c.latest >= 0) repeat.latest = QString::fromUtf8(dates_[std::size_t(c.latest)]);
            // This is the candidate's place before finish sorts the candidates, which is why
            // finish remaps it.
            c.candidate = static_cast<int>(candidates_.size());
            candidates_.push_back({last_id_, repeat_client_text(repeat)});
            names_.push_back(r.bytes(1).toByteArray());
        }
        // A full page means more clients may follow; a short one ends the reading.
        if (read == clients) return false;
        finish();
        return true;
    }
    return true;
}

void ReportIndex::finish() {
    // Candidates in the store's client order: name bytes (no name first), then id.
    const std::vector<int> order = sorted_order(candidates_.size(), [this](int a, int b) {
        const QByteArray& x = names_[std::size_t(a)];
        const QByteArray& y = names_[std::size_t(b)];
        return x != y
                   ? x < y
                   : candidates_[std::size_t(a)].client_id < candidates_[std::size_t(b)].client_id;
    });
    std::vector<int> place(order.size());
    std::vector<RepeatClientItem> sorted;
    sorted.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        place[std::size_t(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(candidates_[std::size_t(order[i])]));
    }
    candidates_ = std::move(sorted);
    names_ = {};
    for (Client& c : clients_) {
        // Remaps each client's candidate place through the sort, so figures can flag candidates by
        // index.
        if (c.candidate >= 0) c.candidate = place[std::size_t(c.candidate)];
        if (c.first_dated >= 0) first_dates_.push_back(c.first_dated);
    }
    // Sorted first-dated ranks let figures count new clients by binary search.
    std::sort(first_dates_.begin(), first_dates_.end());
    // A period is then one stretch of jobs.
    std::stable_sort(jobs_.begin(), jobs_.end(),
                     [](const Job& a, const Job& b) { return a.date < b.date; });
    jobs_.shrink_to_fit();
    phase_ = Phase::READY;
}

ReportFigures ReportIndex::figures(const QString& start, const QString& end, bool hide_zero) const {
    ReportFigures f;
    const QByteArray first = start.toUtf8();
    const QByteArray last = end.toUtf8();
    // Ranks lo..hi-1 are the dates within the period; an empty period has none.
    const int lo =
        static_cast<int>(std::lower_bound(dates_.begin(), dates_.end(), first) - dates_.begin());
    const int hi =
        static_cast<int>(std::upper_bound(dates_.begin(), dates_.end(), last) - dates_.begin());
    std::vector<char> repeat(candidates_.size(), 0);
    struct TypeSum {
        long long paid = 0;
        int newest = -1;
        long long newest_id = 0;
        bool met = false;
    };
    std::vector<TypeSum> types(work_types_.size());
    if (lo < hi) {
        // This finds the first job with rank ≥ lo. Undated jobs, at rank -1, are always skipped.
        const auto begin = std::lower_bound(jobs_.begin(), jobs_.end(), lo,
                                            [](const Job& j, int rank) { return j.date < rank; });
        for (auto it = begin; it != jobs_.end() && it->date < hi; ++it) {
            add_money(f.income, it->paid);
            TypeSum& t = types[std::size_t(it->work_type)];
            add_money(t.paid, it->paid);
            // This keeps the newest job per type by greatest rank, ties by higher id. It is the
            // same order report_sums sorts by, so the first-met order matches.
            if (!t.met || it->date > t.newest || (it->date == t.newest && it->id > t.newest_id)) {
                t.met = true;
                t.newest = it->date;
                t.newest_id = it->id;
            }
            if (!it->done) continue;
            ++f.completed;
            const int candidate = clients_[std::size_t(it->client)].candidate;
            // Candidates already have two completed jobs and are active. This flags those with a
            // completed job inside the period.
            if (candidate >= 0) repeat[std::size_t(candidate)] = 1;
        }
        // This counts the first-dated ranks within lo..hi-1.
        f.new_clients = std::upper_bound(first_dates_.begin(), first_dates_.end(), hi - 1) -
                        std::lower_bound(first_dates_.begin(), first_dates_.end(), lo);
    }
    for (std::size_t i = 0; i < candidates_.size(); ++i)
        if (repeat[i]) f.repeat_list.push_back(candidates_[i]);
    finish_counts(f);

    // The work types in the order a newest-first reading meets them.
    std::vector<int> met;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].met) met.push_back(static_cast<int>(i));
    // Ordering the met types newest first reproduces the order OrderedSums gives in report_sums.
    std::sort(met.begin(), met.end(), [&types](int a, int b) {
        const TypeSum& x = types[std::size_t(a)];
        const TypeSum& y = types[std::size_t(b)];
        return x.newest != y.newest ? x.newest > y.newest : x.newest_id > y.newest_id;
    });
    std::vector<std::pair<QString, long long>> sums;
    for (int i : met) sums.emplace_back(work_types_[std::size_t(i)], types[std::size_t(i)].paid);
    f.work_types = work_type_bars(std::move(sums), hide_zero);
    return f;
}
