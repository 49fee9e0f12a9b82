#pragma once
// The Today page's cards of the coming week: one row per job, drawn by TodayCardDelegate.
#include <QAbstractListModel>
#include <vector>

#include "storage/records.h"

class TodayCardsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        JOB_ID_ROLE = Qt::UserRole,
        TITLE_ROLE,   // the date as readable_date gives it, " — ", the work type
        LINE_ROLE,    // the client's name, ". ", then details, else comment
        STATUS_ROLE,  // the status pill
    };

    using QAbstractListModel::QAbstractListModel;

    // False when the rows are the ones shown already: nothing is reset or laid out again.
    bool set_jobs(std::vector<JobRecord> jobs);
    const std::vector<JobRecord>& jobs() const { return jobs_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<JobRecord> jobs_;
};
