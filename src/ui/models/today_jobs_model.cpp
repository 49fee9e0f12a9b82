/*
 * Serves the Today table: six columns over a list of job records that set_jobs swaps in one model
 * reset. data answers the id and the work cell's second line and tooltip itself, and hands every
 * other role to job_cell_data with the record's fields and the style fixed in the constructor.
 * headerData gives the column titles.
 */
#include "ui/models/today_jobs_model.h"

#include "app/values.h"
#include "ui/kit/display_text.h"

namespace {
// Wraps readable_date as a function of the stored text alone, so it can be handed to the cell
// style.
QString readable_stored_date(const QString& stored) {
    return readable_date(stored);
}
}  // namespace

// The dates in words, which the table wraps onto two lines; the status is drawn as a pill by
// the table's delegate, so it has no weight or colour of its own here.
TodayJobsModel::TodayJobsModel(QObject* parent)
    : QAbstractTableModel(parent),
      style_{readable_stored_date, display_money, demi_bold_font(), {}, {}, false} {}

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
    // Maps each Column value, in enum order, to the cell kind job_cell_data draws; it must stay in
    // step with Column and with the header titles.
    static constexpr JobCell CELLS[COLUMN_COUNT] = {JobCell::DATE,   JobCell::CLIENT, JobCell::WORK,
                                                    JobCell::STATUS, JobCell::PAID,   JobCell::NET};
    // Checked before any role, so an out-of-range column reaches neither the id nor CELLS.
    if (index.column() < 0 || index.column() >= COLUMN_COUNT) return {};
    switch (role) {
        case JOB_ID_ROLE:
            return job.id;
        case SECOND_LINE_ROLE:
        case Qt::ToolTipRole:
            if (index.column() == WORK) {
                const QString second = job.details.isEmpty() ? job.comment : job.details;
                if (role == SECOND_LINE_ROLE) return second;
                // The tooltip is the work type alone when there is no second line, otherwise the
                // work type above it.
                return plain_tool_tip(
                    second.isEmpty() ? job.work_type : job.work_type + QLatin1Char('\n') + second);
            }
            // Other columns have no second line; their tooltip falls through to job_cell_data.
            if (role == SECOND_LINE_ROLE) return QString();
            break;
    }
    return job_cell_data({job.job_date, job.client_name, job.work_type, job.status,
                          job.next_contact, job.paid, job.net()},
                         CELLS[index.column()], role, style_);
}

QVariant TodayJobsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Titles follow Column order; vertical headers and roles other than display get nothing.
    static const QStringList headers = {QStringLiteral("Дата"),     QStringLiteral("Клиент"),
                                        QStringLiteral("Работа"),   QStringLiteral("Статус"),
                                        QStringLiteral("Получено"), QStringLiteral("Чистый доход")};
    return section >= 0 && section < headers.size() ? QVariant(headers.at(section)) : QVariant();
}
