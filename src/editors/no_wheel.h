#pragma once
// Choice and whole-number fields that leave the mouse wheel to the enclosing form, so turning
// the wheel scrolls the form and never changes a value by accident.
#include <QComboBox>
#include <QSpinBox>

class NoWheelComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // For lists of stored names, where one may be hundreds of characters long: the field keeps
    // the width of `characters` whatever its longest entry, shows the chosen entry elided, and
    // gives the whole name as the tool tip of the field and of every entry of the pop-up.
    void keep_to_width(int characters);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool elide_ = false;
};

class NoWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
