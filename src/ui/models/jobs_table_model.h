#pragma once
// Every job as the jobs table shows it: the records of the last read in the store's order,
// narrowed in memory by the search. The read may arrive in pieces (the first screen, then the
// rest in order); changes of one job or one client's jobs are applied to the kept records, so
// the table never re-reads everything for them.
#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "storage/records.h"
#include "ui/logic/search_pieces.h"
#include "ui/models/job_row_cells.h"

class JobsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DATE = 0, CLIENT, WORK, STATUS, CALL, PAID, NET, COLUMN_COUNT };
    static constexpr int JOB_ID_ROLE = Qt::UserRole;

    explicit JobsTableModel(QObject* parent = nullptr);

    // All jobs in the store's order (date descending, then id descending).
    void set_jobs(std::vector<JobRecord> jobs);
    // A read in pieces: begin with the first jobs in the store's order (complete: that was all
    // of them), then append the ones that follow, then finish. Until then, a changed job is
    // kept only when it lies among the jobs already read; the later pieces bring the others.
    void begin_jobs(std::vector<JobRecord> first, bool complete);
    void append_jobs(std::vector<JobRecord> next);
    void finish_jobs();
    // Room for that many jobs in all, so that a read in pieces does not move them as it grows.
    void reserve(std::size_t jobs);
    bool complete() const { return complete_; }
    // While incomplete: the last job read, after which the next piece begins.
    const JobRecord& last_read() const { return last_read_; }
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
    // Inserts a record at its place in the store's order, unless a later piece of the read
    // will bring it.
    void insert_sorted(JobRecord job);

    std::vector<JobRecord> jobs_;
    SearchPieces search_;     // parallel to jobs_, each distinct text folded once
    std::vector<int> shown_;  // indexes into jobs_
    QString needle_;
    bool complete_ = true;
    JobRecord last_read_;  // while incomplete: the last job read, where the next piece begins
    JobCellStyle style_;
};
