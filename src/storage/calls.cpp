// Call reminders: the seasonal call list built from the jobs' next-contact dates, and the
// outcomes the user records for them (call_statuses, mirrored into the reminders table).
#include <QSqlQuery>
#include <algorithm>
#include <vector>

#include "app/clock.h"
#include "app/values.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/sqlite_reader.h"
#include "storage/storage.h"
#include "storage/store_util.h"

namespace {
const QString CANCELLED = QStringLiteral("Отменено");
const QString BOOKED = QStringLiteral("Работа назначена");
const QString DECLINED = QStringLiteral("Клиент отказался");
const QString NO_DATE_KEY = QStringLiteral("9999-12-31");

int status_rank(const QString& status) {
    if (status.isEmpty()) return 0;
    if (status == BOOKED) return 1;
    if (status == DECLINED) return 2;
    return 3;
}

// The identity of a reminder's saved outcome; a reminder without a job is stored with job 0.
QVariantList identity(const CallReminder& r) {
    return {nonnull(r.kind), r.client_id, r.job_id, nonnull(r.date)};
}

OptRow saved_outcome(const QSqlDatabase& db, const CallReminder& r) {
    return sql_row(db,
                   "SELECT id FROM call_statuses WHERE kind = ? AND client_id = ? AND job_id = ? "
                   "AND call_date = ?",
                   identity(r));
}

// The reminders rows of the same reminder: those of its job, or the client's own rows.
QString mirror_filter(const CallReminder& r, QVariantList& params) {
    if (r.job_id != 0) {
        params << r.job_id;
        return QStringLiteral(" WHERE job_id = ?");
    }
    params << r.client_id;
    return QStringLiteral(" WHERE client_id = ? AND (job_id IS NULL OR job_id IN (0, ''))");
}

// The jobs' reminders read straight through the sqlite3 handle of the connection: the list
// holds every job with a next-contact date, so a QVariant per cell would dominate the time.
// Narrowed by `only`: the dates from..to (text comparison, both ends included), or the job or
// the client of that id.
// AFTER: the reminders that follow the date `from` and job `id` in the order of the read
// (date text, then job id), at most `limit` of them, left in that order.
struct Only {
    enum { ALL, DATES, JOB, CLIENT, AFTER } kind = ALL;
    QString from, to;
    long long id = 0;
    int limit = -1;
};

// Texts shared through pool when one is given (lists kept for long), else read one by one.
std::vector<CallReminder> read_in_date_order(const QSqlDatabase& db, const Only& only,
                                             TextPool* pool) {
    // One pass; the saved outcome comes through the index on the four identifying columns.
    // Should an old table hold two rows of one identity, the sub-select takes one, so each job
    // still gives one reminder.
    QByteArray sql =
        "SELECT j.id, j.client_id, j.next_contact, j.work_type, j.details, j.comment, "
        "c.name, c.phone, c.town, c.trees, "
        "s.status, s.processed_at, s.last_call_at, s.result, s.comment "
        "FROM jobs j JOIN clients c ON c.id = j.client_id "
        "LEFT JOIN call_statuses s ON s.id = ("
        "  SELECT x.id FROM call_statuses x WHERE x.kind = ?1 AND x.client_id = j.client_id "
        "  AND x.job_id = j.id AND x.call_date = j.next_contact LIMIT 1) "
        "WHERE COALESCE(j.next_contact, '') <> '' AND COALESCE(j.status, '') <> ?2 "
        "AND COALESCE(s.hidden, 0) = 0 ";
    if (only.kind == Only::DATES) sql += "AND j.next_contact >= ?3 AND j.next_contact <= ?4 ";
    if (only.kind == Only::JOB) sql += "AND j.id = ?3 ";
    if (only.kind == Only::CLIENT) sql += "AND j.client_id = ?3 ";
    if (only.kind == Only::AFTER)
        sql += "AND (j.next_contact > ?3 OR (j.next_contact = ?3 AND j.id > ?4)) ";
    sql += "ORDER BY j.next_contact, j.id LIMIT ?5";

    SqliteReader st(db, sql.constData());
    st.bind(1, QStringLiteral("Работа"));
    st.bind(2, CANCELLED);
    if (only.kind == Only::DATES) {
        st.bind(3, nonnull(only.from));
        st.bind(4, nonnull(only.to));
    } else if (only.kind == Only::AFTER) {
        st.bind(3, nonnull(only.from));
        st.bind(4, only.id);
    } else if (only.kind != Only::ALL) {
        st.bind(3, only.id);
    }
    st.bind(5, static_cast<long long>(only.limit));

    std::vector<CallReminder> records;
    if (only.limit > 0) records.reserve(std::size_t(only.limit));
    const auto text = [&st, pool](int column) {
        return pool ? st.shared_text(column, *pool) : st.text(column);
    };
    while (st.next()) {
        CallReminder r;
        r.job_id = st.integer(0);
        r.client_id = st.integer(1);
        r.date = text(2);
        r.title = text(3);
        r.client_name = text(6);
        r.phone = text(7);
        r.town = text(8);
        r.trees = text(9);
        const QString details = text(4);
        const QString comment = text(5);
        r.details = !details.isEmpty() ? details : !comment.isEmpty() ? comment : r.trees;
        r.call_status = text(10);
        r.processed_at = text(11);
        r.last_call_at = text(12);
        r.result = text(13);
        r.comment = text(14);
        records.push_back(std::move(r));
    }
    return records;
}

QVector<CallReminder> read_call_reminders(const QSqlDatabase& db, const Only& only) {
    std::vector<CallReminder> records = read_in_date_order(db, only, nullptr);
    // The sort moves small keys, not whole records.
    struct Key {
        int rank;
        int invalid;
        QString date;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CallReminder& r = records[i];
        keys.push_back({status_rank(r.call_status), parse_iso(r.date) ? 0 : 1,
                        r.date.isEmpty() ? NO_DATE_KEY : r.date, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.invalid != b.invalid) return a.invalid < b.invalid;
        return a.date < b.date;
    });
    QVector<CallReminder> out;
    out.reserve(static_cast<qsizetype>(keys.size()));
    for (const Key& k : keys) out.append(std::move(records[k.index]));
    return out;
}
}  // namespace

