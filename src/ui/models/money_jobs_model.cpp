#include "ui/models/money_jobs_model.h"

#include "app/log.h"
#include "app/values.h"
#include "ui/kit/display_text.h"

void MoneyJobsModel::set_source(Source source, int batch) {
    // Read before the reset: a failed read leaves the table as it was.
    QVector<MoneyJob> first = source(nullptr, batch);
    beginResetModel();
    source_ = std::move(source);
    batch_ = batch;
    complete_ = first.size() < batch;
    jobs_ = std::move(first);
    endResetModel();
}

bool MoneyJobsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void MoneyJobsModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || complete_ || jobs_.isEmpty()) return;
    QVector<MoneyJob> more;
    try {
        more = source_(&jobs_.last(), batch_);
    } catch (const std::exception& e) {
        // Called by the view while it lays out or scrolls: nothing may be thrown on. The rows
        // read stay; the page's next refresh starts over.
        diagnostic_log(QStringLiteral("Money table read failed: error=%1")
                           .arg(QString::fromStdString(e.what())));
        complete_ = true;
        return;
    }
    complete_ = more.size() < batch_;
    if (more.isEmpty()) return;
    beginInsertRows(QModelIndex(), int(jobs_.size()), int(jobs_.size() + more.size()) - 1);
    jobs_.append(more);
    endInsertRows();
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
            return text(index.row(), column);
        case Qt::ToolTipRole:  // the full text where the cell elides it
            return plain_tool_tip(text(index.row(), column));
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
            if (column == STATUS) return status_colour(jobs_.at(index.row()).status);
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
