/*
 * Serves one row per job record for the Today page's card list. set_jobs swaps the whole list
 * inside a model reset, and data builds each card's title, second line, tooltip, status and id
 * from the stored record on every call, caching no text.
 */
#include "ui/models/today_cards_model.h"

#include "app/values.h"
#include "ui/kit/display_text.h"

bool TodayCardsModel::set_jobs(std::vector<JobRecord> jobs) {
    if (jobs == jobs_) return false;
    beginResetModel();
    jobs_ = std::move(jobs);
    endResetModel();
    return true;
}

int TodayCardsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(jobs_.size());
}

QVariant TodayCardsModel::data(const QModelIndex& index, int role) const {
    // A stale index past the end of the list gets an empty value rather than reading out of range.
    if (!index.isValid() || index.row() >= int(jobs_.size())) return {};
    const JobRecord& job = jobs_[index.row()];
    switch (role) {
        case TITLE_ROLE:
        case Qt::DisplayRole:
            return readable_date(job.job_date) + QStringLiteral(" — ") + job.work_type;
        case LINE_ROLE:
            // With details the text is the client's name, ". ", the details; with none the comment
            // stands in, and with both empty the text ends in ". ".
            return job.client_name + QStringLiteral(". ") +
                   (job.details.isEmpty() ? job.comment : job.details);
        case Qt::ToolTipRole:
            // The tooltip reuses the two roles above, so it always matches the card's title and
            // line.
            return plain_tool_tip(data(index, TITLE_ROLE).toString() + QLatin1Char('\n') +
                                  data(index, LINE_ROLE).toString());
        case STATUS_ROLE:
            return job.status;
        case JOB_ID_ROLE:
            return job.id;
    }
    return {};
}