int call_group(const CallReminder& reminder) {
    return status_rank(reminder.call_status) * 2 + (parse_iso(reminder.date) ? 0 : 1);
}

bool call_listed_before(const CallReminder& a, const CallReminder& b) {
    const int rank_a = status_rank(a.call_status), rank_b = status_rank(b.call_status);
    if (rank_a != rank_b) return rank_a < rank_b;
    const int invalid_a = parse_iso(a.date) ? 0 : 1, invalid_b = parse_iso(b.date) ? 0 : 1;
    if (invalid_a != invalid_b) return invalid_a < invalid_b;
    const QString& date_a = a.date.isEmpty() ? NO_DATE_KEY : a.date;
    const QString& date_b = b.date.isEmpty() ? NO_DATE_KEY : b.date;
    if (date_a != date_b) return date_a < date_b;
    // The list is read by next-contact date, then job id; a reminder's date is that date.
    return a.job_id < b.job_id;
}

OptRow Storage::call_status(const QString& kind, long long client_id, long long job_id,
                            const QString& call_date) const {
    return sql_row(conn,
                   "SELECT * FROM call_statuses WHERE kind = ? AND client_id = ? AND job_id = ? "
                   "AND call_date = ?",
                   {nonnull(kind), client_id, job_id, nonnull(call_date)});
}

QVector<CallReminder> Storage::call_reminders() const {
    return read_call_reminders(conn, Only{});
}

std::vector<CallReminder> Storage::call_reminders_after(const CallReminder* after, int limit,
                                                        TextPool& pool) const {
    Only only;
    if (after) {
        only.kind = Only::AFTER;
        only.from = after->date;
        only.id = after->job_id;
    }
    only.limit = limit;
    return read_in_date_order(conn, only, &pool);
}

QVector<CallReminder> Storage::call_reminders_between(const QString& from,
                                                      const QString& to) const {
    return read_call_reminders(conn, Only{Only::DATES, from, to});
}

QVector<CallReminder> Storage::call_reminders_of_job(long long job_id) const {
    return read_call_reminders(conn, Only{Only::JOB, {}, {}, job_id});
}

QVector<CallReminder> Storage::call_reminders_of_client(long long client_id) const {
    return read_call_reminders(conn, Only{Only::CLIENT, {}, {}, client_id});
}

void Storage::set_call_status(const CallReminder& reminder, const QString& status) {
    const QString now = now_iso();
    const bool processed = !status.isEmpty();
    const QString processed_at = processed ? now : QStringLiteral("");
    const QString last_call_at = processed ? today_iso() : QStringLiteral("");
    const QString result = nonnull(status);

    Transaction tx(conn);
    if (const OptRow saved = saved_outcome(conn, reminder)) {
        sql_exec(conn,
                 "UPDATE call_statuses SET status = ?, processed_at = ?, last_call_at = ?, "
                 "result = ?, hidden = 0, updated_at = ? WHERE id = ?",
                 {result, processed_at, last_call_at, result, now, saved->integer("id")});
    } else {
        sql_exec(conn,
                 "INSERT INTO call_statuses (kind, client_id, job_id, call_date, status, "
                 "processed_at, last_call_at, result, hidden, uuid, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
                 identity(reminder) + QVariantList{result, processed_at, last_call_at, result,
                                                   portable_model::new_uuid(), now, now});
    }
    QVariantList params{result, processed_at, last_call_at, result, now};
    const QString where = mirror_filter(reminder, params);
    sql_exec(conn,
             "UPDATE reminders SET status = ?, processed_at = ?, last_call_at = ?, result = ?, "
             "hidden = 0, updated_at = ?" +
                 where,
             params);
    tx.commit();
}

void Storage::hide_call_reminder(const CallReminder& reminder) {
    const QString now = now_iso();
    Transaction tx(conn);
    if (const OptRow saved = saved_outcome(conn, reminder)) {
        sql_exec(conn, "UPDATE call_statuses SET hidden = 1, updated_at = ? WHERE id = ?",
                 {now, saved->integer("id")});
    } else {
        sql_exec(conn,
                 "INSERT INTO call_statuses (kind, client_id, job_id, call_date, status, "
                 "processed_at, last_call_at, result, hidden, uuid, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, '', '', '', '', 1, ?, ?, ?)",
                 identity(reminder) + QVariantList{portable_model::new_uuid(), now, now});
    }
    QVariantList params{now};
    const QString where = mirror_filter(reminder, params);
    sql_exec(conn, "UPDATE reminders SET hidden = 1, updated_at = ?" + where, params);
    tx.commit();
}
