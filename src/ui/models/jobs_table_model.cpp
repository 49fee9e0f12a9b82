/*
 * Keeps jobs_ in the store's order, search_ parallel to it at the same indexes, and shown_ as the
 * indexes of jobs_ whose search text holds needle_. Each insert or erase in jobs_ makes the same
 * change in search_ at the same index, so the two stay aligned. refilter then rebuilds shown_ from
 * them. A read in pieces goes begin_jobs, then any number of append_jobs, then finish_jobs. While
 * it is incomplete, last_read_ marks where the read stopped, and insert_sorted leaves out records
 * that fall after it.
 */
#include "ui/models/jobs_table_model.h"

#include <algorithm>
#include <numeric>

#include "app/search_fold.h"
#include "app/values.h"
#include "ui/kit/display_text.h"
#include "ui/logic/jobs_filter.h"

// The pieces of a job's search text, in the order job_search_text joins them.
#define JOB_SEARCH_PIECES(job) \
    { job.client_name, job.work_type, job.details, job.comment, job.status, job.town, job.trees }

// Dates go through display_date and amounts through display_money. Client and work are demi-bold,
// the status is bold, and the status cell is coloured. All three fonts are made once here, not per
// cell.
JobsTableModel::JobsTableModel(QObject* parent)
    : QAbstractTableModel(parent),
      search_(7, fold_for_search),
      style_{display_date, display_money, demi_bold_font(), demi_bold_font(), bold_font(), true} {}

void JobsTableModel::set_jobs(std::vector<JobRecord> jobs) {
    begin_jobs(std::move(jobs), true);
}

void JobsTableModel::begin_jobs(std::vector<JobRecord> first, bool complete) {
    beginResetModel();
    jobs_ = std::move(first);
    search_.clear();
    search_.reserve(jobs_.size());
    for (const JobRecord& job : jobs_) search_.append(JOB_SEARCH_PIECES(job));
    // An empty first piece counts as complete even when more was announced, since no last job
    // exists to continue after.
    complete_ = complete || jobs_.empty();
    last_read_ = complete_ ? JobRecord{} : jobs_.back();
    // This is not narrowing: shown_ still holds indexes into the records just replaced.
    refilter(false);
    endResetModel();
}

void JobsTableModel::append_jobs(std::vector<JobRecord> next) {
    if (next.empty()) return;
    const int first = int(jobs_.size());
    last_read_ = next.back();
    // The vector grows by at least half, so many small pieces do not each move every record. For
    // example, with 1000 jobs at capacity 1000 and 200 arriving, room is made for max(1200, 1500)
    // = 1500.
    if (jobs_.capacity() < jobs_.size() + next.size())
        jobs_.reserve(std::max(jobs_.size() + next.size(), jobs_.size() * 3 / 2));
    for (JobRecord& job : next) {
        search_.append(JOB_SEARCH_PIECES(job));
        jobs_.push_back(std::move(job));
    }
    // The new jobs follow every kept one in the order, so their rows go at the end.
    std::vector<int> added;
    // With no search, every new index is shown; with first = 1000 and three new jobs, added is
    // {1000, 1001, 1002}.
    if (needle_.isEmpty()) {
        added.resize(jobs_.size() - first);
        std::iota(added.begin(), added.end(), first);
    } else {
        // The finder is made once for the needle and then asked for each new index.
        const SearchPieces::Finder finder = search_.contains(needle_);
        for (int i = first; i < int(jobs_.size()); ++i)
            if (finder(i)) added.push_back(i);
    }
    if (added.empty()) return;
    // The rows are inserted at the end rather than resetting the model, so the rows the view
    // already shows stay as they were.
    beginInsertRows({}, int(shown_.size()), int(shown_.size() + added.size()) - 1);
    shown_.insert(shown_.end(), added.begin(), added.end());
    endInsertRows();
}

void JobsTableModel::reserve(std::size_t jobs) {
    jobs_.reserve(jobs);
    search_.reserve(jobs);
}

void JobsTableModel::finish_jobs() {
    complete_ = true;
    // No signal is needed here, because each piece's rows were already inserted as they came.
    last_read_ = JobRecord{};
}

void JobsTableModel::set_search(const QString& search) {
    // The needle is compared after job_search_needle, so edits that leave it the same change
    // nothing.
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
    const SearchPieces::Finder finder = search_.contains(needle_);
    std::vector<int> kept;
    if (narrowing) {
        for (int i : shown_)
            if (finder(i)) kept.push_back(i);
    } else {
        for (int i = 0; i < int(jobs_.size()); ++i)
            if (finder(i)) kept.push_back(i);
    }
    shown_ = std::move(kept);
}

