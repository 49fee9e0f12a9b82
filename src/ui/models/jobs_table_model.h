#pragma once
// Every job as the jobs table shows it: the records of the last read in the store's order,
// narrowed in memory by the search. Changes of one job or one client's jobs are applied to
// the kept records, so the table never re-reads everything for them.
#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "storage/records.h"

class JobsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DATE = 0, CLIENT, WORK, STATUS, CALL, PAID, NET, COLUMN_COUNT };
    static constexpr int JOB_ID_ROLE = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // All jobs in the store's order (date descending, then id descending).
    void set_jobs(std::vector<JobRecord> jobs);
    // The search as typed; kept jobs are those whose folded search text holds it.
    void set_search(const QString& search);
    // A job as it now is in the database; nullopt when it is gone.
    void update_job(long long id, const std::optional<JobRecord>& job);
    // All jobs of one client as they now are (after the client was changed or deleted).
    void replace_client_jobs(long long client_id, std::vector<JobRecord> jobs);

    const std::vector<JobRecord>& jobs() const { return jobs_; }
    long long job_id_at(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void refilter(bool narrowing);
    // Inserts a record at its place in the store's order.
    void insert_sorted(JobRecord job);

    std::vector<JobRecord> jobs_;
    std::vector<QString> search_texts_;  // parallel to jobs_, folded once per record
    std::vector<int> shown_;             // indexes into jobs_
    QString needle_;
};
