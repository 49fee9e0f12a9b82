#include "ui/pages/settings_page.h"

#include <QVBoxLayout>

#include "ui/kit/builders.h"

SettingsPage::SettingsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Настройки"));
    layout->addStretch(1);
}

void SettingsPage::refresh_settings() {}
