#pragma once
// The jobs table's search rule, apart from any widget.
#include <QString>

#include "storage/row.h"

// The text a job is found by: client name, work type, details, comment, status, the client's
// town and trees, joined by one blank and folded for search (fold_for_search: case, ё = е).
// The jobs table keeps the same pieces folded one by one (JobsTableModel).
QString job_search_text(const Row& job);

// The search as it is compared: trimmed and folded.
QString job_search_needle(const QString& search);

// Jobs whose search text holds the trimmed, folded search as a plain substring, in their
// given order; all jobs for an empty search.
Rows filter_jobs(const Rows& jobs, const QString& search);
