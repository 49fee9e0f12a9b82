#pragma once
// The income and expenses page's table: the period's jobs as typed rows, texts, weights and
// status colours given by roles, the job id under Qt::UserRole. A long period (a year of a
// large business) is read page by page as the view scrolls down to it, so changing the period
// reads only what is first seen.
#include <QAbstractTableModel>
#include <QVector>
#include <functional>

#include "storage/money.h"
#include "ui/models/job_row_cells.h"

class MoneyJobsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DATE = 0, CLIENT, WORK, STATUS, PAID, NET, COLUMN_COUNT };
    static constexpr int JOB_ID_ROLE = Qt::UserRole;

    explicit MoneyJobsModel(QObject* parent = nullptr);

    // Gives up to `limit` jobs that follow `after` (nullptr: from the first) in the table's order.
    using Source = std::function<QVector<MoneyJob>(const MoneyJob* after, int limit)>;
    static constexpr int BATCH = 200;

    // Starts over from the source, reading its first batch.
    void set_source(Source source, int batch = BATCH);
    // The jobs read so far.
    const QVector<MoneyJob>& jobs() const { return jobs_; }

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString text(int row, int column) const;

private:
    QVector<MoneyJob> jobs_;
    Source source_;
    int batch_ = BATCH;
    bool complete_ = true;
    JobCellStyle style_;
};
