/*
 * Decides which job rows the jobs table's search keeps. Each row's seven text fields are joined
 * with blanks and folded, the search is trimmed and folded the same way, and a plain substring
 * test decides.
 */
#include "ui/logic/jobs_filter.h"

#include <QStringList>

#include "app/search_fold.h"

namespace {
QString joined(std::initializer_list<QString> parts) {
    qsizetype size = 0;
    // One extra character per part leaves room for the separating blank.
    for (const QString& part : parts) size += part.size() + 1;
    QString text;
    text.reserve(size);
    for (const QString& part : parts) {
        // A blank goes before every part but the first, even after empty parts. For example, "A",
        // "", "B" give "A  B", so a search can only span two fields by including the blank.
        if (!text.isEmpty() || &part != parts.begin()) text += QLatin1Char(' ');
        text += part;
    }
    return fold_for_search(text);
}
}  // namespace

QString job_search_text(const Row& job) {
    return joined({job.text(QStringLiteral("client_name")), job.text(QStringLiteral("work_type")),
                   job.text(QStringLiteral("details")), job.text(QStringLiteral("comment")),
                   job.text(QStringLiteral("status")), job.text(QStringLiteral("town")),
                   job.text(QStringLiteral("trees"))});
}

QString job_search_needle(const QString& search) {
    return fold_for_search(search.trimmed());
}

Rows filter_jobs(const Rows& jobs, const QString& search) {
    const QString needle = job_search_needle(search);
    // An empty needle returns the rows unchanged, order included.
    if (needle.isEmpty()) return jobs;
    Rows kept;
    for (const Row& job : jobs)
        if (job_search_text(job).contains(needle)) kept.append(job);
    return kept;
}
