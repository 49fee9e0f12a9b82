/*
 * Shows rows read from a Source in batches. set_source reads the first batch before resetting. The
 * view calls canFetchMore and fetchMore as it scrolls, and each later batch is asked for after the
 * last row held and added as inserted rows. complete_ turns true once a batch comes back shorter
 * than the batch size, or once a read throws. Cell texts, fonts and colours come from
 * job_row_cells with this table's own style.
 */
#include "ui/models/money_jobs_model.h"

#include "app/log.h"
#include "app/values.h"
#include "ui/kit/display_text.h"

namespace {

// The weight alone: family and size stay the table's own.
QFont weighted(QFont::Weight weight) {
    QFont font;
    font.setWeight(weight);
    return font;
}

// This table has no call column, so CALL is left out, matching the Column enum.
constexpr JobCell CELLS[MoneyJobsModel::COLUMN_COUNT] = {
    JobCell::DATE, JobCell::CLIENT, JobCell::WORK, JobCell::STATUS, JobCell::PAID, JobCell::NET};

// The amounts in money()'s own form, ordinary spaces between the digit groups, as this table
// has always shown them.
QString plain_money(long long roubles) {
    return money(roubles);
}

}  // namespace

// Client and work take the demi-bold weight and the status the bold weight, with the status cell
// coloured. Amounts keep money()'s ordinary spaces.
MoneyJobsModel::MoneyJobsModel(QObject* parent)
    : QAbstractTableModel(parent), style_{display_date,
                                          plain_money,
                                          weighted(QFont::DemiBold),
                                          weighted(QFont::DemiBold),
                                          weighted(QFont::Bold),
                                          true} {}

void MoneyJobsModel::set_source(Source source, int batch) {
    // Read before the reset: a failed read leaves the table as it was.
    QVector<MoneyJob> first = source(nullptr, batch);
    beginResetModel();
    source_ = std::move(source);
    batch_ = batch;
    // A short batch means the source has nothing after it. For example, with a batch of 200,
    // getting 150 is complete. Getting exactly 200 is not, and the next fetch may then return
    // none.
    complete_ = first.size() < batch;
    jobs_ = std::move(first);
    endResetModel();
}

bool MoneyJobsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void MoneyJobsModel::fetchMore(const QModelIndex& parent) {
    // With no rows there is no last job to continue after.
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
    // An empty batch ends the read without adding rows.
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

namespace {
JobRowValues row_values(const MoneyJob& job) {
    // JobRowValues holds references, so the empty call date must outlive the call; a static gives
    // it that. A missing paid amount counts as 0.
    static const QString no_call;
    return {job.job_date, job.client_name,      job.work_type,    job.status,
            no_call,      job.paid.value_or(0), job.net_roubles()};
}
}  // namespace

QString MoneyJobsModel::text(int row, int column) const {
    // A column outside the table gives empty text.
    if (column < 0 || column >= COLUMN_COUNT) return QString();
    return job_cell_text(row_values(jobs_.at(row)), CELLS[column], style_);
}

QVariant MoneyJobsModel::data(const QModelIndex& index, int role) const {
    // Indexes that are invalid, out of range or have a parent get an invalid value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MoneyJob& job = jobs_.at(index.row());
    if (role == JOB_ID_ROLE) return job.id;
    return job_cell_data(row_values(job), CELLS[index.column()], role, style_);
}

QVariant MoneyJobsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header is left to the base class.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole) return {};
    static const QStringList titles = {QStringLiteral("Дата"),     QStringLiteral("Клиент"),
                                       QStringLiteral("Работа"),   QStringLiteral("Статус"),
                                       QStringLiteral("Получено"), QStringLiteral("Чистый\nдоход")};
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}
