#pragma once
// Small helpers of the GUI tests.
#include <QList>
#include <QString>
#include <memory>

class MainWindow;
class QLayout;
class QWidget;

// Types text key by key, as the user would (QTest::keyClicks knows Latin-1 only).
void type_text(QWidget* widget, const QString& text);

// The widgets a layout holds directly, in order.
QList<QWidget*> layout_widgets(QLayout* layout);

// The real window over the data folder the test has set up (LOCALAPPDATA), without the two
// demo clients a new database gets and with no client selected.
std::unique_ptr<MainWindow> window_without_demo_clients();
