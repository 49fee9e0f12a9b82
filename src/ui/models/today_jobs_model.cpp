#include "ui/models/today_jobs_model.h"

#include <QFont>

#include "app/values.h"
#include "ui/kit/display_text.h"

bool TodayJobsModel::set_jobs(std::vector<JobRecord> jobs) {
    if (jobs == jobs_) return false;
    beginResetModel();
    jobs_ = std::move(jobs);
    endResetModel();
    return true;
}

int TodayJobsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(jobs_.size());
}

int TodayJobsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant TodayJobsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(jobs_.size())) return {};
    const JobRecord& job = jobs_[index.row()];
    const QString second = job.details.isEmpty() ? job.comment : job.details;
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case DATE:
                    return readable_date(job.job_date);
                case CLIENT:
                    return job.client_name;
                case WORK:
                    return job.work_type;
                case STATUS:
                    return job.status;
                case PAID:
                    return display_money(job.paid);
                case NET:
                    return display_money(job.net());
            }
            return {};
        case Qt::ToolTipRole:
            if (index.column() == WORK)
                return plain_tool_tip(
                    second.isEmpty() ? job.work_type : job.work_type + QLatin1Char('\n') + second);
            return plain_tool_tip(data(index, Qt::DisplayRole).toString());
        case SECOND_LINE_ROLE:
            return index.column() == WORK ? second : QString();
        case JOB_ID_ROLE:
            return job.id;
        case Qt::FontRole:
            if (index.column() == CLIENT) return demi_bold_font();
            return {};
    }
    return {};
}

QVariant TodayJobsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList headers = {QStringLiteral("Дата"),     QStringLiteral("Клиент"),
                                        QStringLiteral("Работа"),   QStringLiteral("Статус"),
                                        QStringLiteral("Получено"), QStringLiteral("Чистый доход")};
    return section >= 0 && section < headers.size() ? QVariant(headers.at(section)) : QVariant();
}
