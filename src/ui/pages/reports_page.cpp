#include "ui/pages/reports_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

ReportsPage::ReportsPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Отчеты"));
    layout->addStretch(1);
}

void ReportsPage::refresh_reports() {}
