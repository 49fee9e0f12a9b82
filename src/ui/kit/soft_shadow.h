#pragma once
// The window's soft drop shadow, painted by the parent under each marked child: a few
// translucent rounded rectangles instead of a QGraphicsDropShadowEffect, which renders the
// whole widget into a blurred picture on every paint (a tall panel or a hundred cards then
// cost seconds per repaint).
#include <QObject>

class QWidget;

class SoftShadowPainter : public QObject {
    Q_OBJECT
public:
    // Marks widget as casting the shadow and makes its parent paint it.
    static void add(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool painting_ = false;
};
