#pragma once
// The Today page's table of the coming thirty days: six columns over job records; the work
// cell carries the details (or comment) as a second, muted line.
#include <QAbstractTableModel>
#include <vector>

#include "storage/records.h"
#include "ui/models/job_row_cells.h"

class TodayJobsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DATE = 0, CLIENT, WORK, STATUS, PAID, NET, COLUMN_COUNT };
    static constexpr int JOB_ID_ROLE = Qt::UserRole;
    // The second line of the work cell: details, else comment, else empty.
    static constexpr int SECOND_LINE_ROLE = Qt::UserRole + 1;

    explicit TodayJobsModel(QObject* parent = nullptr);

    // False when the rows are the ones shown already: nothing is reset or laid out again.
    bool set_jobs(std::vector<JobRecord> jobs);
    const std::vector<JobRecord>& jobs() const { return jobs_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<JobRecord> jobs_;
    JobCellStyle style_;
};
