#pragma once
#include "ui/pages/page_widget.h"

// "Сегодня": for now only the page header (date and title); the page's content comes with its
// own work.
class TodayPage : public PageWidget {
    Q_OBJECT
public:
    explicit TodayPage(MainWindow& window);
    void refresh_today();
};
