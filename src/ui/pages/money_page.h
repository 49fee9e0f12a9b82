#pragma once
#include "ui/pages/page_widget.h"

// "Доходы и расходы": for now only the page header (date and title); the page's content comes with
// its own work.
class MoneyPage : public PageWidget {
    Q_OBJECT
public:
    explicit MoneyPage(MainWindow& window);
    void refresh_money();
    void refresh() override { refresh_money(); }
};
