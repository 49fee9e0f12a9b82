/*
 * Gives each job row one lower-cased search text built from seven fields, and keeps the rows whose
 * text contains the trimmed, lower-cased search.
 */
#include "ui/pages/jobs_filter.h"

#include <QStringList>

QString job_search_text(const Row& job) {
    static const QStringList FIELDS = {"client_name", "work_type", "details", "comment",
                                       "status",      "town",      "trees"};
    QStringList parts;
    parts.reserve(FIELDS.size());
    for (const QString& field : FIELDS) parts.append(job.text(field));
    // The single blank keeps the ends of neighbouring fields apart in the joined text.
    return parts.join(QLatin1Char(' ')).toLower();
}

Rows filter_jobs(const Rows& jobs, const QString& search) {
    const QString needle = search.trimmed().toLower();
    // A blank search returns a copy of the input rows unchanged.
    if (needle.isEmpty()) return jobs;
    Rows kept;
    for (const Row& job : jobs)
        if (job_search_text(job).contains(needle)) kept.append(job);
    return kept;
}
