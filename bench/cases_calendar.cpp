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

// A field of /proc/self/status in kB, or -1.
long long status_kb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ')[0].toLongLong();
    return -1;
}

// Resets the process's peak resident size to its present size (Linux: clear_refs 5).
bool reset_peak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void calendar_cases(const SetContext& context) {
    MainWindow& window = context.window;
    Storage& storage = window.storage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phone.ics"));
    const icalendar::Period period = icalendar::default_period(clock_::today());
    icalendar::Counts counts;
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
        const long long before = status_kb("VmRSS");
        if (before < 0 || !reset_peak()) {
            not_available(memory, context.set, QStringLiteral("needs /proc/self/clear_refs"));
        } else {
            icalendar::write(storage, path, period, clock_::now());
            const double mb = double(status_kb("VmHWM") - before) / 1024.0;
            ResultRow row;
            row.operation = memory;
            row.set = context.set;
            row.unit = QStringLiteral("MB");
            row.value = Stats{mb, mb};
            row.aim = Aim{50.0, std::nullopt};
            row.note = QStringLiteral("1 run: VmHWM after the write minus VmRSS before it");
            results.push_back(row);
            err << "  calendar file: extra peak " << num(mb) << " MB" << Qt::endl;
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
             runner.wait();
             runner.start();
         },
         [&] {
             const bool before = runner.running();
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
