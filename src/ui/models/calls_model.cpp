/*
 * Keeps every reminder of the read in reminders_, with texts_ as a parallel list of search texts
 * at the same indices, and rows_ as the indices of the reminders that pass the status filter and
 * search. A whole read or a filter change rebuilds rows_ inside a model reset. A read in pieces
 * starts with begin_reminders, feeds add_read and ends with finish_reminders, which only append
 * rows. replace_reminder and replace_reminders take reminders out, insert new ones at their sorted
 * place and refilter under a reset, because removal shifts the indices rows_ holds.
 */
#include "ui/models/calls_model.h"

#include <algorithm>

#include "ui/kit/display_text.h"

void CallsModel::set_reminders(QVector<CallReminder> reminders) {
    beginResetModel();
    reminders_ = std::move(reminders);
    texts_.clear();
    texts_.reserve(reminders_.size());
    for (const CallReminder& r : reminders_) texts_.append(r);
    held_.clear();
    // Marks the list as read; begin_reminders clears this again right after calling this method.
    complete_ = true;
    rows_ = filter_calls(reminders_, texts_, status_filter_, search_);
    endResetModel();
}

void CallsModel::begin_reminders() {
    set_reminders({});
    complete_ = false;
    last_read_ = CallReminder{};
}

void CallsModel::add_read(std::vector<CallReminder> read) {
    if (read.empty()) return;
    // Copied before the loop moves the reminders out, and taken even when the last one is held, so
    // the next piece starts after everything read so far.
    last_read_ = read.back();
    const int first = int(reminders_.size());
    for (CallReminder& r : read) {
        const int group = call_group(r);
        if (group != 0) {
            // Grows to group + 1 slots, so a first reminder of group 2 makes three slots; slot 0
            // stays empty because first-group reminders are never held.
            if (held_.size() <= std::size_t(group)) held_.resize(group + 1);
            held_[group].push_back(std::move(r));
            continue;
        }
        texts_.append(r);
        reminders_.append(std::move(r));
    }
    // Only first-group reminders were added, so they are the only new rows.
    append_rows(first);
}

void CallsModel::finish_reminders() {
    // A second call, or a call with no piece read in between, changes nothing.
    if (complete_) return;
    complete_ = true;
    last_read_ = CallReminder{};
    const int first = int(reminders_.size());
    for (std::vector<CallReminder>& group : held_) {
        // Read by date text as SQLite compares it; the list compares the texts as Qt does,
        // which differs only for unusual characters of an invalid date.
        const auto by_date = [](const CallReminder& a, const CallReminder& b) {
            return a.date < b.date;
        };
        // A group collected in read order is usually sorted already; the stable sort keeps the
        // read order among reminders with the same date.
        if (!std::is_sorted(group.begin(), group.end(), by_date))
            std::stable_sort(group.begin(), group.end(), by_date);
        // Groups are appended in slot order, so every group-1 reminder follows the shown first
        // group, and group 2 follows group 1.
        for (CallReminder& r : group) {
            texts_.append(r);
            reminders_.append(std::move(r));
        }
    }
    held_.clear();
    // Frees the buffers of a long read, not only their contents.
    held_.shrink_to_fit();
    append_rows(first);
}

void CallsModel::append_rows(int first) {
    // Reminders appended at the end of the list: their rows, if shown, follow every shown one.
    const QVector<int> added = filter_calls(reminders_, texts_, status_filter_, search_, first);
    if (added.isEmpty()) return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + added.size()) - 1);
    rows_ += added;
    endInsertRows();
}

void CallsModel::set_filter(const QString& status_filter, const QString& search) {
    beginResetModel();
    status_filter_ = status_filter;
    search_ = search;
    rows_ = filter_calls(reminders_, texts_, status_filter_, search_);
    endResetModel();
}

bool CallsModel::replace_reminder(long long job_id, const std::optional<CallReminder>& updated) {
    const auto it = std::find_if(reminders_.begin(), reminders_.end(),
                                 [job_id](const CallReminder& r) { return r.job_id == job_id; });
    if (it == reminders_.end()) return false;
    beginResetModel();
    const auto at = it - reminders_.begin();
    reminders_.remove(at);
    // Erased at the same index so texts_ stays parallel to reminders_.
    texts_.erase(int(at));
    if (updated) {
        const auto place =
            std::lower_bound(reminders_.begin(), reminders_.end(), *updated, call_listed_before) -
            reminders_.begin();
        reminders_.insert(place, *updated);
        texts_.insert(int(place), *updated);
    }
    rows_ = filter_calls(reminders_, texts_, status_filter_, search_);
    endResetModel();
    return true;
}

void CallsModel::replace_reminders(long long id, bool by_client,
                                   const QVector<CallReminder>& fresh) {
    beginResetModel();
    // Walks backwards so that removing index i never shifts an index still to be checked.
    for (qsizetype i = reminders_.size() - 1; i >= 0; --i) {
        const CallReminder& r = reminders_[i];
        if ((by_client ? r.client_id : r.job_id) != id) continue;
        reminders_.remove(i);
        texts_.erase(int(i));
    }
    for (const CallReminder& r : fresh) {
        const auto place =
            std::lower_bound(reminders_.begin(), reminders_.end(), r, call_listed_before) -
            reminders_.begin();
        reminders_.insert(place, r);
        texts_.insert(int(place), r);
    }
    rows_ = filter_calls(reminders_, texts_, status_filter_, search_);
    endResetModel();
}

int CallsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CallsModel::data(const QModelIndex& index, int role) const {
    // Rejects indices of another model, out-of-range rows and child indices before the reminder is
    // looked up.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CallReminder& r = reminder(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return call_card_title(r);
        case Qt::ToolTipRole:
            // The card elides long texts; the whole of them here.
            return plain_tool_tip(call_card_title(r) + QLatin1Char('\n') + call_card_reason(r));
        case JobIdRole:
            return r.job_id;
        default:
            return {};
    }
}
