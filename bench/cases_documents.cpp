// Rows of the document builder: each of the ten documents built for the last year, as the
// builder does on every change of a choice, and the reports page's figures for the same year.
#include "app/clock.h"
#include "app/values.h"
#include "bench/harness.h"
#include "documents/core/document_rows.h"
#include "ui/logic/report_figures.h"
#include "ui/main_window.h"

namespace {

void document_cases(const bench::SetContext& context) {
    const Storage& storage = context.window.storage();
    const QDate today = clock_::today();
    const QString start = iso_from_qdate(today.addYears(-1));
    const QString end = iso_from_qdate(today);
    const std::optional<bench::Aim> aim = bench::Aim{100.0, std::nullopt};

    for (const DocumentKind& kind : DOCUMENTS) {
        DocumentChoice choice;
        choice.document = kind.name;
        choice.start = start;
        choice.end = end;
        bench::measure(
            {QStringLiteral("build_rows: %1 (a year)").arg(kind.name), nullptr,
             [&storage, choice] { bench::sink += build_rows(storage, choice).rows.size(); }, aim,
             QStringLiteral("read and format every row, no widget")},
            context.set, &context.floor);
    }
    bench::measure({QStringLiteral("report_figures (a year)"), nullptr,
                    [&storage, start, end] {
                        bench::sink += report_figures(storage, start, end, true).income;
                    },
                    aim, QStringLiteral("every job and the active clients, no widget")},
                   context.set, &context.floor);
}

}  // namespace

BENCH_CASES(documents, document_cases);
