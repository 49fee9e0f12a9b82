#pragma once
#include "ui/pages/page_widget.h"

// "Работы": for now only the page header (date and title); the page's content comes with its
// own work.
class JobsPage : public PageWidget {
    Q_OBJECT
public:
    explicit JobsPage(MainWindow& window);
    void refresh_jobs();
};
