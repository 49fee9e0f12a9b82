#include "editors/no_wheel.h"

#include <QWheelEvent>

void NoWheelComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void NoWheelSpinBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
