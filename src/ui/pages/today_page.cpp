#include "ui/pages/today_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

TodayPage::TodayPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Сегодня"));
    layout->addStretch(1);
}

void TodayPage::refresh_today() {}
