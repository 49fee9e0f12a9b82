#pragma once
// The income and expenses page's table: the period's jobs as typed rows, texts, weights and
// status colours given by roles, the job id under Qt::UserRole.
#include <QAbstractTableModel>
#include <QVector>

#include "storage/money.h"

class MoneyJobsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DATE = 0, CLIENT, WORK, STATUS, PAID, NET, COLUMN_COUNT };
    static constexpr int JOB_ID_ROLE = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void set_jobs(QVector<MoneyJob> jobs);
    const QVector<MoneyJob>& jobs() const { return jobs_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString text(int row, int column) const;

private:
    QVector<MoneyJob> jobs_;
};
