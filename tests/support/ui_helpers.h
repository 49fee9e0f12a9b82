#pragma once
// Small helpers of the GUI tests.
#include <QList>
#include <QString>

class QLayout;
class QWidget;

// Types text key by key, as the user would (QTest::keyClicks knows Latin-1 only).
void type_text(QWidget* widget, const QString& text);

// The widgets a layout holds directly, in order.
QList<QWidget*> layout_widgets(QLayout* layout);
