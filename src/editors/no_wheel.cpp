#include "editors/no_wheel.h"

#include <QListView>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QWheelEvent>

#include "ui/kit/display_text.h"

void NoWheelComboBox::keep_to_width(int characters) {
    elide_ = true;
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(characters);
    for (int i = 0; i < count(); ++i) setItemData(i, plain_tool_tip(itemText(i)), Qt::ToolTipRole);
    watch_entry_tips();
    const auto tip_field = [this] { setToolTip(plain_tool_tip(currentText())); };
    connect(this, &QComboBox::currentTextChanged, this, tip_field);
    tip_field();
}

void NoWheelComboBox::watch_entry_tips() {
    disconnect(tips_);
    tips_ = connect(model(), &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) {
                        for (int i = first; i <= last; ++i)
                            setItemData(i, plain_tool_tip(itemText(i)), Qt::ToolTipRole);
                    });
}

void NoWheelComboBox::set_entries(const std::vector<std::pair<long long, QString>>& entries) {
    auto* list = new QStandardItemModel(int(entries.size()), 1, this);
    for (int row = 0; row < int(entries.size()); ++row) {
        auto* item = new QStandardItem(entries[row].second);
        item->setData(entries[row].first, Qt::UserRole);
        if (elide_) item->setData(plain_tool_tip(entries[row].second), Qt::ToolTipRole);
        list->setItem(row, 0, item);
    }
    setModel(list);  // the previous list, the field's own, is deleted
    // One line per entry: the pop-up need not measure thousands of names each time the field's
    // font or style changes (it lays out its items again then).
    if (auto* list_view = qobject_cast<QListView*>(view())) list_view->setUniformItemSizes(true);
    if (elide_) watch_entry_tips();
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
