// What a user waits for on the landed pages: a job saved until the visible page is repainted,
// a page switch until painted, the first visit of the jobs page, and every page refreshed.
#include <QApplication>
#include <QListWidget>
#include <QStackedWidget>

#include "bench/harness.h"
#include "storage/storage.h"
#include "ui/main_window.h"
#include "ui/pages/jobs_page.h"

namespace {

using namespace bench;

Aim frame_aim(const QString& set) {
    return Aim{is_large(set) ? 50.0 : 16.0, std::nullopt};
}

void show_page(MainWindow& window, int row) {
    window.nav->setCurrentRow(row);
    QApplication::processEvents();
}

void page_cases(const SetContext& ctx) {
    MainWindow& window = ctx.window;
    Storage& storage = window.storage();
    const bool sized = ctx.set != QLatin1String("S");
    const std::optional<Aim> aim = sized ? std::optional<Aim>(frame_aim(ctx.set)) : std::nullopt;

    // A job from the middle of the list; each save changes its comment, as an edit would.
    const Rows middle = storage.rows(
        QStringLiteral("SELECT j.id, j.client_id FROM jobs j JOIN clients c ON c.id = j.client_id"
                       " ORDER BY j.id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM jobs)"));
    if (middle.isEmpty()) return;
    const long long job = middle.first().integer(QStringLiteral("id"));
    const long long client = middle.first().integer(QStringLiteral("client_id"));
    // The editor hands the store every field of the job; only the comment differs.
    Fields fields;
    if (const OptRow stored = storage.job(job))
        for (const QString& field : JOB_FIELDS) fields.insert(field, stored->value(field));
    Q_UNUSED(client);
    int edit = 0;
    auto save_job = [&] {
        fields.insert(QStringLiteral("comment"), QStringLiteral("Правка %1").arg(++edit));
        storage.update_job(job, fields);
        window.data_changed({DataChange::JOB, job});
        QApplication::processEvents();
    };

    // First visit of the jobs page: everything read once.
    measure({QStringLiteral("first visit of Работы (all jobs read) until painted"),
             [&] {
                 show_page(window, MainWindow::TODAY);
                 window.jobs_page->stale = true;
             },
             [&] { show_page(window, MainWindow::JOBS); }, std::nullopt,
             QStringLiteral("nav row + processEvents; recorded, once per session"), false},
            ctx.set, &ctx.floor);

    const std::pair<QString, int> pages[] = {{QStringLiteral("Сегодня"), MainWindow::TODAY},
                                             {QStringLiteral("Клиенты"), MainWindow::CLIENTS},
                                             {QStringLiteral("Работы"), MainWindow::JOBS}};
    for (const auto& [name, row] : pages) {
        const int target = row;
        measure(
            {QStringLiteral("save a job until repainted, on ") + name,
             [&window, target] {
                 if (window.stack->currentIndex() != target) show_page(window, target);
             },
             save_job, aim, QStringLiteral("update_job + window update + processEvents"), false},
            ctx.set, &ctx.floor);
    }
    for (const auto& [name, row] : pages) {
        const int target = row;
        const int from = target == MainWindow::TODAY ? MainWindow::JOBS : MainWindow::TODAY;
        measure(
            {QStringLiteral("switch to ") + name + QStringLiteral(" after a job saved elsewhere"),
             [&, from] {
                 show_page(window, from);
                 save_job();
             },
             [&window, target] { show_page(window, target); }, aim,
             QStringLiteral("nav row + processEvents"), false},
            ctx.set, &ctx.floor);
    }
    measure({QStringLiteral("refresh_every_page (all eight pages read again)"), nullptr,
             with_events([&] { window.refresh_every_page(); }), std::nullopt,
             QStringLiteral("recorded: what a full refresh of every page costs"), false},
            ctx.set, &ctx.floor);
    show_page(window, MainWindow::TODAY);
}

}  // namespace

BENCH_CASES(pages, page_cases);
