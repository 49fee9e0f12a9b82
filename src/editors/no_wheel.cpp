#include "editors/no_wheel.h"

#include <QAbstractListModel>
#include <QListView>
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

namespace {
// Stored names as the field's list: one (data, text) pair a row and nothing made per entry, so
// hundreds of clients cost no more than their texts when the editor opens. An entry added
// later (QComboBox::addItem) is inserted and then given its text and data.
class EntryListModel : public QAbstractListModel {
public:
    EntryListModel(std::vector<std::pair<long long, QString>> entries, bool tips, QObject* parent)
        : QAbstractListModel(parent), entries_(std::move(entries)), tips_(tips) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(entries_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(entries_.size())) return {};
        const auto& [id, text] = entries_[std::size_t(index.row())];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return text;
            case Qt::UserRole:
                return id;
            case Qt::ToolTipRole:
                // The whole name, also for an entry added later.
                return tips_ ? QVariant(plain_tool_tip(text)) : QVariant();
            default:
                return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.row() >= int(entries_.size())) return false;
        auto& [id, text] = entries_[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            text = value.toString();
        else if (role == Qt::UserRole)
            id = value.toLongLong();
        else
            return false;
        Q_EMIT dataChanged(index, index, {role});
        return true;
    }

    bool insertRows(int row, int count, const QModelIndex& parent) override {
        if (parent.isValid() || row < 0 || row > int(entries_.size()) || count <= 0) return false;
        beginInsertRows(parent, row, row + count - 1);
        entries_.insert(entries_.begin() + row, std::size_t(count), {0, QString()});
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent) override {
        if (parent.isValid() || row < 0 || count <= 0 || row + count > int(entries_.size()))
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        entries_.erase(entries_.begin() + row, entries_.begin() + row + count);
        endRemoveRows();
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    std::vector<std::pair<long long, QString>> entries_;
    bool tips_;
};
}  // namespace

void NoWheelComboBox::set_entries(const std::vector<std::pair<long long, QString>>& entries) {
    // The previous list, the field's own, is deleted; the new one gives its entries' tips.
    disconnect(tips_);
    setModel(new EntryListModel(entries, elide_, this));
    // One line per entry: the pop-up need not measure thousands of names each time the field's
    // font or style changes (it lays out its items again then).
    if (auto* list_view = qobject_cast<QListView*>(view())) list_view->setUniformItemSizes(true);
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
