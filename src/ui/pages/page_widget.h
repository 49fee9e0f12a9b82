#pragma once
// Common ground of the eight pages: each page is a widget that knows its window.
#include <QWidget>

class MainWindow;
class QVBoxLayout;

class PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageWidget(MainWindow& window) : window(window) {}

    // Refills the page from the database (the page's own refresh_... operation). The window
    // calls it for the visible page at once and for a hidden page when it is next shown.
    virtual void refresh() = 0;
    // Set by the window when the database changed since the page's last refresh.
    bool stale = true;

protected:
    MainWindow& window;
    // The page's vertical layout, header already in it (MainWindow::page).
    QVBoxLayout* layout = nullptr;
};
