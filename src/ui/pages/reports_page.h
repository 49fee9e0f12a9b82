#pragma once
#include "ui/pages/page_widget.h"

// "Отчеты": for now only the page header (date and title); the page's content comes with its
// own work.
class ReportsPage : public PageWidget {
    Q_OBJECT
public:
    ReportsPage(AppContext& context, Navigator& navigator);
    void refresh_reports();
    void refresh() override { refresh_reports(); }
};
