// Typed reads for the lists the pages keep: every job, every client, the Today figures.
#include "storage/records.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <limits>

#include "app/values.h"
#include "storage/sqlite_reader.h"
#include "storage/storage.h"

namespace {

// Same join and order as jobs(): jobs whose client is gone are not listed.
constexpr const char* JOB_COLUMNS =
    "SELECT j.id, j.client_id, j.job_date, j.status, j.work_type, j.details, j.comment,"
    " j.next_contact, j.paid, j.expenses, c.name, c.town, c.trees"
    " FROM jobs j JOIN clients c ON c.id = j.client_id";

JobRecord read_job(const SqliteReader& r, TextPool& pool) {
    JobRecord job;
    job.id = r.integer(0);
    job.client_id = r.integer(1);
    job.job_date = r.shared_text(2, pool);
    job.job_date_null = r.is_null(2);
    job.status = r.shared_text(3, pool);
    job.work_type = r.shared_text(4, pool);
    job.details = r.shared_text(5, pool);
    job.comment = r.shared_text(6, pool);
    job.next_contact = r.shared_text(7, pool);
    job.paid = r.whole(8);
    job.expenses = r.whole(9);
    job.client_name = r.shared_text(10, pool);
    job.town = r.shared_text(11, pool);
    job.trees = r.shared_text(12, pool);
    return job;
}

JobRecord read_job(const SqliteReader& r) {
    TextPool pool;
    return read_job(r, pool);
}

void read_jobs(SqliteReader& r, TextPool& pool, std::vector<JobRecord>& jobs) {
    while (r.next()) jobs.push_back(read_job(r, pool));
}

std::vector<JobRecord> read_jobs(SqliteReader& r) {
    TextPool pool;
    std::vector<JobRecord> jobs;
    read_jobs(r, pool, jobs);
    return jobs;
}

constexpr const char* CLIENT_COLUMNS =
    "SELECT c.id, c.name, c.phone, c.phone2, c.town, c.address, c.contact_details, c.trees,"
    " c.note, c.site_access, c.next_contact, ifnull(c.archived_at, '') <> '' FROM clients c";

ClientRecord read_client(const SqliteReader& r, int first = 0) {
    ClientRecord c;
    c.id = r.integer(first + 0);
    c.name = r.text(first + 1);
    c.phone = r.text(first + 2);
    c.phone2 = r.text(first + 3);
    c.town = r.text(first + 4);
    c.address = r.text(first + 5);
    c.contact_details = r.text(first + 6);
    c.trees = r.text(first + 7);
    c.note = r.text(first + 8);
    c.site_access = r.text(first + 9);
    c.next_contact = r.text(first + 10);
    c.archived = r.integer(first + 11) != 0;
    return c;
}

std::string sql(const char* head, const char* tail) {
    return std::string(head) + tail;
}

}  // namespace

bool job_listed_before(const JobRecord& a, const JobRecord& b) {
    // SQLite's descending order puts NULL after every text.
    if (a.job_date_null != b.job_date_null) return b.job_date_null;
    if (a.job_date != b.job_date) return a.job_date.toUtf8() > b.job_date.toUtf8();
    return a.id > b.id;
}

std::vector<JobRecord> Storage::job_records(long long client_id) const {
    if (client_id != 0) {
        SqliteReader r(conn, sql(JOB_COLUMNS,
                                 " WHERE j.client_id = ?1"
                                 " ORDER BY j.job_date DESC, j.id DESC")
                                 .c_str());
        r.bind(1, client_id);
        return read_jobs(r);
    }
    SqliteReader r(conn, sql(JOB_COLUMNS, " ORDER BY j.job_date DESC, j.id DESC").c_str());
    return read_jobs(r);
}

std::vector<JobRecord> Storage::job_records_after(const JobRecord* after, int limit,
                                                  TextPool& pool) const {
    std::vector<JobRecord> jobs;
    jobs.reserve(limit);
    if (!after) {
        SqliteReader r(conn,
                       sql(JOB_COLUMNS, " ORDER BY j.job_date DESC, j.id DESC LIMIT ?1").c_str());
        r.bind(1, static_cast<long long>(limit));
        read_jobs(r, pool, jobs);
        return jobs;
    }
    // Where the last piece ended, by the order's own key, so each piece reads only its rows
    // from the date index. Dated jobs come first, then those without a date.
    if (!after->job_date_null) {
        SqliteReader r(conn, sql(JOB_COLUMNS,
                                 " WHERE j.job_date < ?1 OR (j.job_date = ?1 AND j.id < ?2)"
                                 " ORDER BY j.job_date DESC, j.id DESC LIMIT ?3")
                                 .c_str());
        r.bind(1, after->job_date);
        r.bind(2, after->id);
        r.bind(3, static_cast<long long>(limit));
        read_jobs(r, pool, jobs);
    }
    const int left = limit - int(jobs.size());
    if (left <= 0) return jobs;
    SqliteReader r(conn, sql(JOB_COLUMNS,
                             " WHERE j.job_date IS NULL AND j.id < ?1"
                             " ORDER BY j.id DESC LIMIT ?2")
                             .c_str());
    r.bind(1, after->job_date_null ? after->id : std::numeric_limits<long long>::max());
    r.bind(2, static_cast<long long>(left));
    read_jobs(r, pool, jobs);
    return jobs;
}

