#include "ui/models/jobs_table_model.h"

#include <QFont>
#include <algorithm>
#include <numeric>

#include "app/values.h"
#include "ui/kit/display_text.h"
#include "ui/logic/jobs_filter.h"

void JobsTableModel::set_jobs(std::vector<JobRecord> jobs) {
    beginResetModel();
    jobs_ = std::move(jobs);
    search_texts_.clear();
    search_texts_.reserve(jobs_.size());
    for (const JobRecord& job : jobs_) search_texts_.push_back(job_search_text(job));
    refilter(false);
    endResetModel();
}

void JobsTableModel::set_search(const QString& search) {
    const QString needle = job_search_needle(search);
    if (needle == needle_) return;
    // Typing on only narrows what is shown: filter the shown rows, not all of them.
    const bool narrowing = !needle_.isEmpty() && needle.contains(needle_);
    needle_ = needle;
    beginResetModel();
    refilter(narrowing);
    endResetModel();
}

void JobsTableModel::refilter(bool narrowing) {
    if (needle_.isEmpty()) {
        shown_.resize(jobs_.size());
        std::iota(shown_.begin(), shown_.end(), 0);
        return;
    }
    std::vector<int> kept;
    if (narrowing) {
        for (int i : shown_)
            if (search_texts_[i].contains(needle_)) kept.push_back(i);
    } else {
        for (int i = 0; i < int(jobs_.size()); ++i)
            if (search_texts_[i].contains(needle_)) kept.push_back(i);
    }
    shown_ = std::move(kept);
}

void JobsTableModel::insert_sorted(JobRecord job) {
    const auto at = std::lower_bound(jobs_.begin(), jobs_.end(), job, job_listed_before);
    const auto offset = at - jobs_.begin();
    search_texts_.insert(search_texts_.begin() + offset, job_search_text(job));
    jobs_.insert(at, std::move(job));
}

void JobsTableModel::update_job(long long id, const std::optional<JobRecord>& job) {
    const auto old =
        std::find_if(jobs_.begin(), jobs_.end(), [id](const JobRecord& j) { return j.id == id; });
    if (old != jobs_.end() && job && !job_listed_before(*job, *old) &&
        !job_listed_before(*old, *job)) {
        // Same place in the order (same date): the row changes in place.
        const auto offset = old - jobs_.begin();
        *old = *job;
        search_texts_[offset] = job_search_text(*job);
        const bool was_shown = std::find(shown_.begin(), shown_.end(), int(offset)) != shown_.end();
        const bool is_shown = needle_.isEmpty() || search_texts_[offset].contains(needle_);
        if (was_shown && is_shown) {
            const int row =
                int(std::find(shown_.begin(), shown_.end(), int(offset)) - shown_.begin());
            Q_EMIT dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
            return;
        }
        beginResetModel();
        refilter(false);
        endResetModel();
        return;
    }
    beginResetModel();
    if (old != jobs_.end()) {
        search_texts_.erase(search_texts_.begin() + (old - jobs_.begin()));
        jobs_.erase(old);
    }
    if (job) insert_sorted(*job);
    refilter(false);
    endResetModel();
}

void JobsTableModel::replace_client_jobs(long long client_id, std::vector<JobRecord> jobs) {
    beginResetModel();
    std::vector<JobRecord> kept;
    std::vector<QString> kept_texts;
    kept.reserve(jobs_.size());
    kept_texts.reserve(jobs_.size());
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].client_id == client_id) continue;
        kept.push_back(std::move(jobs_[i]));
        kept_texts.push_back(std::move(search_texts_[i]));
    }
    jobs_ = std::move(kept);
    search_texts_ = std::move(kept_texts);
    for (JobRecord& job : jobs) insert_sorted(std::move(job));
    refilter(false);
    endResetModel();
}

long long JobsTableModel::job_id_at(int row) const {
    return row >= 0 && row < int(shown_.size()) ? jobs_[shown_[row]].id : 0;
}

int JobsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int JobsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant JobsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(shown_.size())) return {};
    const JobRecord& job = jobs_[shown_[index.row()]];
    switch (role) {
        case Qt::ToolTipRole:
            return plain_tool_tip(data(index, Qt::DisplayRole).toString());
        case Qt::DisplayRole:
            switch (index.column()) {
                case DATE:
                    return display_date(job.job_date);
                case CLIENT:
                    return job.client_name;
                case WORK:
                    return job.work_type;
                case STATUS:
                    return job.status;
                case CALL:
                    return display_date(job.next_contact);
                case PAID:
                    return display_money(job.paid);
                case NET:
                    return display_money(job.net());
            }
            return {};
        case JOB_ID_ROLE:
            return job.id;
        case Qt::FontRole:
            if (index.column() == CLIENT || index.column() == WORK) return demi_bold_font();
            if (index.column() == STATUS) return bold_font();
            return {};
        case Qt::BackgroundRole:
            if (index.column() == STATUS) return status_colour(job.status);
            return {};
    }
    return {};
}

QVariant JobsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList headers = {QStringLiteral("Дата"),         QStringLiteral("Клиент"),
                                        QStringLiteral("Работа"),       QStringLiteral("Статус"),
                                        QStringLiteral("Созвон"),       QStringLiteral("Получено"),
                                        QStringLiteral("Чистый\nдоход")};
    return section >= 0 && section < headers.size() ? QVariant(headers.at(section)) : QVariant();
}
