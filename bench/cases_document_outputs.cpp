// Rows of the document outputs: a year's worth of rows written as PDF, Word and CSV, and the
// print preview opened until its first page is painted (the rest is laid out afterwards). The
// document is synthetic (8 columns of short texts); its size follows the data set: 5 000 rows on L,
// about a year of jobs there. Then the set's own "Работы за период" for the last year as the print
// preview's first page, PDF, Word and workbook, with the workbook writer's peak memory.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include <QFile>

#include "app/clock.h"
#include "app/values.h"
#include "bench/harness.h"
#include "documents/core/document_outputs.h"
#include "documents/core/document_rows.h"
#include "documents/core/docx_writer.h"
#include "documents/core/xlsx_writer.h"
#include "ui/dialogs/document_pages_view.h"
#include "ui/dialogs/report_print_preview_dialog.h"
#include "ui/main_window.h"

namespace {

// Each column cycles separately with row i: dates through 365 consecutive days, 700 clients, 120
// house numbers, prices from 1 500 to 21 000 ₽ in steps of 500, and a two-line note on every fifth
// row. For example, i = 1234 gives the phone "+7 900 434-74-34".
PrintableDocument synthetic_document(int rows) {
    PrintableDocument printable;
    printable.identity = {QStringLiteral("Кронлист"), QStringLiteral("ИП Григорий · арборист")};
    printable.document.title = QStringLiteral("Журнал работ");
    printable.document.headers = {QStringLiteral("Дата"),       QStringLiteral("Клиент"),
                                  QStringLiteral("Телефон"),    QStringLiteral("Адрес"),
                                  QStringLiteral("Вид работы"), QStringLiteral("Статус"),
                                  QStringLiteral("Стоимость"),  QStringLiteral("Примечание")};
    for (int i = 0; i < rows; ++i) {
        const QDate day = QDate(2025, 1, 1).addDays(i % 365);
        printable.document.rows << QStringList{
            day.toString(QStringLiteral("dd.MM.yyyy")),
            QStringLiteral("Клиент %1").arg(i % 700),
            QStringLiteral("+7 900 %1-%2-%3").arg(100 + i % 900).arg(10 + i % 90).arg(i % 100),
            QStringLiteral("Сосновка, ул. Лесная, %1").arg(1 + i % 120),
            QStringLiteral("Санитарная обрезка"),
            QStringLiteral("Выполнено"),
            QStringLiteral("%1 ₽").arg(1500 + (i % 40) * 500),
            i % 5 == 0 ? QStringLiteral("Вывоз порубочных остатков\nпо договорённости")
                       : QString()};
    }
    // The period and creation texts are fixed strings, not derived from the rows.
    printable.period_text = QStringLiteral("01.01.2025 - 31.12.2025");
    printable.made_on = QStringLiteral("31.12.2025");
    return printable;
}

// The print preview opened until its first page is painted; the pages after the first few are
// laid out later, from the event loop, and are not part of the time.
void measure_preview(const QString& operation, const PrintableDocument& printable, bool landscape,
                     std::optional<bench::Aim> aim, const QString& size,
                     const bench::SetContext& context) {
    // The dialog lives outside the lambdas. Prepare destroys the previous one so its teardown is
    // not timed, and the final callable destroys the last one.
    std::unique_ptr<ReportPrintPreviewDialog> preview;
    bench::measure({operation, [&] { preview.reset(); },
                    [&] {
                        // With no parent, only the unique_ptr owns the dialog.
                        preview = std::make_unique<ReportPrintPreviewDialog>(nullptr, printable,
                                                                             landscape);
                        preview->show();
                        // processEvents handles the layout that show queues, and the explicit
                        // repaint paints the first page now rather than in a later event.
                        // pageCount goes to sink.
                        QApplication::processEvents();
                        preview->preview->viewport()->repaint();
                        bench::sink = bench::sink + preview->preview->pageCount();
                    },
                    aim, size + QStringLiteral("; show + processEvents + repaint"), false,
                    [&] { preview.reset(); }},
                   context.set, &context.floor);
}

// Times the set's real "Работы за период" over the year up to today. Every aim applies only on
// large sets, through the aim lambda.
void jobs_year_cases(const bench::SetContext& context) {
    using bench::Aim;
    const QDate today = clock_::today();
    DocumentChoice choice;
    choice.document = DOC_JOBS;
    choice.start = iso_from_qdate(today.addYears(-1));
    choice.end = iso_from_qdate(today);
    // The document rows are gathered once, before any timing, so the rows below time the output
    // alone.
    const PrintableDocument printable = printable_document(context.window.storage(), choice);
    const bool large = bench::is_large(context.set);
    const auto aim = [large](double ms) {
        return large ? std::optional<Aim>(Aim{ms, std::nullopt}) : std::nullopt;
    };
    QTemporaryDir folder;
    const QDir out(folder.path());
    const QString size = QStringLiteral("%1 rows").arg(printable.document.rows.size());
    // The preview is landscape exactly when document_orientation says so.
    measure_preview(QStringLiteral("Работы за период, a year: print preview, first page"),
                    printable, document_orientation(printable.document) == QPageLayout::Landscape,
                    aim(300.0), size, context);
    // Each run writes over the same file in the temp folder.
    bench::measure({QStringLiteral("Работы за период, a year: PDF"), nullptr,
                    [&] { write_document_pdf(printable, out.filePath(QStringLiteral("j.pdf"))); },
                    aim(4000.0), size},
                   context.set, &context.floor);
    bench::measure({QStringLiteral("Работы за период, a year: Word"), nullptr,
                    [&] { write_document_docx(printable, out.filePath(QStringLiteral("j.docx"))); },
                    aim(1500.0), size},
                   context.set, &context.floor);
    bench::measure({QStringLiteral("Работы за период, a year: workbook (.xlsx)"), nullptr,
                    [&] { write_document_xlsx(printable, out.filePath(QStringLiteral("j.xlsx"))); },
                    aim(1500.0), size},
                   context.set, &context.floor);

    // Skipped unless wanted accepts it. The workbook goes to a separate file, m.xlsx, not the one
    // timed above.
    const QString operation = QStringLiteral("Работы за период, a year: workbook peak memory");
    if (!bench::wanted(operation)) return;
    const std::optional<double> mb = bench::extra_peak_mb(
        [&] { write_document_xlsx(printable, out.filePath(QStringLiteral("m.xlsx"))); });
    // No value means the peak cannot be measured here; only a not_available row is recorded.
    if (!mb) {
        bench::not_available(operation, context.set, QStringLiteral("needs /proc/self/statm"));
        return;
    }
    bench::ResultRow row;
    row.operation = operation;
    row.set = context.set;
    row.unit = QStringLiteral("MB");
    // There is a single measurement, so both Stats fields hold it.
    row.value = bench::Stats{*mb, *mb};
    row.note = bench::extra_peak_note();
    // Only large sets get the 150 MB limit; other sets record the value without one.
    if (large) row.aim = Aim{150.0, std::nullopt};
    bench::results.push_back(row);
}

void document_output_cases(const bench::SetContext& context) {
    // The real-data rows run first, then the synthetic document's rows.
    jobs_year_cases(context);
    using bench::Aim;
    const bool large = bench::is_large(context.set);
    // The document has 5 000 rows on large sets, 500 on T and 50 on any other.
    const int rows = large ? 5000 : context.set == QLatin1String("T") ? 500 : 50;
    const PrintableDocument printable = synthetic_document(rows);
    const QString size = QStringLiteral("%1 rows × 8 columns").arg(rows);
    const auto aim = [large](double ms) {
        return large ? std::optional<Aim>(Aim{ms, std::nullopt}) : std::nullopt;
    };
    QTemporaryDir folder;
    const QDir out(folder.path());

    bench::measure({QStringLiteral("Document PDF (layout, pages drawn, file)"), nullptr,
                    [&] { write_document_pdf(printable, out.filePath(QStringLiteral("r.pdf"))); },
                    aim(2000.0), size},
                   context.set, &context.floor);
    bench::measure({QStringLiteral("Document Word (six parts, deflated, file)"), nullptr,
                    [&] { write_document_docx(printable, out.filePath(QStringLiteral("r.docx"))); },
                    aim(1000.0), size},
                   context.set, &context.floor);
    // CSV takes the bare document, without the identity or period texts.
    bench::measure(
        {QStringLiteral("Document CSV (records, file)"), nullptr,
         [&] { write_document_csv(printable.document, out.filePath("r.csv")); }, aim(500.0), size},
        context.set, &context.floor);

    // The synthetic document is always previewed in portrait.
    measure_preview(QStringLiteral("Document print preview: open until the first page is painted"),
                    printable, false, aim(300.0), size, context);
}

}  // namespace

// Hands document_output_cases to BENCH_CASES under the name document_outputs.
BENCH_CASES(document_outputs, document_output_cases);
