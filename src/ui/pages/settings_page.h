#pragma once
#include "ui/pages/page_widget.h"

// "Настройки": for now only the page header (date and title); the page's content comes with its
// own work.
class SettingsPage : public PageWidget {
    Q_OBJECT
public:
    SettingsPage(AppContext& context, Navigator& navigator);
    void refresh_settings();
    void refresh() override { refresh_settings(); }
};
