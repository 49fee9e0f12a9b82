#pragma once
#include "ui/pages/page_widget.h"

// "Календарь": for now only the page header (date and title); the page's content comes with its
// own work.
class CalendarPage : public PageWidget {
    Q_OBJECT
public:
    explicit CalendarPage(MainWindow& window);
    void refresh_calendar();
    void refresh() override { refresh_calendar(); }
};
