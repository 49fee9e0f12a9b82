// Rows of the income and expenses page: switching to it, changing its period or a date, and the
// money CSV of every job.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include "app/clock.h"
#include "bench/harness.h"
#include "editors/date_edit.h"
#include "editors/no_wheel.h"
#include "exchange/money_csv.h"
#include "storage/storage.h"
#include "ui/logic/money_overview.h"
#include "ui/main_window.h"
#include "ui/pages/money_page.h"

namespace {

// Runs the money page rows on the context's window, then the CSV export; the three page rows share
// one aim and one note.
void money_cases(const bench::SetContext& context) {
    using bench::Aim;
    MainWindow& window = context.window;
    MoneyPage* page = window.money_page;
    // The aim is 50 ms for a large set and 16 ms for the others.
    const std::optional<Aim> page_aim =
        Aim{bench::is_large(context.set) ? 50.0 : 16.0, std::nullopt};
    const QString painted = QStringLiteral("call + processEvents (layout, paint)");

    bench::measure({QStringLiteral("MoneyPage: switch to the page (stale) until painted"),
                    [&] {
                        // The preparing step goes to TODAY and marks the page stale, so each timed
                        // setCurrentRow to MONEY is a real change of row that reads the page
                        // again; choosing the row already current would change nothing.
                        window.nav->setCurrentRow(MainWindow::TODAY);
                        QApplication::processEvents();
                        page->stale = true;
                    },
                    bench::with_events([&] { window.nav->setCurrentRow(MainWindow::MONEY); }),
                    page_aim, painted},
                   context.set, &context.floor);

    window.nav->setCurrentRow(MainWindow::MONEY);
    QApplication::processEvents();
    bench::measure({QStringLiteral("MoneyPage: period \"Месяц\" → \"Год\" until painted"),
                    [&] {
                        // Each run starts from the month, so the timed choice of the year always
                        // changes the combo's text.
                        page->money_period->setCurrentText(MONEY_MONTH);
                        QApplication::processEvents();
                    },
                    bench::with_events([&] { page->money_period->setCurrentText(MONEY_YEAR); }),
                    page_aim, painted},
                   context.set, &context.floor);

    // The year so far, its start moved one day on and back.
    const QDate start = QDate(clock_::today().year(), 1, 1);
    bool moved = false;
    bench::measure({QStringLiteral("MoneyPage: start date moved by a day until painted"), nullptr,
                    bench::with_events([&] {
                        // The flag flips each run, so the start goes to 2 January on the first
                        // run, back to 1 January on the second, and so on: every run is a real
                        // change of date.
                        moved = !moved;
                        page->money_start->setDate(moved ? start.addDays(1) : start);
                    }),
                    page_aim, painted},
                   context.set, &context.floor);
    // Leaves the page on the month period again after the year was chosen.
    page->money_period->setCurrentText(MONEY_MONTH);
    QApplication::processEvents();

    // Every run writes the same file in this folder, which QTemporaryDir removes when the function
    // returns.
    QTemporaryDir folder;
    const QString target = QDir(folder.path()).filePath(QStringLiteral("arborist_money.csv"));
    bench::measure({QStringLiteral("export_money_csv (every job)"), nullptr,
                    [&] { export_money_csv(window.storage(), target); }, Aim{1000.0, std::nullopt},
                    QStringLiteral("read, format and write through QSaveFile")},
                   context.set, &context.floor);
}

}  // namespace

BENCH_CASES(money, money_cases);
