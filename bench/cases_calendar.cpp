// The phone calendar file: the whole file for a year ahead (read, built, written through a
// temporary file), the memory that costs beyond what the window already holds, and a page
// switch while the automatic file is written on its worker thread.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "app/clock.h"
#include "bench/harness.h"
#include "exchange/auto_calendar.h"
#include "exchange/auto_copies.h"
#include "exchange/icalendar.h"
#include "storage/storage.h"
#include "ui/flows/calendar_file.h"
#include "ui/main_window.h"

namespace {

using namespace bench;

// Records three rows in order: the file write timed, its extra peak memory, and page switches
// while the automatic file is written. The two settings changed for the last row are put back at
// the end.
void calendar_cases(const SetContext& context) {
    MainWindow& window = context.window;
    Storage& storage = window.storage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phone.ics"));
    const icalendar::Period period = icalendar::default_period(clock_::today());
    icalendar::Counts counts;
    // counts is overwritten on every run. The log line after it uses the last run's counts and the
    // file size in whole KB, through integer division by 1024.
    measure(
        {QStringLiteral("Calendar: phone calendar file, 30 days back to a year ahead"), nullptr,
         [&] { counts = icalendar::write(storage, path, period, clock_::now()); },
         Aim{300.0, std::nullopt}, QStringLiteral("read + build + write through a temporary file")},
        context.set, &context.floor);
    err << "  calendar file: " << icalendar::counts_text(counts) << " " << QFile(path).size() / 1024
        << " KB" << Qt::endl;

    // Memory beyond what the window holds: the peak while writing over the size before.
    const QString memory =
        QStringLiteral("Calendar: extra memory while the file is written (peak)");
    if (wanted(memory)) {
        const std::optional<double> mb =
            extra_peak_mb([&] { icalendar::write(storage, path, period, clock_::now()); });
        // extra_peak_mb gives no value where it cannot measure; a not_available row is recorded
        // instead.
        if (!mb) {
            not_available(memory, context.set, QStringLiteral("needs /proc/self/statm"));
        } else {
            ResultRow row;
            row.operation = memory;
            row.set = context.set;
            row.unit = QStringLiteral("MB");
            // There is one measurement, so both Stats fields carry the same value.
            row.value = Stats{*mb, *mb};
            row.aim = Aim{50.0, std::nullopt};
            row.note = extra_peak_note();
            results.push_back(row);
            err << "  calendar file: extra peak " << num(*mb) << " MB" << Qt::endl;
        }
    }

    // The automatic file on its worker thread while the user switches pages.
    const QString enabled = storage.setting(auto_calendar::ENABLED_KEY);
    const QString folder = storage.setting(auto_copies::FOLDER_KEY);
    storage.set_setting(auto_calendar::ENABLED_KEY, QStringLiteral("1"));
    storage.set_setting(auto_copies::FOLDER_KEY, dir.path());
    CalendarFileRunner runner(window.context());
    int runs = 0, during = 0;
    bool on_jobs = false;
    measure(
        {QStringLiteral("Calendar: page switch Сегодня ↔ Работы until painted, file being written"),
         [&] {
             // Waiting first means each run starts a fresh write instead of overlapping the
             // previous one.
             runner.wait();
             runner.start();
         },
         [&] {
             // A run counts toward during only if the runner was busy both before and after the
             // switch.
             const bool before = runner.running();
             // Alternating between Today and Jobs makes every run a real page change.
             on_jobs = !on_jobs;
             window.nav->setCurrentRow(on_jobs ? MainWindow::JOBS : MainWindow::TODAY);
             window.stack->currentWidget()->repaint();
             QApplication::processEvents();
             ++runs;
             if (before && runner.running()) ++during;
         },
         Aim{is_large(context.set) ? 50.0 : 16.0, std::nullopt},
         QStringLiteral("call + processEvents + repaint")},
        context.set, &context.floor);
    // The worker must finish before the settings are restored and the temp dir is removed, so it
    // is not still writing there.
    runner.wait();
    storage.set_setting(auto_calendar::ENABLED_KEY, enabled);
    storage.set_setting(auto_copies::FOLDER_KEY, folder);
    window.nav->setCurrentRow(MainWindow::TODAY);
    QApplication::processEvents();
    err << "  calendar file being written through the whole switch: " << during << " of " << runs
        << Qt::endl;
}

}  // namespace

BENCH_CASES(calendar, calendar_cases);
