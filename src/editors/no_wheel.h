#pragma once
// Choice and whole-number fields that leave the mouse wheel to the enclosing form, so turning
// the wheel scrolls the form and never changes a value by accident.
#include <QComboBox>
#include <QSpinBox>

class NoWheelComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class NoWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
