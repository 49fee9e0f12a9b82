#include "documents/core/document_reads.h"

#include <string>

#include "storage/sqlite_reader.h"
#include "storage/storage.h"

namespace {

constexpr const char* DOCUMENT_JOB_COLUMNS =
    "SELECT j.id, j.client_id, j.job_date, j.status, j.work_type, j.details, j.comment,"
    " j.payment_method, j.price, j.paid, j.paid_kopecks";

// An empty or missing date passes any period; others are compared as text.
constexpr const char* IN_PERIOD_OR_UNDATED =
    " (j.job_date IS NULL OR j.job_date = '' OR (j.job_date >= ?1 AND j.job_date <= ?2))";

constexpr const char* NEWEST_FIRST = " ORDER BY j.job_date DESC, j.id DESC";

// The previous row's text of one column: a list read in date order repeats each date over many
// rows, and comparing with the last bytes is cheaper than looking the shared copy up.
struct LastText {
    bool set = false;
    QByteArray bytes;
    QString text;
};

QString repeated_text(const SqliteReader& r, int column, LastText& last,
                      QHash<QByteArray, QString>& seen) {
    const QByteArrayView bytes = r.bytes(column);
    if (last.set && bytes == last.bytes) return last.text;
    last.set = true;
    last.bytes = bytes.toByteArray();
    last.text = r.shared_text(column, seen);
    return last.text;
}

// Reads the job columns of DOCUMENT_JOB_COLUMNS; the client's texts come from `client` (a job
// for which it gives nothing is not listed).
template <typename ClientOf>
std::vector<DocumentJob> read_document_jobs(SqliteReader& r, ClientOf client) {
    // Dates, statuses, work types and payment methods repeat across rows: one copy each.
    QHash<QByteArray, QString> seen;
    LastText date;
    std::vector<DocumentJob> jobs;
    while (r.next()) {
        DocumentJob job;
        job.client_id = r.integer(1);
        const ClientTexts* texts = client(job.client_id);
        if (!texts) continue;
        job.id = r.integer(0);
        job.job_date = repeated_text(r, 2, date, seen);
        job.status = r.shared_text(3, seen);
        job.work_type = r.shared_text(4, seen);
        job.details = r.text(5);
        job.comment = r.text(6);
        job.payment_method = r.shared_text(7, seen);
        job.price = r.whole(8);
        job.paid = r.whole(9);
        job.paid_kopecks = r.integer(10);
        job.client_name = texts->name;
        job.phone = texts->phone;
        job.address = texts->address;
        job.town = texts->town;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace

ClientTextMap read_client_texts(const Storage& storage) {
    SqliteReader r(storage.conn, "SELECT id, name, phone, address, town FROM clients");
    ClientTextMap clients;
    while (r.next()) clients.insert(r.integer(0), {r.text(1), r.text(2), r.text(3), r.text(4)});
    return clients;
}

std::vector<DocumentJob> read_period_jobs(const Storage& storage, const QString& start,
                                          const QString& end) {
    return read_period_jobs(storage, start, end, read_client_texts(storage));
}

std::vector<DocumentJob> read_period_jobs(const Storage& storage, const QString& start,
                                          const QString& end, const ClientTextMap& clients) {
    // The clients' texts are joined here from one read of the clients rather than by SQL: a
    // lookup of the client per job costs more than reading every client once.
    const std::string sql = std::string(DOCUMENT_JOB_COLUMNS) + " FROM jobs j WHERE" +
                            IN_PERIOD_OR_UNDATED + NEWEST_FIRST;
    SqliteReader r(storage.conn, sql.c_str());
    r.bind(1, start);
    r.bind(2, end);
    return read_document_jobs(r, [&clients](long long id) -> const ClientTexts* {
        const auto it = clients.constFind(id);
        return it == clients.constEnd() ? nullptr : &*it;
    });
}

std::vector<DocumentJob> read_client_jobs(const Storage& storage, long long client_id) {
    // One client: its texts are read once, and a client that is gone has no jobs listed.
    SqliteReader c(storage.conn, "SELECT name, phone, address, town FROM clients WHERE id = ?1");
    c.bind(1, client_id);
    if (!c.next()) return {};
    const ClientTexts texts{c.text(0), c.text(1), c.text(2), c.text(3)};
    const std::string sql =
        std::string(DOCUMENT_JOB_COLUMNS) + " FROM jobs j WHERE j.client_id = ?1" + NEWEST_FIRST;
    SqliteReader r(storage.conn, sql.c_str());
    r.bind(1, client_id);
    return read_document_jobs(r, [&texts](long long) { return &texts; });
}

QHash<long long, std::vector<ExpenseLine>> read_period_expense_lines(const Storage& storage,
                                                                     const QString& start,
                                                                     const QString& end) {
    // The period's job ids come from the date index alone; the lines are then read in table
    // order (their id order) without a lookup of each line's job.
    const std::string sql =
        std::string(
            "SELECT e.job_id, e.amount_kopecks, e.comment, ifnull(k.name, ?3)"
            " FROM work_expenses e LEFT JOIN expense_categories k ON k.id = e.category_id"
            " WHERE +e.job_id IN (SELECT j.id FROM jobs j WHERE") +
        IN_PERIOD_OR_UNDATED + ") ORDER BY e.id";
    SqliteReader r(storage.conn, sql.c_str());
    r.bind(1, start);
    r.bind(2, end);
    r.bind(3, OTHER_EXPENSE_CATEGORY);
    QHash<QByteArray, QString> seen;
    QHash<long long, std::vector<ExpenseLine>> lines;
    while (r.next())
        lines[r.integer(0)].push_back({r.integer(1), r.text(2), r.shared_text(3, seen)});
    return lines;
}

std::vector<JobSummary> read_job_summaries(const Storage& storage, bool completed_only) {
    // A plain scan of the table: no order asked, so no index walk with a lookup per job. Jobs
    // whose client is gone stay out, as in the jobs query.
    std::string sql =
        "SELECT j.id, j.client_id, j.job_date, j.status, j.work_type, j.paid FROM jobs j"
        " WHERE +j.client_id IN (SELECT id FROM clients)";
    if (completed_only) sql += " AND j.status = ?1";
    SqliteReader r(storage.conn, sql.c_str());
    if (completed_only) r.bind(1, QStringLiteral("Выполнено"));
    QHash<QByteArray, QString> seen;
    std::vector<JobSummary> jobs;
    while (r.next())
        jobs.push_back({r.integer(0), r.integer(1), r.shared_text(2, seen), r.shared_text(3, seen),
                        r.shared_text(4, seen), r.whole(5)});
    return jobs;
}

QHash<long long, ClientContact> read_call_contacts(const Storage& storage, const QString& start,
                                                   const QString& end) {
    SqliteReader r(storage.conn,
                   "SELECT c.id, c.phone, c.town, c.address FROM clients c WHERE c.id IN"
                   " (SELECT client_id FROM jobs WHERE next_contact >= ?1 AND next_contact <= ?2)");
    r.bind(1, start);
    r.bind(2, end);
    QHash<long long, ClientContact> contacts;
    while (r.next()) contacts.insert(r.integer(0), {r.text(1), r.text(2), r.text(3)});
    return contacts;
}