long long Storage::job_count() const {
    SqliteReader r(conn, "SELECT count(*) FROM jobs");
    return r.next() ? r.integer(0) : 0;
}

std::optional<JobRecord> Storage::job_record(long long id) const {
    SqliteReader r(conn, sql(JOB_COLUMNS, " WHERE j.id = ?1").c_str());
    r.bind(1, id);
    if (!r.next()) return std::nullopt;
    return read_job(r);
}

std::vector<ClientRecord> Storage::client_records(bool archived) const {
    SqliteReader r(
        conn, sql(CLIENT_COLUMNS, archived ? " WHERE ifnull(c.archived_at, '') <> ''"
                                             " ORDER BY ifnull(c.name, '') COLLATE BINARY, c.id"
                                           : " WHERE ifnull(c.archived_at, '') = ''"
                                             " ORDER BY ifnull(c.name, '') COLLATE BINARY, c.id")
                  .c_str());
    std::vector<ClientRecord> clients;
    while (r.next()) clients.push_back(read_client(r));
    return clients;
}

std::vector<std::pair<long long, QString>> Storage::active_client_names() const {
    SqliteReader r(conn,
                   "SELECT c.id, ifnull(c.name, '') FROM clients c"
                   " WHERE ifnull(c.archived_at, '') = ''"
                   " ORDER BY ifnull(c.name, '') COLLATE BINARY, c.id");
    std::vector<std::pair<long long, QString>> names;
    while (r.next()) names.emplace_back(r.integer(0), r.text(1));
    return names;
}

namespace {
// Each job's work type, details and comment; a client's texts joined by single blanks, in the
// jobs' stored order.
void join_job_texts(SqliteReader& r, QHash<long long, QString>& texts) {
    while (r.next()) {
        QString& text = texts[r.integer(0)];
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += r.text(1);
    }
}
constexpr const char* JOB_TEXT_COLUMNS =
    "SELECT client_id, ifnull(work_type, '') || ' ' || ifnull(details, '') || ' ' ||"
    " ifnull(comment, '') FROM jobs";
}  // namespace

QHash<long long, QString> Storage::client_job_texts() const {
    SqliteReader r(conn, (QByteArray(JOB_TEXT_COLUMNS) + " ORDER BY rowid").constData());
    QHash<long long, QString> texts;
    join_job_texts(r, texts);
    return texts;
}

QHash<long long, QString> Storage::client_job_texts(const QList<long long>& client_ids) const {
    QHash<long long, QString> texts;
    for (long long id : client_ids) {
        texts.insert(id, QString());
        // In the order of the whole read above, so that the joined text is the same.
        static const QByteArray sql =
            QByteArray(JOB_TEXT_COLUMNS) + " WHERE client_id = ?1 ORDER BY rowid";
        SqliteReader r(conn, sql.constData());
        r.bind(1, id);
        join_job_texts(r, texts);
    }
    return texts;
}

TodayFigures Storage::today_figures(const QString& today) const {
    // The month's jobs are those whose date begins with yyyy-mm: from that text up to (not
    // including) the same text with its last character raised by one.
    const QString month = today.left(7);
    QString month_end = month;
    if (!month_end.isEmpty()) month_end.back() = QChar(month_end.back().unicode() + 1);
    SqliteReader r(conn,
                   "SELECT"
                   " (SELECT count(*) FROM jobs j JOIN clients c ON c.id = j.client_id"
                   "   WHERE j.job_date = ?1),"
                   // An empty or missing date is earlier than any day.
                   // The open jobs' own small index; the planner would rather scan a
                   // covering index of every job.
                   " (SELECT count(*) FROM jobs j INDEXED BY idx_jobs_open"
                   "   JOIN clients c ON c.id = j.client_id"
                   "   WHERE (j.job_date < ?1 OR j.job_date IS NULL)"
                   "   AND ifnull(j.status, '') NOT IN ('Отменено', 'Выполнено')),"
                   " (SELECT count(*) FROM clients WHERE ifnull(archived_at, '') = ''"
                   "   AND next_contact <> '' AND next_contact < ?1),"
                   // Whole roubles, each figure cut toward zero as everywhere else.
                   " (SELECT ifnull(sum(CAST(ifnull(j.paid, 0) AS INTEGER)"
                   "   - CAST(ifnull(j.expenses, 0) AS INTEGER)), 0)"
                   "   FROM jobs j JOIN clients c ON c.id = j.client_id"
                   "   WHERE j.job_date >= ?2 AND j.job_date < ?3)");
    r.bind(1, today);
    r.bind(2, month);
    r.bind(3, month_end);
    TodayFigures f;
    if (r.next()) {
        f.jobs_today = int(r.integer(0));
        f.overdue_jobs = int(r.integer(1));
        f.overdue_clients = int(r.integer(2));
        f.month_net = r.integer(3);
    }
    return f;
}

