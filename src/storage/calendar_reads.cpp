// Reads for the phone calendar file, typed straight from SQLite: a year of a large business is
// thousands of events.
#include "storage/calendar_reads.h"

#include "app/values.h"
#include "storage/sqlite_reader.h"
#include "storage/storage.h"

std::vector<CalendarJob> calendar_jobs(const Storage& storage, const QString& from,
                                       const QString& to) {
    // Besides the period read as text over the date index, every date not in the padded form
    // (2025-5-7): the caller reads each date as a day and keeps those within the period.
    SqliteReader q(storage.conn,
                   "SELECT j.id, j.uuid, j.job_date, j.status, j.work_type, j.details, j.comment,"
                   " j.updated_at,"
                   " ifnull(j.price_kopecks, CAST(ifnull(j.price, 0) AS INTEGER) * 100),"
                   " ifnull(j.paid_kopecks, CAST(ifnull(j.paid, 0) AS INTEGER) * 100),"
                   " c.name, c.phone, c.phone2, c.town, c.address, c.trees, c.site_access"
                   " FROM jobs j JOIN clients c ON c.id = j.client_id"
                   " WHERE COALESCE(j.status, '') <> ?3"
                   " AND (j.job_date BETWEEN ?1 AND ?2 OR length(j.job_date) BETWEEN 1 AND 9)"
                   " ORDER BY j.job_date, j.id");
    q.bind(1, from);
    q.bind(2, to);
    q.bind(3, QStringLiteral("Отменено"));
    std::vector<CalendarJob> jobs;
    TextPool pool;
    while (q.next()) {
        CalendarJob j;
        j.id = q.integer(0);
        j.uuid = q.text(1);
        j.job_date = q.shared_text(2, pool);
        j.status = q.shared_text(3, pool);
        j.work_type = q.shared_text(4, pool);
        j.details = q.text(5);
        j.comment = q.text(6);
        j.updated_at = q.text(7);
        j.price_kopecks = q.integer(8);
        j.paid_kopecks = q.integer(9);
        j.client_name = q.shared_text(10, pool);
        j.phone = q.shared_text(11, pool);
        j.phone2 = q.shared_text(12, pool);
        j.town = q.shared_text(13, pool);
        j.address = q.shared_text(14, pool);
        j.trees = q.shared_text(15, pool);
        j.site_access = q.shared_text(16, pool);
        jobs.push_back(std::move(j));
    }
    return jobs;
}

QHash<long long, QString> client_phones(const Storage& storage) {
    SqliteReader q(storage.conn, "SELECT id, phone, phone2 FROM clients");
    QHash<long long, QString> phones;
    while (q.next()) phones.insert(q.integer(0), combined_phone(q.text(1), q.text(2)));
    return phones;
}
