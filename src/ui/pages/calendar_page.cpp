#include "ui/pages/calendar_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

CalendarPage::CalendarPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Календарь"));
    layout->addStretch(1);
}

void CalendarPage::refresh_calendar() {}
