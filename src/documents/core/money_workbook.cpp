/*
 * Builds the money export. Each job becomes one row under the money CSV's header, and the
 * resulting document goes to the workbook writer in an otherwise default PrintableDocument.
 */
#include "documents/core/money_workbook.h"

#include "app/values.h"
#include "documents/core/xlsx_writer.h"
#include "exchange/money_csv.h"
#include "storage/storage.h"

// The eight cells must follow the order of MONEY_CSV_HEADER, because the workbook writer picks
// each column's kind from its header.
BuiltDocument money_document(const QVector<MoneyJob>& jobs) {
    // An absent price or payment gives an empty text, and the workbook writer leaves an empty
    // text's cell blank rather than writing zero.
    const auto roubles = [](const std::optional<long long>& value) {
        return value ? money(*value) : QString();
    };
    BuiltDocument document;
    document.title = QStringLiteral("Доходы и расходы");
    document.headers = MONEY_CSV_HEADER;
    document.rows.reserve(jobs.size());
    for (const MoneyJob& job : jobs)
        document.rows << QStringList{display_date(job.job_date), job.client_name, job.work_type,
                                     job.status, roubles(job.price), roubles(job.paid),
                                     money(job.net_roubles()), job.payment_method};
    return document;
}

void export_money_xlsx(const Storage& storage, const QString& path) {
    PrintableDocument printable;
    printable.document = money_document(storage.money_jobs());
    write_document_xlsx(printable, path);
}
