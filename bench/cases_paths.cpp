// The user's own paths through the window, each timed until the visible page has been painted:
// a job saved in the editor, a page shown after a change elsewhere, the first keystroke after a
// save, the editor opened, and the first visit of each page in a fresh window. Message boxes
// are answered by the prompts script and the editor by the dialog catcher, so the code that
// runs is the code a click runs.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>

#include "bench/harness.h"
#include "bench/paths.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/jobs_page.h"
#include "ui/pages/page_widget.h"
#include "ui/pages/reports_page.h"

namespace bench {

void until_painted(MainWindow& window) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    window.repaint();
}

long long middle_job(Storage& storage) {
    const Rows middle = storage.rows(
        QStringLiteral("SELECT j.id FROM jobs j JOIN clients c ON c.id = j.client_id"
                       " WHERE ifnull(c.archived_at, '') = ''"
                       " ORDER BY j.id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM jobs)"));
    return middle.isEmpty() ? 0 : middle.first().integer(QStringLiteral("id"));
}

void save_in_editor(MainWindow& window, long long job, const QString& comment) {
    prompt::Script script;  // "Работа успешно сохранена." is recorded, not shown
    DialogCatcher catcher([&](QDialog* dialog) {
        auto* editor = qobject_cast<JobDialog*>(dialog);
        if (!editor) return;
        // The catcher answers before the dialog is exposed; a user sees it painted first.
        editor->repaint();
        editor->comment_edit->setPlainText(comment);
        editor->save_button->click();
    });
    window.open_job_dialog(job);
    until_painted(window);
}

bool list_loading(MainWindow& window, int row) {
    // Pages not built yet are left unbuilt.
    if (row == MainWindow::JOBS) return window.jobs_page.if_built() && window.jobs_page->loading();
    if (row == MainWindow::CALLS)
        return window.calls_page.if_built() && window.calls_page->loading();
    return false;
}

void settle_lists(MainWindow& window) {
    while (list_loading(window, MainWindow::JOBS) || list_loading(window, MainWindow::CALLS))
        QApplication::processEvents();
}

void show_row(MainWindow& window, int row) {
    window.nav->setCurrentRow(row);
    until_painted(window);
}

// Shows a page in a fresh window, then passes the event loop until the page's read in pieces
// has ended, timing each pass; the row's figure is the longest pass of each run.
void longest_piece_row(const QString& operation, const QString& set, std::optional<Aim> aim,
                       const std::function<std::unique_ptr<MainWindow>()>& open) {
    if (!wanted(operation)) return;
    auto reading = [](MainWindow& window) {
        if (list_loading(window, MainWindow::JOBS) || list_loading(window, MainWindow::CALLS))
            return true;
        return window.reports_page.if_built() && window.stack->currentIndex() == MainWindow::REPORTS &&
               !window.reports_page->figures_in_memory();
    };
    std::vector<double> longest, passes;
    for (int run = 0; run < std::max(runs_wanted, 3); ++run) {
        std::unique_ptr<MainWindow> window = open();
        double worst = 0;
        int counted = 0;
        QElapsedTimer limit;
        limit.start();
        while (reading(*window) && limit.elapsed() < 60000) {
            const double ms = time_once([] { QApplication::processEvents(); });
            worst = std::max(worst, ms);
            if (ms > 1.0) ++counted;
        }
        longest.push_back(worst);
        passes.push_back(counted);
    }
    ResultRow row;
    row.operation = operation;
    row.set = set;
    row.value = stats_of(longest);
    row.aim = aim;
    row.note = QStringLiteral("fresh window, page shown, then every pass timed until the read "
                              "ends; %1 passes over 1 ms (median)")
                   .arg(stats_of(passes).median);
    results.push_back(row);
    err << "  " << operation << ": " << num(row.value->median) << " ms" << Qt::endl;
}

void working_day(MainWindow& window) {
    const long long job = middle_job(window.storage());
    for (int row = MainWindow::TODAY; row <= MainWindow::SETTINGS; ++row) show_row(window, row);
    for (int save = 1; save <= 20; ++save) {
        show_row(window, save % 2 ? MainWindow::JOBS : MainWindow::TODAY);
        if (job) save_in_editor(window, job, QStringLiteral("Рабочий день %1").arg(save));
    }
    for (int row = MainWindow::TODAY; row <= MainWindow::SETTINGS; ++row) {
        show_row(window, row);
        QLineEdit* field = window.page_at(row)->search_field();
        if (!field) continue;
        for (const QString& text :
             {QStringLiteral("о"), QStringLiteral("ол"), QStringLiteral("оле"), QString()}) {
            field->setText(text);
            until_painted(window);
        }
    }
}

}  // namespace bench

