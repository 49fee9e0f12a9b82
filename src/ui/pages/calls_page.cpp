#include "ui/pages/calls_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

CallsPage::CallsPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Сезонный обзвон"));
    layout->addStretch(1);
}

void CallsPage::refresh_calls() {}