std::vector<OverdueClient> Storage::overdue_clients(const QString& today, int limit) const {
    SqliteReader r(conn, (sql("SELECT"
                              " (SELECT ifnull(work_type, '') FROM jobs j WHERE j.client_id = c.id"
                              "   ORDER BY j.job_date DESC, j.id DESC LIMIT 1),",
                              std::string(CLIENT_COLUMNS).substr(6).c_str()) +
                          " WHERE ifnull(c.archived_at, '') = '' AND c.next_contact <> ''"
                          " AND c.next_contact < ?1"
                          " ORDER BY c.next_contact, ifnull(c.name, '') COLLATE BINARY, c.id"
                          " LIMIT ?2")
                             .c_str());
    r.bind(1, today);
    r.bind(2, static_cast<long long>(limit));
    std::vector<OverdueClient> found;
    while (r.next()) {
        OverdueClient o;
        o.has_jobs = !r.is_null(0);
        o.latest_work = r.text(0);
        o.client = read_client(r, 1);
        found.push_back(std::move(o));
    }
    return found;
}

std::vector<JobRecord> Storage::job_records_between(const QString& first,
                                                    const QString& last) const {
    // Ascending by date; one date keeps the store's order, the later-added job first.
    SqliteReader r(conn, sql(JOB_COLUMNS,
                             " WHERE j.job_date >= ?1 AND j.job_date <= ?2"
                             " AND ifnull(j.status, '') <> 'Отменено'"
                             " ORDER BY j.job_date, j.id DESC")
                             .c_str());
    r.bind(1, first);
    r.bind(2, last);
    return read_jobs(r);
}

