#include "ui/pages/settings_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

SettingsPage::SettingsPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Настройки"));
    layout->addStretch(1);
}

void SettingsPage::refresh_settings() {}
