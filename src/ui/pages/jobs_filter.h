#pragma once
// The jobs table's search rule, apart from any widget.
#include <QString>

#include "storage/row.h"

// The text a job is found by: client name, work type, details, comment, status, the client's
// town and trees, joined by one blank and lower-cased.
QString job_search_text(const Row& job);

// Jobs whose search text holds the trimmed, lower-cased search as a plain substring, in their
// given order; all jobs for an empty search.
Rows filter_jobs(const Rows& jobs, const QString& search);
