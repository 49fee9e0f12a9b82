#pragma once
// The seasonal call list as a list model: the reminders of the last read with their folded
// search text, and the rows that pass the page's status filter and search.
#include <QAbstractListModel>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

#include "storage/storage.h"
#include "ui/logic/call_list.h"

class CallsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The reminder's job id (0 for none); Qt::DisplayRole gives the card title.
    static constexpr int JobIdRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // A new read; the filter stays.
    void set_reminders(QVector<CallReminder> reminders);
    // A read in pieces, in the order of date text and job id (call_reminders_after): the
    // reminders of the list's first group (call_group) are shown as they come, the others are
    // held by group and shown, group after group, when the read ends.
    void begin_reminders();
    void add_read(std::vector<CallReminder> read);
    void finish_reminders();
    bool complete() const { return complete_; }
    // While incomplete: the last reminder read, after which the next piece begins.
    const CallReminder& last_read() const { return last_read_; }
    void set_filter(const QString& status_filter, const QString& search);
    // The reminder of that job with its new saved outcome (hidden: taken off the list), put
    // where a new read would list it. False when the list holds no reminder of that job.
    bool replace_reminder(long long job_id, const std::optional<CallReminder>& updated);
    // The reminders of a job or of a client (by_client) as read again: the old ones go, the new
    // ones go where a new read of the whole list would put them.
    void replace_reminders(long long id, bool by_client, const QVector<CallReminder>& fresh);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const CallReminder& reminder(int row) const { return reminders_[rows_[row]]; }
    // Every reminder of the last read, filtered or not.
    const QVector<CallReminder>& all() const { return reminders_; }

private:
    void append_rows(int first);

    QVector<CallReminder> reminders_;
    CallSearchTexts texts_;
    // Read, not in the first group: per group of the order, waiting for the end of the read.
    std::vector<std::vector<CallReminder>> held_;
    CallReminder last_read_;
    bool complete_ = true;
    QVector<int> rows_;
    QString status_filter_ = QStringLiteral("Все");
    QString search_;
};
