#include "editors/no_wheel.h"

#include <QStylePainter>
#include <QWheelEvent>

#include "ui/kit/display_text.h"

void NoWheelComboBox::keep_to_width(int characters) {
    elide_ = true;
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(characters);
    const auto tip_entries = [this](const QModelIndex&, int first, int last) {
        for (int i = first; i <= last; ++i)
            setItemData(i, plain_tool_tip(itemText(i)), Qt::ToolTipRole);
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, tip_entries);
    tip_entries({}, 0, count() - 1);
    const auto tip_field = [this] { setToolTip(plain_tool_tip(currentText())); };
    connect(this, &QComboBox::currentTextChanged, this, tip_field);
    tip_field();
}

void NoWheelComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void NoWheelComboBox::paintEvent(QPaintEvent* event) {
    // An editable field shows its text in its line edit, which scrolls.
    if (!elide_ || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText =
        fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void NoWheelSpinBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
