#pragma once
// Common ground of the eight pages: each page is a widget that knows its window.
#include <QWidget>

class MainWindow;

// What changed in the database, as the window tells its pages.
struct DataChange {
    enum Kind { EVERYTHING, JOB, CLIENT };
    Kind kind = EVERYTHING;
    long long id = 0;  // the job or client; a deleted one is no longer in the database
};
class QVBoxLayout;

class PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageWidget(MainWindow& window) : window(window) {}

    // Refills the page from the database (the page's own refresh_... operation). The window
    // calls it for the visible page at once and for a hidden page when it is next shown.
    virtual void refresh() = 0;
    // Brings what the page keeps up to date with one change, cheaply and exactly as a full
    // refresh would; false when the page cannot, and the window then marks it stale.
    virtual bool apply_change(const DataChange&) { return false; }
    // Set by the window when the database changed since the page's last refresh.
    bool stale = true;

protected:
    MainWindow& window;
    // The page's vertical layout, header already in it (MainWindow::page).
    QVBoxLayout* layout = nullptr;
};