void JobsTableModel::insert_sorted(JobRecord job) {
    // Jobs after the last one read are not kept yet: the next piece of the read brings them.
    if (!complete_ && job_listed_before(last_read_, job)) return;
    // jobs_ must already be sorted by job_listed_before; lower_bound places the job before the
    // first record that is not listed before it.
    const auto at = std::lower_bound(jobs_.begin(), jobs_.end(), job, job_listed_before);
    // The offset is taken before jobs_.insert, which may invalidate `at`.
    const auto offset = at - jobs_.begin();
    search_.insert(int(offset), JOB_SEARCH_PIECES(job));
    jobs_.insert(at, std::move(job));
}

void JobsTableModel::update_job(long long id, const std::optional<JobRecord>& job) {
    const auto old =
        std::find_if(jobs_.begin(), jobs_.end(), [id](const JobRecord& j) { return j.id == id; });
    // When neither record is listed before the other, both have the same place in the order, so
    // the record is overwritten where it is and needs no move.
    if (old != jobs_.end() && job && !job_listed_before(*job, *old) &&
        !job_listed_before(*old, *job)) {
        // Same place in the order (same date): the row changes in place.
        const int offset = int(old - jobs_.begin());
        *old = *job;
        search_.replace(offset, JOB_SEARCH_PIECES((*job)));
        // This is a linear search for the job's index among the shown rows; its position there is
        // the view row.
        const auto shown_at = std::find(shown_.begin(), shown_.end(), offset);
        const bool was_shown = shown_at != shown_.end();
        const bool is_shown = needle_.isEmpty() || search_.contains(needle_)(offset);
        // Only a row that stays shown gets a plain dataChanged. A row that appears or disappears
        // changes other rows' numbers, so shown_ is rebuilt under a reset.
        if (was_shown && is_shown) {
            const int row = int(shown_at - shown_.begin());
            Q_EMIT dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
            return;
        }
        beginResetModel();
        refilter(false);
        endResetModel();
        return;
    }
    // Otherwise the old record, if any, is removed and the new one is placed anew. nullopt only
    // deletes, and an unknown id with a record only inserts (subject to last_read_).
    beginResetModel();
    if (old != jobs_.end()) {
        // search_ is erased first, at an index taken from `old` before jobs_.erase invalidates it.
        search_.erase(int(old - jobs_.begin()));
        jobs_.erase(old);
    }
    if (job) insert_sorted(*job);
    refilter(false);
    endResetModel();
}

void JobsTableModel::replace_client_jobs(long long client_id, std::vector<JobRecord> jobs) {
    beginResetModel();
    // The mask is built before jobs_ changes, so search_.keep and remove_if drop the same indexes.
    std::vector<char> keep(jobs_.size());
    for (std::size_t i = 0; i < jobs_.size(); ++i) keep[i] = jobs_[i].client_id != client_id;
    search_.keep(keep);
    jobs_.erase(
        std::remove_if(jobs_.begin(), jobs_.end(),
                       [client_id](const JobRecord& j) { return j.client_id == client_id; }),
        jobs_.end());
    // Each job goes through insert_sorted, so during a read in pieces the client's jobs past
    // last_read_ are left for later pieces.
    for (JobRecord& job : jobs) insert_sorted(std::move(job));
    refilter(false);
    endResetModel();
}

long long JobsTableModel::job_id_at(int row) const {
    // Rows outside the shown range give 0.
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
    // The id role is answered before the column is checked, so it works in any column.
    if (role == JOB_ID_ROLE) return job.id;
    // The columns map to shared cells in the same order as the Column enum.
    static constexpr JobCell CELLS[COLUMN_COUNT] = {JobCell::DATE,   JobCell::CLIENT, JobCell::WORK,
                                                    JobCell::STATUS, JobCell::CALL,   JobCell::PAID,
                                                    JobCell::NET};
    if (index.column() < 0 || index.column() >= COLUMN_COUNT) return {};
    return job_cell_data({job.job_date, job.client_name, job.work_type, job.status,
                          job.next_contact, job.paid, job.net()},
                         CELLS[index.column()], role, style_);
}

QVariant JobsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList headers = {QStringLiteral("Дата"),         QStringLiteral("Клиент"),
                                        QStringLiteral("Работа"),       QStringLiteral("Статус"),
                                        QStringLiteral("Созвон"),       QStringLiteral("Получено"),
                                        QStringLiteral("Чистый\nдоход")};
    // A section past the seven titles gets an invalid value.
    return section >= 0 && section < headers.size() ? QVariant(headers.at(section)) : QVariant();
}
