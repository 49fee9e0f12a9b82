#pragma once
// Choice and whole-number fields that leave the mouse wheel to the enclosing form, so turning
// the wheel scrolls the form and never changes a value by accident.
#include <QComboBox>
#include <QSpinBox>
#include <utility>
#include <vector>

class NoWheelComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // For lists of stored names, where one may be hundreds of characters long: the field keeps
    // the width of `characters` whatever its longest entry, shows the chosen entry elided, and
    // gives the whole name as the tool tip of the field and of every entry of the pop-up.
    void keep_to_width(int characters);
    // Replaces the entries by `entries` (data, text) in one step: thousands of names are held in
    // a plain list model, with no item and no tool tip made per entry (the tips are given as
    // the pop-up asks for them). Entries added later with addItem still get their tips.
    void set_entries(const std::vector<std::pair<long long, QString>>& entries);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Gives entries inserted later their tool tips (the field's model may be replaced).
    void watch_entry_tips();
    bool elide_ = false;
    QMetaObject::Connection tips_;
};

class NoWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
