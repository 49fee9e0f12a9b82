/*
 * Ties each page to the context's change signal and runs piecewise list reads, marking the page
 * stale whenever a change cannot be followed or a read piece fails.
 */
#include "ui/pages/page_widget.h"

#include <QTimer>
#include <exception>

#include "app/log.h"
#include "storage/storage.h"
#include "ui/kit/page_action.h"

PageWidget::PageWidget(AppContext& context, Navigator& navigator)
    : context(context), navigator(navigator) {
    connect(&context, &AppContext::changed, this, &PageWidget::follow);
}

void PageWidget::read_pieces_on(QTimer& timer, const QString& action,
                                std::function<void()> read_piece) {
    timer.setSingleShot(true);
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this, action, read_piece = std::move(read_piece)] {
        if (!storage().conn.isOpen()) {
            stale = true;
            return;
        }
        if (!run_page_action(this, action, read_piece)) stale = true;
    });
}

void PageWidget::follow(const DataChange& change) {
    // Once a page is stale it ignores further changes until its own refresh clears the flag.
    if (stale) return;
    bool followed = false;
    try {
        // An exception counts as not followed: it is logged with the page's class name, and the
        // page becomes stale.
        followed = apply_change(change);
    } catch (const std::exception& e) {
        diagnostic_log(
            QStringLiteral("Page update failed: page=%1; error=%2")
                .arg(QLatin1String(metaObject()->className()), QString::fromStdString(e.what())));
    }
    if (!followed) stale = true;
}
