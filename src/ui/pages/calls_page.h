#pragma once
#include "ui/pages/page_widget.h"

// "Сезонный обзвон": for now only the page header (date and title); the page's content comes with
// its own work.
class CallsPage : public PageWidget {
    Q_OBJECT
public:
    explicit CallsPage(MainWindow& window);
    void refresh_calls();
    void refresh() override { refresh_calls(); }
};