ReportSums Storage::report_sums(const QString& start, const QString& end, int months_kept) const {
    // The period's jobs come from the date index; jobs whose client is gone stay out, as in
    // the jobs query. Whole roubles, each job's figure cut toward zero.
    ReportSums s;
    {
        // Per work type: the sum and its newest job (date, then id), which gives the order in
        // which a newest-first reading meets the types. The period's jobs are read once from
        // the date index and summed here: a handful of types, where SQLite would sort every
        // row by its type first.
        SqliteReader r(conn,
                       "SELECT ifnull(j.work_type, ''), CAST(ifnull(j.paid, 0) AS INTEGER),"
                       " ifnull(j.status, '') = 'Выполнено', j.job_date, j.id"
                       " FROM jobs j JOIN clients c ON c.id = j.client_id"
                       " WHERE j.job_date >= ?1 AND j.job_date <= ?2 AND j.job_date <> ''");
        r.bind(1, start);
        r.bind(2, end);
        struct TypeSum {
            QString type;
            long long paid = 0;
            QString newest;
            long long newest_id = 0;
        };
        std::vector<TypeSum> sums;
        QHash<QString, std::size_t> at;
        QHash<QByteArray, QString> types, dates;
        while (r.next()) {
            const QString type = r.shared_text(0, types);
            auto it = at.constFind(type);
            if (it == at.constEnd()) {
                it = at.insert(type, sums.size());
                sums.push_back({type, 0, QString(), 0});
            }
            TypeSum& sum = sums[*it];
            const long long paid = r.integer(1);
            sum.paid += paid;
            s.income += paid;
            s.completed += r.integer(2);
            const QString date = r.shared_text(3, dates);
            const long long id = r.integer(4);
            if (sum.newest.isEmpty() || date > sum.newest ||
                (date == sum.newest && id > sum.newest_id)) {
                sum.newest = date;
                sum.newest_id = id;
            }
        }
        std::sort(sums.begin(), sums.end(), [](const TypeSum& a, const TypeSum& b) {
            return a.newest != b.newest ? a.newest > b.newest : a.newest_id > b.newest_id;
        });
        for (const TypeSum& sum : sums) s.work_types.emplace_back(sum.type, sum.paid);
    }
    {
        // A client is new when it has a dated job in the period and none before it. A short
        // period names its few clients from the date index; over a long one, two probes of the
        // client index per client cost less than gathering every job's client.
        const QDate first = QDate::fromString(start, Qt::ISODate);
        const QDate last = QDate::fromString(end, Qt::ISODate);
        const bool long_period = first.isValid() && last.isValid() && first.daysTo(last) > 92;
        SqliteReader r(conn, long_period
                                 ? "SELECT count(*) FROM clients c"
                                   " WHERE EXISTS (SELECT 1 FROM jobs j WHERE j.client_id = c.id"
                                   "   AND j.job_date >= ?1 AND j.job_date <= ?2"
                                   "   AND j.job_date <> '')"
                                   " AND NOT EXISTS (SELECT 1 FROM jobs k WHERE k.client_id = c.id"
                                   "   AND k.job_date <> '' AND k.job_date < ?1)"
                                 : "SELECT count(*) FROM clients c"
                                   " WHERE c.id IN (SELECT j.client_id FROM jobs j"
                                   "   WHERE j.job_date >= ?1 AND j.job_date <= ?2"
                                   "   AND j.job_date <> '')"
                                   " AND NOT EXISTS (SELECT 1 FROM jobs k WHERE k.client_id = c.id"
                                   "   AND k.job_date <> '' AND k.job_date < ?1)");
        r.bind(1, start);
        r.bind(2, end);
        if (r.next()) s.new_clients = r.integer(0);
    }
    {
        // The completed jobs are counted per client from the client index alone, then the
        // clients that qualify are read.
        SqliteReader r(
            conn,
            (sql("SELECT d.n, d.paid, d.latest,", std::string(CLIENT_COLUMNS).substr(6).c_str()) +
             " JOIN (SELECT k.client_id AS id, count(*) AS n,"
             "   sum(CAST(ifnull(k.paid, 0) AS INTEGER)) AS paid, max(k.job_date) AS latest"
             "   FROM jobs k WHERE k.status = 'Выполнено'"
             "   AND k.client_id IN (SELECT client_id FROM jobs WHERE status = 'Выполнено'"
             "     AND job_date >= ?1 AND job_date <= ?2 AND job_date <> '')"
             "   GROUP BY k.client_id HAVING count(*) >= 2) d ON d.id = c.id"
             " WHERE ifnull(c.archived_at, '') = ''"
             " ORDER BY ifnull(c.name, '') COLLATE BINARY, c.id")
                .c_str());
        r.bind(1, start);
        r.bind(2, end);
        while (r.next())
            s.repeat_clients.push_back({read_client(r, 3), r.integer(0), r.integer(1), r.text(2)});
    }
    if (months_kept > 0) {
        // Independent of the period. Rather than group every job, walk down the date index one
        // month label at a time: the greatest date below the last label gives the next label
        // and the last date within it, so each month is summed over its own stretch of the
        // index. The total runs over every job, as the shares are of all months.
        SqliteReader r(conn,
                       "WITH RECURSIVE m(top, n) AS ("
                       " SELECT (SELECT max(j.job_date) FROM jobs j"
                       "   WHERE EXISTS (SELECT 1 FROM clients c WHERE c.id = j.client_id)), 1"
                       " UNION ALL"
                       " SELECT (SELECT max(j.job_date) FROM jobs j"
                       "   WHERE j.job_date < substr(m.top, 1, 7)"
                       "   AND EXISTS (SELECT 1 FROM clients c WHERE c.id = j.client_id)), m.n + 1"
                       " FROM m WHERE m.top IS NOT NULL AND m.n < ?1)"
                       " SELECT substr(m.top, 1, 7),"
                       " (SELECT sum(CAST(ifnull(j.paid, 0) AS INTEGER)) FROM jobs j"
                       "   WHERE j.job_date BETWEEN substr(m.top, 1, 7) AND m.top"
                       "   AND EXISTS (SELECT 1 FROM clients c WHERE c.id = j.client_id)),"
                       " (SELECT ifnull(sum(CAST(ifnull(j.paid, 0) AS INTEGER)), 0) FROM jobs j"
                       "   WHERE +j.client_id IN (SELECT id FROM clients))"
                       " FROM m WHERE m.top IS NOT NULL ORDER BY 1");
        r.bind(1, static_cast<long long>(months_kept));
        while (r.next()) {
            s.months.emplace_back(r.text(0), r.integer(1));
            s.months_total = r.integer(2);
        }
    }
    return s;
}
