#include "ui/models/money_jobs_model.h"

#include "app/values.h"
#include "ui/main_window.h"
#include "ui/models/display_text.h"

void MoneyJobsModel::set_jobs(QVector<MoneyJob> jobs) {
    beginResetModel();
    jobs_ = std::move(jobs);
    endResetModel();
}

int MoneyJobsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(jobs_.size());
}

int MoneyJobsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QString MoneyJobsModel::text(int row, int column) const {
    const MoneyJob& job = jobs_.at(row);
    switch (column) {
        case DATE:
            return display_date(job.job_date);
        case CLIENT:
            return job.client_name;
        case WORK:
            return job.work_type;
        case STATUS:
            return job.status;
        case PAID:
            return money(job.paid.value_or(0));
        case NET:
            return money(job.net_roubles());
        default:
            return QString();
    }
}

QVariant MoneyJobsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:  // the full text where the cell elides it
            return text(index.row(), column);
        case Qt::FontRole:
            if (column == CLIENT || column == WORK) {
                QFont font;
                font.setWeight(QFont::DemiBold);
                return font;
            }
            if (column == STATUS) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::BackgroundRole:
            if (column == STATUS) return MainWindow::status_colour(jobs_.at(index.row()).status);
            return {};
        case JOB_ID_ROLE:
            return jobs_.at(index.row()).id;
        default:
            return {};
    }
}

QVariant MoneyJobsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole) return {};
    static const QStringList titles = {QStringLiteral("Дата"),     QStringLiteral("Клиент"),
                                       QStringLiteral("Работа"),   QStringLiteral("Статус"),
                                       QStringLiteral("Получено"), QStringLiteral("Чистый\nдоход")};
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}
