#include "ui/pages/page_widget.h"

#include <exception>

#include "app/log.h"

PageWidget::PageWidget(AppContext& context, Navigator& navigator)
    : context(context), navigator(navigator) {
    connect(&context, &AppContext::changed, this, &PageWidget::follow);
}

void PageWidget::follow(const DataChange& change) {
    if (stale) return;
    bool followed = false;
    try {
        followed = apply_change(change);
    } catch (const std::exception& e) {
        diagnostic_log(
            QStringLiteral("Page update failed: page=%1; error=%2")
                .arg(QLatin1String(metaObject()->className()), QString::fromStdString(e.what())));
    }
    if (!followed) stale = true;
}
