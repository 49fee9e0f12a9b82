#include "ui/pages/reports_page.h"

#include <QVBoxLayout>

#include "ui/kit/builders.h"

ReportsPage::ReportsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Отчеты"));
    layout->addStretch(1);
}

void ReportsPage::refresh_reports() {}
