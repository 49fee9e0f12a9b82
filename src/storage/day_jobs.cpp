// The jobs of a span of days, as the calendar reads them for its grid.
#include "storage/sqlite_reader.h"
#include "storage/storage.h"
#include "storage/store_util.h"

QVector<DayJob> Storage::jobs_between(const QString& from, const QString& to) const {
    SqliteReader st(conn,
                    "SELECT j.id, j.client_id, j.job_date, c.name, j.work_type, j.status "
                    "FROM jobs j JOIN clients c ON c.id = j.client_id "
                    "WHERE j.job_date >= ?1 AND j.job_date <= ?2 "
                    "ORDER BY j.job_date DESC, j.id DESC");
    st.bind(1, nonnull(from));
    st.bind(2, nonnull(to));
    QVector<DayJob> out;
    while (st.next())
        out.append({st.integer(0), st.integer(1), st.text(2), st.text(3), st.text(4), st.text(5)});
    return out;
}
