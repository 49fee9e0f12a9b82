// Money reads: sums over the job-date index and the jobs list as typed records read straight
// from SQLite (no QVariant per cell; the money CSV reads every job).
#include "storage/money.h"

#include "storage/sqlite_reader.h"
#include "storage/storage.h"

namespace {

// A job whose kopeck column is empty (older data) counts its rouble figure.
QString kopecks_of(const char* money) {
    return QStringLiteral("ifnull(j.%1_kopecks, CAST(ifnull(j.%1, 0) AS INTEGER) * 100)")
        .arg(QLatin1String(money));
}

#define MONEY_JOBS_SELECT                                                                        \
    "SELECT j.id, j.job_date, c.name, j.work_type, j.status, j.payment_method, j.price, j.paid," \
    " j.expenses FROM jobs j JOIN clients c ON c.id = j.client_id"
#define MONEY_JOBS_ORDER " ORDER BY j.job_date DESC, j.id DESC"

std::optional<long long> whole_or_none(const SqliteReader& q, int column) {
    if (q.is_null(column)) return std::nullopt;
    return q.whole(column);
}

QVector<MoneyJob> read_jobs(SqliteReader& q) {
    QVector<MoneyJob> jobs;
    QHash<QByteArray, QString> seen[5];
    while (q.next()) {
        MoneyJob job;
        job.id = q.integer(0);
        job.job_date = q.shared_text(1, seen[0]);
        job.client_name = q.shared_text(2, seen[1]);
        job.work_type = q.shared_text(3, seen[2]);
        job.status = q.shared_text(4, seen[3]);
        job.payment_method = q.shared_text(5, seen[4]);
        job.price = whole_or_none(q, 6);
        job.paid = whole_or_none(q, 7);
        job.expenses = whole_or_none(q, 8);
        jobs.append(std::move(job));
    }
    return jobs;
}

}  // namespace

MoneyTotals Storage::money_totals(const QString& start, const QString& end) const {
    // Dates compared as text (ISO dates order as text); the range runs over idx_jobs_date.
    static const QByteArray sql =
        QStringLiteral(
            "SELECT COUNT(*), SUM(%1), SUM(%2), SUM(max(0, %3 - %1))"
            " FROM jobs j WHERE j.job_date BETWEEN ?1 AND ?2")
            .arg(kopecks_of("paid"), kopecks_of("expenses"), kopecks_of("price"))
            .toUtf8();
    SqliteReader q(conn, sql.constData());
    q.bind(1, start);
    q.bind(2, end);
    MoneyTotals totals;
    if (q.next()) {
        totals.job_count = q.integer(0);
        totals.received_kopecks = q.integer(1);
        totals.expenses_kopecks = q.integer(2);
        totals.debt_kopecks = q.integer(3);
    }
    return totals;
}

QVector<MoneyJob> Storage::money_jobs(const QString& start, const QString& end, int limit,
                                      const MoneyJob* after) const {
    if (!after) {
        SqliteReader q(conn, MONEY_JOBS_SELECT
                       " WHERE j.job_date BETWEEN ?1 AND ?2" MONEY_JOBS_ORDER " LIMIT ?3");
        q.bind(1, start);
        q.bind(2, end);
        q.bind(3, limit);
        return read_jobs(q);
    }
    // The next page starts below the last job read: the index range runs from its date down.
    SqliteReader q(conn, MONEY_JOBS_SELECT
                   " WHERE j.job_date BETWEEN ?1 AND ?2"
                   " AND (j.job_date < ?2 OR j.id < ?3)" MONEY_JOBS_ORDER " LIMIT ?4");
    q.bind(1, start);
    q.bind(2, after->job_date);  // within start..end, as the job came from the period
    q.bind(3, after->id);
    q.bind(4, limit);
    return read_jobs(q);
}

QVector<MoneyJob> Storage::money_jobs() const {
    SqliteReader q(conn, MONEY_JOBS_SELECT MONEY_JOBS_ORDER);
    return read_jobs(q);
}
