/*
 * Turns money jobs into a CSV: the header, then one row per job in the given order, with money as
 * whole roubles and the net figure from net_roubles. export_money_csv reads every job from storage
 * and saves the rows to the path.
 */
#include "exchange/money_csv.h"

#include "app/values.h"
#include "storage/storage.h"

namespace {
// Whole roubles, digits and a minus sign only; empty when the column held no number.
QString roubles(const std::optional<long long>& value) {
    // For example, 1500 gives "1500" and a missing value gives an empty cell.
    return value ? QString::number(*value) : QString();
}
}  // namespace

CsvWriter money_csv(const QVector<MoneyJob>& jobs) {
    CsvWriter csv;
    csv.text_record(MONEY_CSV_HEADER);
    for (const MoneyJob& job : jobs) {
        csv.value(display_date(job.job_date))
            .text(job.client_name)
            .text(job.work_type)
            .text(job.status)
            .value(roubles(job.price))
            .value(roubles(job.paid))
            .value(QString::number(job.net_roubles()))
            .text(job.payment_method)
            .end_record();
    }
    return csv;
}

void export_money_csv(const Storage& storage, const QString& path) {
    money_csv(storage.money_jobs()).save(path);
}
