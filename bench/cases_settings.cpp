// Rows of the settings page: switching to it (fields, work-type chips, categories).
#include <QApplication>
#include <QListWidget>

#include "bench/harness.h"
#include "ui/main_window.h"
#include "ui/pages/settings_page.h"

namespace {

// One row: switching to the settings page, whose aim is 50 ms for a large set and 16 ms for the
// others.
void settings_cases(const bench::SetContext& context) {
    using bench::Aim;
    MainWindow& window = context.window;
    SettingsPage* page = window.settings_page;
    bench::measure({QStringLiteral("SettingsPage: switch to the page (stale) until painted"),
                    [&] {
                        // Going to TODAY and marking the page stale before each run makes the
                        // timed switch a real change of row that reads the page again.
                        window.nav->setCurrentRow(MainWindow::TODAY);
                        QApplication::processEvents();
                        page->stale = true;
                    },
                    bench::with_events([&] { window.nav->setCurrentRow(MainWindow::SETTINGS); }),
                    Aim{bench::is_large(context.set) ? 50.0 : 16.0, std::nullopt},
                    QStringLiteral("call + processEvents (layout, paint)")},
                   context.set, &context.floor);
}

}  // namespace

BENCH_CASES(settings, settings_cases);
