#pragma once
// Common ground of the eight pages: each page is a widget that knows its window.
#include <QWidget>

class MainWindow;
class QVBoxLayout;

class PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageWidget(MainWindow& window) : window(window) {}

protected:
    MainWindow& window;
    // The page's vertical layout, header already in it (MainWindow::page).
    QVBoxLayout* layout = nullptr;
};
