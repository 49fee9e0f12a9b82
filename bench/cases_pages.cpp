// Every page read again at once: what a full refresh would cost (the user's own paths, each
// until painted, are in cases_paths.cpp).
#include <QApplication>
#include <QListWidget>

#include "bench/harness.h"
#include "bench/paths.h"
#include "ui/main_window.h"

namespace {

using namespace bench;

void page_cases(const SetContext& ctx) {
    MainWindow& window = ctx.window;
    measure({QStringLiteral("refresh_every_page (all eight pages read again)"), nullptr,
             with_events([&] { window.refresh_every_page(); }), std::nullopt,
             QStringLiteral("recorded: what a full refresh of every page costs"), false},
            ctx.set, &ctx.floor);
    show_row(window, MainWindow::TODAY);
}

}  // namespace

BENCH_CASES(pages, page_cases);
