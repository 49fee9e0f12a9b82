// Money reads: sums over the job-date index and the jobs list as typed records read straight
// from SQLite (no QVariant per cell; the money CSV reads every job).
#include "storage/money.h"

#include <sqlite3.h>

#include <QHash>
#include <QSqlDriver>
#include <cmath>

#include "storage/storage.h"

namespace {

// A job whose kopeck column is empty (older data) counts its rouble figure.
const char* const KOPECKS_OF = "ifnull(j.%1_kopecks, CAST(ifnull(j.%1, 0) AS INTEGER) * 100)";

QString kopecks_of(const char* money) {
    return QString::fromLatin1(KOPECKS_OF).arg(QLatin1String(money));
}

sqlite3* handle_of(const QSqlDatabase& conn) {
    const QVariant handle = conn.driver() ? conn.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StorageError(QStringLiteral("Ошибка базы данных: соединение SQLite недоступно"));
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    if (!db) throw StorageError(QStringLiteral("Ошибка базы данных: соединение SQLite закрыто"));
    return db;
}

// One prepared statement on the Qt connection's handle, finalised on every way out.
class Statement {
public:
    Statement(const QSqlDatabase& conn, const QString& sql) : db_(handle_of(conn)) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QString& value) {
        const QByteArray text = value.toUtf8();
        if (sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail();
    }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    QString text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
    }
    // The same text for equal values: dates, names, statuses and payment methods repeat across
    // thousands of jobs, and one shared copy saves an allocation per cell.
    QString shared_text(int column, QHash<QByteArray, QString>& seen) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!data) return QString();
        const QByteArray key = QByteArray::fromRawData(data, sqlite3_column_bytes(stmt_, column));
        const auto it = seen.constFind(key);
        if (it != seen.constEnd()) return *it;
        const QString value = QString::fromUtf8(key);
        seen.insert(QByteArray(key.constData(), key.size()), value);
        return value;
    }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    // Whole roubles as the store reads them: a fraction cut toward zero, no number = nullopt.
    std::optional<long long> whole(int column) const {
        switch (sqlite3_column_type(stmt_, column)) {
            case SQLITE_INTEGER:
                return sqlite3_column_int64(stmt_, column);
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(stmt_, column);
                if (!std::isfinite(d)) return std::nullopt;
                return static_cast<long long>(std::trunc(d));
            }
            case SQLITE_TEXT: {
                bool ok = false;
                const QString t = text(column).trimmed();
                const long long n = t.toLongLong(&ok);
                if (ok) return n;
                const double d = t.toDouble(&ok);
                if (ok && std::isfinite(d)) return static_cast<long long>(std::trunc(d));
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

private:
    [[noreturn]] void fail() {
        throw StorageError(QStringLiteral("Ошибка базы данных: ") +
                           QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

const QString JOBS_SELECT = QStringLiteral(
    "SELECT j.id, j.job_date, c.name, j.work_type, j.status, j.payment_method, j.price, j.paid,"
    " j.expenses FROM jobs j JOIN clients c ON c.id = j.client_id");
const QString JOBS_ORDER = QStringLiteral(" ORDER BY j.job_date DESC, j.id DESC");

QVector<MoneyJob> read_jobs(Statement& q) {
    QVector<MoneyJob> jobs;
    QHash<QByteArray, QString> seen[5];
    while (q.step()) {
        MoneyJob job;
        job.id = q.integer(0);
        job.job_date = q.shared_text(1, seen[0]);
        job.client_name = q.shared_text(2, seen[1]);
        job.work_type = q.shared_text(3, seen[2]);
        job.status = q.shared_text(4, seen[3]);
        job.payment_method = q.shared_text(5, seen[4]);
        job.price = q.whole(6);
        job.paid = q.whole(7);
        job.expenses = q.whole(8);
        jobs.append(std::move(job));
    }
    return jobs;
}

}  // namespace

MoneyTotals Storage::money_totals(const QString& start, const QString& end) const {
    // Dates compared as text (ISO dates order as text); the range runs over idx_jobs_date.
    Statement q(conn, QStringLiteral("SELECT COUNT(*), SUM(%1), SUM(%2), SUM(max(0, %3 - %1))"
                                     " FROM jobs j WHERE j.job_date BETWEEN ?1 AND ?2")
                          .arg(kopecks_of("paid"), kopecks_of("expenses"), kopecks_of("price")));
    q.bind(1, start);
    q.bind(2, end);
    MoneyTotals totals;
    if (q.step()) {
        totals.job_count = q.integer(0);
        totals.received_kopecks = q.integer(1);
        totals.expenses_kopecks = q.integer(2);
        totals.debt_kopecks = q.integer(3);
    }
    return totals;
}

QVector<MoneyJob> Storage::money_jobs(const QString& start, const QString& end) const {
    Statement q(conn,
                JOBS_SELECT + QStringLiteral(" WHERE j.job_date BETWEEN ?1 AND ?2") + JOBS_ORDER);
    q.bind(1, start);
    q.bind(2, end);
    return read_jobs(q);
}

QVector<MoneyJob> Storage::money_jobs() const {
    Statement q(conn, JOBS_SELECT + JOBS_ORDER);
    return read_jobs(q);
}
