// The daily automatic copy on its worker thread: the whole copy (snapshot, zip, load check) for
// scale, and what the window answers while it runs: a page switch and a keystroke in the jobs
// search, each until painted.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "app/clock.h"
#include "bench/harness.h"
#include "exchange/auto_copies.h"
#include "storage/storage.h"
#include "ui/flows/auto_copy.h"
#include "ui/main_window.h"
#include "ui/pages/jobs_page.h"

namespace {

using namespace bench;

void autocopy_cases(const SetContext& context) {
    // The copies run on the bench window's own Storage and context; the two settings changed here
    // are saved first and restored at the end.
    MainWindow& window = context.window;
    Storage& storage = window.storage();
    QTemporaryDir folder;
    const QString chosen = storage.setting(auto_copies::FOLDER_KEY);
    const QString enabled = storage.setting(auto_copies::ENABLED_KEY);
    // The copies go to a temporary folder that is removed with this function, and copying is
    // switched on.
    storage.set_setting(auto_copies::FOLDER_KEY, folder.path());
    storage.set_setting(auto_copies::ENABLED_KEY, QStringLiteral("1"));
    const QString today = QDir(folder.path()).filePath(auto_copies::file_name(clock_::today()));
    AutoCopyRunner runner(window.context(), &window);
    // A copy already running is left alone. Otherwise the day's file is deleted so start_if_due
    // finds the copy due, and a refusal to start fails the row by throwing.
    const auto start_copy = [&] {
        if (runner.running()) return;
        QFile::remove(today);
        if (!runner.start_if_due()) throw std::runtime_error("auto copy not started");
    };

    // The setup deletes the day's file untimed; the timed step starts the copy, waits for the
    // worker, and requires the file to exist.
    measure({QStringLiteral("AutoCopy: the day's copy on its worker thread, whole (wall)"),
             [&] { QFile::remove(today); },
             [&] {
                 if (!runner.start_if_due()) throw std::runtime_error("auto copy not started");
                 runner.wait();
                 if (!QFile::exists(today)) throw std::runtime_error("auto copy not made");
             },
             std::nullopt, QStringLiteral("snapshot + zip + load check, no photos")},
            context.set, &context.floor);

    // Timed runs during which the copy was running from start to end, of all timed runs.
    int during = 0, runs = 0;
    // 50 ms for a large set and 16 ms for the others, used by all three rows below.
    const Aim frame{is_large(context.set) ? 50.0 : 16.0, std::nullopt};
    // f is copied into the returned lambda, while runs, during and runner are shared by reference.
    // A run counts as "during" only if the copy was running both before f and after the events
    // were processed.
    const auto while_copying = [&](std::function<void()> f) {
        return [&, f] {
            const bool before = runner.running();
            f();
            QApplication::processEvents();
            ++runs;
            if (before && runner.running()) ++during;
        };
    };
    bool on_jobs = false;
    // Each call flips between the Jobs and Today pages through the navigation list, then repaints
    // the page that became current.
    const auto switch_page = [&] {
        on_jobs = !on_jobs;
        window.nav->setCurrentRow(on_jobs ? MainWindow::JOBS : MainWindow::TODAY);
        window.stack->currentWidget()->repaint();
    };
    // The same switch with no copy running, for the ratio within this run.
    measure({QStringLiteral("AutoCopy: page switch Сегодня ↔ Работы until painted, no copy"),
             [&] { runner.wait(); }, with_events(switch_page), frame,
             QStringLiteral("baseline of the row below")},
            context.set, &context.floor);
    // The setup starts a copy before each run. A copy that ends inside a run leaves that run out
    // of the "during" count.
    measure({QStringLiteral("AutoCopy: page switch Сегодня ↔ Работы until painted, copy running"),
             start_copy, while_copying(switch_page), frame,
             QStringLiteral("call + processEvents + repaint")},
            context.set, &context.floor);
    // The page-switch counts are kept before being reset, so the keystroke row is counted on its
    // own.
    const int switch_runs = runs, switch_during = during;
    runs = during = 0;

    window.nav->setCurrentRow(MainWindow::JOBS);
    QApplication::processEvents();
    // The jobs page is made current before its search field is taken.
    QLineEdit* search = window.jobs_page->search_field();
    int key = 0;
    measure({QStringLiteral("AutoCopy: keystroke in the jobs search until painted, copy running"),
             [&] {
                 // Each run starts a copy if none is running and empties the field, so every timed
                 // step types one letter into an empty search.
                 start_copy();
                 search->clear();
                 QApplication::processEvents();
             },
             while_copying([&] {
                 // key cycles through the four letters: 0 gives "а", 3 gives "о", and 4 gives "а"
                 // again.
                 search->insert(QString(QChar(u"аеио"[key++ % 4])));
                 window.stack->currentWidget()->repaint();
             }),
             frame, QStringLiteral("one letter + processEvents + repaint")},
            context.set, &context.floor);
    search->clear();
    // Waiting for the copy before the settings are restored, and before the temporary folder is
    // removed at the end of the function, ensures no copy is still writing into that folder.
    runner.wait();
    storage.set_setting(auto_copies::FOLDER_KEY, chosen);
    storage.set_setting(auto_copies::ENABLED_KEY, enabled);
    // The report shows how many runs of each row were wholly inside a copy, for reading the two
    // "copy running" rows.
    err << "  auto copy running through the whole run: page switch " << switch_during << " of "
        << switch_runs << ", keystroke " << during << " of " << runs << Qt::endl;
}

}  // namespace

BENCH_CASES(autocopies, autocopy_cases);
