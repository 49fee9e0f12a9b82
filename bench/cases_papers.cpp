// Rows of the client papers: the paper dialog opened with its page preview, and an act issued
// with its PDF (number taken, file written, paper stored), for three jobs of the client with the
// most jobs.
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/values.h"
#include "bench/harness.h"
#include "documents/papers/paper_issue.h"
#include "storage/storage.h"
#include "ui/dialogs/paper_dialog.h"
#include "ui/main_window.h"

namespace {

void paper_cases(const bench::SetContext& context) {
    using bench::Aim;
    Storage& storage = context.window.storage();
    // Finds the client with the most jobs; with no jobs in the store there is no row, and the
    // paper rows are reported as not available instead.
    const OptRow busiest = storage.row(QStringLiteral(
        "SELECT client_id, count(*) AS n FROM jobs GROUP BY client_id ORDER BY n DESC LIMIT 1"));
    if (!busiest) {
        bench::not_available(QStringLiteral("Paper dialog"), context.set, QStringLiteral("no jobs"));
        return;
    }
    const long long client = busiest->integer(QStringLiteral("client_id"));
    // Only the first three jobs are kept: a client with 10 jobs gives 3 jobs, and the note reads
    // "3 jobs of a client with 10".
    Rows jobs = storage.jobs(client);
    while (jobs.size() > 3) jobs.removeLast();
    QList<long long> ids;
    for (const Row& job : jobs) ids << job.integer(QStringLiteral("id"));
    const QString note = QStringLiteral("%1 jobs of a client with %2")
                             .arg(jobs.size())
                             .arg(busiest->integer(QStringLiteral("n")));
    // Only a large set gets aims here (100 ms for the dialog, 200 ms for the issue); other sets
    // record the rows with no aim.
    const auto aim = [&](double ms) {
        return bench::is_large(context.set) ? std::optional<Aim>(Aim{ms, std::nullopt})
                                            : std::nullopt;
    };

    // The dialog is held outside the timed call so it stays open until painted; it is dropped
    // before each run and in the closing step, so each run builds a new one.
    std::unique_ptr<PaperDialog> dialog;
    bench::measure(
        {QStringLiteral("Paper dialog: open with its page preview until painted"),
         [&] { dialog.reset(); },
         [&] {
             // The act is prefilled from the kept jobs, the performer's details and today's date,
             // inside the timed call.
             const Paper paper = prefilled_paper(PaperKind::Act, jobs, performer_details(storage),
                                                 today_iso());
             dialog = std::make_unique<PaperDialog>(&context.window, context.window.context(),
                                                    paper, client, ids,
                                                    jobs.first().text(QStringLiteral("client_name")));
             // show alone does not paint at once; processEvents runs the layout, and repaint
             // forces the paint inside the timed call.
             dialog->show();
             QApplication::processEvents();
             dialog->repaint();
         },
         aim(100.0), note + QStringLiteral("; show + processEvents + repaint"), false,
         [&] { dialog.reset(); }},
        context.set, &context.floor);

    QTemporaryDir folder;
    // The counter gives each run its own file, act1.pdf, act2.pdf and so on, so no issue writes
    // over an earlier one.
    int run = 0;
    bench::measure({QStringLiteral("Paper issue: act numbered, PDF written, paper stored"),
                    nullptr,
                    [&] {
                        Paper paper = prefilled_paper(PaperKind::Act, jobs,
                                                      performer_details(storage), today_iso());
                        issue_paper_file(storage, paper, client, ids, PaperFormat::Pdf,
                                         folder.filePath(QStringLiteral("act%1.pdf").arg(++run)));
                    },
                    aim(200.0), note},
                   context.set, &context.floor);
}

}  // namespace

BENCH_CASES(papers, paper_cases);
