// Rows of the reports page and the document builder: switching to the page after a change
// elsewhere, a change of its period, and a filter change in the builder until its preview is
// painted again.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBrowser>

#include "app/clock.h"
#include "bench/harness.h"
#include "documents/core/catalogue.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "ui/dialogs/print_export_dialog.h"
#include "ui/logic/report_figures.h"
#include "ui/main_window.h"
#include "ui/pages/reports_page.h"

namespace {

// Measures the reports page first and then the document builder dialog; the dialog rows run in
// order on one dialog, each leaving its state for the next.
void reports_cases(const bench::SetContext& context) {
    using bench::Aim;
    MainWindow& window = context.window;
    ReportsPage* page = window.reports_page;
    // 50 ms for a large set, 16 ms for the others; used by the page rows and the preview scroll.
    const std::optional<Aim> page_aim =
        Aim{bench::is_large(context.set) ? 50.0 : 16.0, std::nullopt};
    const QString painted = QStringLiteral("call + processEvents (layout, paint)");

    bench::measure({QStringLiteral("ReportsPage: switch to the page after a change until painted"),
                    [&] {
                        // The preparing step leaves the page for TODAY and calls refresh_all, so
                        // each timed return to REPORTS is a real change of row onto a stale page.
                        window.nav->setCurrentRow(MainWindow::TODAY);
                        QApplication::processEvents();
                        window.refresh_all();  // a change elsewhere: the page goes stale
                        QApplication::processEvents();
                    },
                    bench::with_events([&] { window.nav->setCurrentRow(MainWindow::REPORTS); }),
                    page_aim, painted},
                   context.set, &context.floor);

    // Shows the page before the rows below, which change its period and wait for its jobs in
    // memory.
    window.nav->setCurrentRow(MainWindow::REPORTS);
    QApplication::processEvents();
    // Passes events, piece after piece, until the page reports every job in memory.
    const auto jobs_in_memory = [&] {
        while (!page->figures_in_memory()) QApplication::processEvents();
    };
    // What reading every job into memory costs, from "Обновить отчеты" until the last piece.
    bench::measure(
        {QStringLiteral("ReportsPage: \"Обновить отчеты\", then every job read into "
                        "memory in pieces"),
         [&] { QApplication::processEvents(); },
         [&] {
             // Timed from refresh to the last piece, so the figure includes the pause before the
             // pieces; the row has no aim and is only recorded.
             page->refresh();
             jobs_in_memory();
             window.repaint();
         },
         std::nullopt,
         QStringLiteral(
             "wall time: the store's figures shown, a 150 ms pause, then the pieces from the event "
             "loop")},
        context.set, &context.floor);
    bench::measure({QStringLiteral("ReportsPage: period \"Месяц\" → \"Год\" until painted"),
                    [&] {
                        page->report_period->setCurrentText(REPORT_MONTH);
                        QApplication::processEvents();
                        // Waiting for the month's read to end keeps a read still in pieces out of
                        // the timed change to the year.
                        jobs_in_memory();  // the user looks at the month first
                    },
                    bench::with_events([&] { page->report_period->setCurrentText(REPORT_YEAR); }),
                    page_aim, painted},
                   context.set, &context.floor);
    // The page is left on the month period for what follows.
    page->report_period->setCurrentText(REPORT_MONTH);
    QApplication::processEvents();

    const QDate today = clock_::today();
    // The builder covers 1 January of this year to today, with DOC_JOBS chosen before it is shown.
    PrintExportDialog dialog(&window, window.storage(), QDate(today.year(), 1, 1), today);
    dialog.doc_type->setCurrentText(DOC_JOBS);
    dialog.show();
    QApplication::processEvents();
    bool typed = false;
    // Each call flips between the letter and an empty field, so every run changes the text and
    // leaves a rebuild of the preview pending.
    const auto type_a_letter = [&] {
        typed = !typed;
        dialog.town->setText(typed ? QStringLiteral("а") : QString());
        QApplication::processEvents();
    };
    // What the user waits for per key: the field answers, the rebuild waits for a pause.
    bench::measure({QStringLiteral("PrintExportDialog: a keystroke in the town field until "
                                   "painted"),
                    [&] { dialog.flush_preview(); }, type_a_letter, page_aim,
                    QStringLiteral("setText + processEvents; the preview's rebuild is pending")},
                   context.set, &context.floor);
    // Here the roles swap: the preparing step types the letter and leaves a rebuild pending, and
    // the timed step is flush_preview, standing for the pause after typing.
    bench::measure({QStringLiteral("PrintExportDialog: the preview after typing pauses, \"Работы "
                                   "за период\" for the year, until painted"),
                    type_a_letter,
                    [&] {
                        dialog.flush_preview();
                        QApplication::processEvents();
                        dialog.preview->viewport()->repaint();
                    },
                    Aim{50.0, std::nullopt},
                    QStringLiteral("every row read and formed, the first %1 laid out, repaint")
                        .arg(PrintExportDialog::PREVIEW_ROWS)},
                   context.set, &context.floor);
    // Before each run refresh_preview sets the preview back to its first rows, so every timed
    // scroll to the end brings PREVIEW_ROWS more rows from the rows already built.
    QScrollBar* preview_bar = dialog.preview->verticalScrollBar();
    bench::measure({QStringLiteral("PrintExportDialog: the preview scrolled to its end, \"Работы "
                                   "за период\" for the year, the next rows until painted"),
                    [&] {
                        dialog.refresh_preview();
                        QApplication::processEvents();
                    },
                    [&] {
                        preview_bar->setValue(preview_bar->maximum());
                        QApplication::processEvents();
                        dialog.preview->viewport()->repaint();
                    },
                    page_aim,
                    QStringLiteral("%1 more rows from the rows built, the table laid out again")
                        .arg(PrintExportDialog::PREVIEW_ROWS)},
                   context.set, &context.floor);

    // Each document chosen for the year: every row built, the first screen laid out.
    dialog.town->clear();
    // Flushing after clearing the town leaves no rebuild pending when the document rows start.
    dialog.flush_preview();
    const std::optional<Aim> document_aim = Aim{200.0, std::nullopt};
    for (qsizetype i = 0; i < DOCUMENTS.size(); ++i) {
        const QString& name = DOCUMENTS.at(i).name;
        // The other document is the next one in DOCUMENTS, wrapping round: for the last index, (i
        // + 1) % size is 0, so the first document is chosen before it.
        const QString& other = DOCUMENTS.at((i + 1) % DOCUMENTS.size()).name;
        bench::measure({QStringLiteral("PrintExportDialog: \"%1\" chosen for the year until its "
                                       "preview is painted")
                            .arg(name),
                        [&] {
                            // The preparing step switches away and then forgets what was read, so
                            // each timed choice reads the period again as a first choice would.
                            dialog.doc_type->setCurrentText(other);
                            QApplication::processEvents();
                            // As the first choice of the period: nothing read is kept.
                            dialog.forget_reads();
                        },
                        [&] {
                            dialog.doc_type->setCurrentText(name);
                            QApplication::processEvents();
                            dialog.preview->viewport()->repaint();
                        },
                        document_aim,
                        QStringLiteral("columns listed, the period read, every row built, the "
                                       "first %1 laid out")
                            .arg(PrintExportDialog::PREVIEW_ROWS)},
                       context.set, &context.floor);
    }
    // The usual switch: another document over the period the dialog has already read.
    bench::measure({QStringLiteral("PrintExportDialog: \"%1\" chosen after \"%2\" of the same "
                                   "year until its preview is painted")
                        .arg(DOC_JOBS, DOC_COMPLETED),
                    [&] {
                        // No forget_reads here: the jobs read for DOC_COMPLETED are kept, so the
                        // timed DOC_JOBS choice only forms rows from them, and its aim is 50 ms
                        // against 200 ms for the first choices.
                        dialog.doc_type->setCurrentText(DOC_COMPLETED);
                        QApplication::processEvents();
                    },
                    [&] {
                        dialog.doc_type->setCurrentText(DOC_JOBS);
                        QApplication::processEvents();
                        dialog.preview->viewport()->repaint();
                    },
                    Aim{50.0, std::nullopt},
                    QStringLiteral("columns listed, rows formed from the jobs already read, the "
                                   "first %1 laid out")
                        .arg(PrintExportDialog::PREVIEW_ROWS)},
                   context.set, &context.floor);
    // Closes the builder before the dialog, a local, is destroyed on return.
    dialog.reject();
}

}  // namespace

BENCH_CASES(reports, reports_cases);
