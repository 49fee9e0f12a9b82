#include "documents/core/document_reads.h"

#include <string>

#include "storage/sqlite_reader.h"
#include "storage/storage.h"

namespace {

// The jobs query's join: a job whose client is gone is not listed.
constexpr const char* DOCUMENT_JOB_SELECT =
    "SELECT j.id, j.client_id, j.job_date, j.status, j.work_type, j.details, j.comment,"
    " j.payment_method, j.price, j.paid, j.paid_kopecks, c.name, c.phone, c.address, c.town"
    " FROM jobs j JOIN clients c ON c.id = j.client_id";

// An empty or missing date passes any period; others are compared as text.
constexpr const char* IN_PERIOD_OR_UNDATED =
    " (j.job_date IS NULL OR j.job_date = '' OR (j.job_date >= ?1 AND j.job_date <= ?2))";

constexpr const char* NEWEST_FIRST = " ORDER BY j.job_date DESC, j.id DESC";

std::vector<DocumentJob> read_document_jobs(SqliteReader& r) {
    // Dates, statuses, work types and the client columns repeat across rows: one copy each.
    QHash<QByteArray, QString> seen;
    std::vector<DocumentJob> jobs;
    while (r.next()) {
        DocumentJob job;
        job.id = r.integer(0);
        job.client_id = r.integer(1);
        job.job_date = r.shared_text(2, seen);
        job.status = r.shared_text(3, seen);
        job.work_type = r.shared_text(4, seen);
        job.details = r.text(5);
        job.comment = r.text(6);
        job.payment_method = r.shared_text(7, seen);
        job.price = r.whole(8);
        job.paid = r.whole(9);
        job.paid_kopecks = r.integer(10);
        job.client_name = r.shared_text(11, seen);
        job.phone = r.shared_text(12, seen);
        job.address = r.shared_text(13, seen);
        job.town = r.shared_text(14, seen);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace

std::vector<DocumentJob> read_period_jobs(const Storage& storage, const QString& start,
                                          const QString& end) {
    const std::string sql =
        std::string(DOCUMENT_JOB_SELECT) + " WHERE" + IN_PERIOD_OR_UNDATED + NEWEST_FIRST;
    SqliteReader r(storage.conn, sql.c_str());
    r.bind(1, start);
    r.bind(2, end);
    return read_document_jobs(r);
}

std::vector<DocumentJob> read_client_jobs(const Storage& storage, long long client_id) {
    const std::string sql =
        std::string(DOCUMENT_JOB_SELECT) + " WHERE j.client_id = ?1" + NEWEST_FIRST;
    SqliteReader r(storage.conn, sql.c_str());
    r.bind(1, client_id);
    return read_document_jobs(r);
}

QHash<long long, std::vector<ExpenseLine>> read_period_expense_lines(const Storage& storage,
                                                                     const QString& start,
                                                                     const QString& end) {
    const std::string sql = std::string(
                                "SELECT e.job_id, e.amount_kopecks, e.comment, ifnull(k.name, ?3)"
                                " FROM work_expenses e JOIN jobs j ON j.id = e.job_id"
                                " LEFT JOIN expense_categories k ON k.id = e.category_id WHERE") +
                            IN_PERIOD_OR_UNDATED + " ORDER BY e.job_id, e.id";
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

std::vector<JobSummary> read_job_summaries(const Storage& storage) {
    SqliteReader r(storage.conn,
                   "SELECT j.id, j.client_id, j.job_date, j.status, j.work_type, j.paid"
                   " FROM jobs j JOIN clients c ON c.id = j.client_id"
                   " ORDER BY j.job_date DESC, j.id DESC");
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
