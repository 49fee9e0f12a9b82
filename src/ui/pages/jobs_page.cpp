#include "ui/pages/jobs_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

JobsPage::JobsPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Работы"));
    layout->addStretch(1);
}

void JobsPage::refresh_jobs() {}