namespace {

using namespace bench;

const std::pair<QString, int> PAGES[] = {
    {QStringLiteral("Сегодня"), MainWindow::TODAY},
    {QStringLiteral("Клиенты"), MainWindow::CLIENTS},
    {QStringLiteral("Календарь"), MainWindow::CALENDAR},
    {QStringLiteral("Работы"), MainWindow::JOBS},
    {QStringLiteral("Сезонный обзвон"), MainWindow::CALLS},
    {QStringLiteral("Доходы и расходы"), MainWindow::MONEY},
    {QStringLiteral("Отчеты"), MainWindow::REPORTS},
    {QStringLiteral("Настройки"), MainWindow::SETTINGS},
};

void path_cases(const SetContext& ctx) {
    MainWindow& window = ctx.window;
    const long long job = middle_job(window.storage());
    if (job == 0) return;
    const std::optional<Aim> aim =
        ctx.set == QLatin1String("S")
            ? std::nullopt
            : std::optional<Aim>(Aim{is_large(ctx.set) ? 50.0 : 16.0, std::nullopt});
    int edit = 0;
    auto next_comment = [&edit] { return QStringLiteral("Правка в редакторе %1").arg(++edit); };

    for (const auto& [name, row] : PAGES) {
        if (row != MainWindow::TODAY && row != MainWindow::CLIENTS && row != MainWindow::JOBS)
            continue;
        const int target = row;
        measure({QStringLiteral("save a job in the editor until painted, on ") + name,
                 [&window, target] {
                     show_row(window, target);
                     settle_lists(window);
                 },
                 [&] { save_in_editor(window, job, next_comment()); }, aim,
                 QStringLiteral("editor opened, comment typed, Сохранить; the flow selects the "
                                "client; until painted"),
                 false},
                ctx.set, &ctx.floor);
    }

    for (const auto& [name, row] : PAGES) {
        const int target = row;
        const int from = target == MainWindow::JOBS ? MainWindow::TODAY : MainWindow::JOBS;
        measure({QStringLiteral("show ") + name +
                     QStringLiteral(" after a job saved in the editor elsewhere"),
                 [&, from] {
                     show_row(window, from);
                     save_in_editor(window, job, next_comment());
                     settle_lists(window);
                 },
                 [&window, target] { show_row(window, target); }, aim,
                 QStringLiteral("side-bar row + until painted"), false},
                ctx.set, &ctx.floor);
    }

    for (const auto& [name, row] : PAGES) {
        const int target = row;
        QLineEdit* field = window.page_at(target)->search_field();
        if (!field) continue;
        measure({QStringLiteral("first keystroke in the search after a save, ") + name,
                 [&, target, field] {
                     show_row(window, target);
                     field->clear();
                     save_in_editor(window, job, next_comment());
                     settle_lists(window);
                 },
                 [&window, field] {
                     field->setText(QStringLiteral("о"));
                     until_painted(window);
                 },
                 aim, QStringLiteral("setText + until painted (folded texts rebuilt)"), false},
                ctx.set, &ctx.floor);
        field->clear();
        until_painted(window);
    }

    show_row(window, MainWindow::JOBS);
    settle_lists(window);
    measure(
        {QStringLiteral("open the job editor (shown, painted, closed)"), nullptr,
         [&] {
             DialogCatcher catcher([](QDialog* dialog) {
                 dialog->repaint();
                 dialog->reject();
             });
             window.open_job_dialog(job);
             until_painted(window);
         },
         aim, QStringLiteral("open_job_dialog until the editor is painted, then Отмена"), false},
        ctx.set, &ctx.floor);

    // A real first visit: a fresh window each run, its pages not built yet.
    std::unique_ptr<MainWindow> fresh;
    for (const auto& [name, row] : PAGES) {
        if (row == MainWindow::TODAY) continue;
        const int target = row;
        measure({QStringLiteral("first visit of ") + name + QStringLiteral(" in a fresh window"),
                 [&fresh] {
                     fresh.reset();
                     fresh = std::make_unique<MainWindow>();
                     fresh->show();
                     until_painted(*fresh);
                 },
                 [&fresh, target] { show_row(*fresh, target); }, aim,
                 target == MainWindow::JOBS || target == MainWindow::CALLS
                     ? QStringLiteral("page built, first screen read and painted, with the pieces "
                                      "that the event passes of until painted read (two)")
                     : QStringLiteral("page built, read and painted"),
                 false, [&fresh] { fresh.reset(); }},
                ctx.set, &ctx.floor);
    }

    // The lists shown at once and read on in pieces from the event loop: the first visit above
    // stops once painted (until_painted runs a few pieces, not the whole read); these rows go
    // on until the last piece is in and painted: what reading the whole list costs in all.
    const std::optional<Aim> whole_aim =
        ctx.set == QLatin1String("S") ? std::nullopt : std::optional<Aim>(Aim{500.0, std::nullopt});
    for (const auto& [name, row] : PAGES) {
        if (row != MainWindow::JOBS && row != MainWindow::CALLS) continue;
        const int target = row;
        measure({QStringLiteral("first visit of ") + name +
                     QStringLiteral(" in a fresh window, until the whole list is read"),
                 [&fresh] {
                     fresh.reset();
                     fresh = std::make_unique<MainWindow>();
                     fresh->show();
                     until_painted(*fresh);
                 },
                 [&fresh, target] {
                     show_row(*fresh, target);
                     settle_lists(*fresh);
                     until_painted(*fresh);
                 },
                 whole_aim,
                 QStringLiteral("page built, every piece read, painted; the pieces run from the "
                                "event loop, between the user's events"),
                 false, [&fresh] { fresh.reset(); }},
                ctx.set, &ctx.floor);
    }

    // What one piece costs the user: the longest single pass of the event loop while a list
    // (or the reports page's jobs in memory) is read on in pieces after the first screen.
    for (const auto& [name, row] : PAGES) {
        if (row != MainWindow::JOBS && row != MainWindow::CALLS && row != MainWindow::REPORTS)
            continue;
        const int target = row;
        longest_piece_row(QStringLiteral("longest piece of the read on ") + name +
                              QStringLiteral(" (one pass of the event loop)"),
                          ctx.set, aim, [target] {
                              auto window = std::make_unique<MainWindow>();
                              window->show();
                              until_painted(*window);
                              show_row(*window, target);
                              return window;
                          });
    }
    show_row(window, MainWindow::TODAY);
}

}  // namespace

BENCH_CASES(paths, path_cases);
