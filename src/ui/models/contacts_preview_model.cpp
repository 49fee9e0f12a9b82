/*
 * Holds one import plan and one check flag per contact, parallel to plan_.contacts and
 * plan_.duplicate. set_plan resets the model and checks each contact that is not a repeat. The
 * view toggles checks only through setData on the name column, which keeps checked_count_ in step
 * and emits checks_changed. checked() then gathers the picked contacts in plan order.
 */
#include "ui/models/contacts_preview_model.h"

#include "app/values.h"

void ContactsPreviewModel::set_plan(ContactsPlan plan) {
    beginResetModel();
    plan_ = std::move(plan);
    // Every flag starts false, and the loop sets it from plan_.duplicate, which must have an entry
    // for each contact. For example, duplicate {false, true, false} gives checks {true, false,
    // true} and a count of 2.
    checked_.assign(plan_.contacts.size(), false);
    checked_count_ = 0;
    for (size_t i = 0; i < checked_.size(); ++i) {
        checked_[i] = !plan_.duplicate[i];
        checked_count_ += checked_[i] ? 1 : 0;
    }
    endResetModel();
    // Emitted after the reset, so a listener that reads checked_count() sees the new plan's count.
    Q_EMIT checks_changed();
}

std::vector<Contact> ContactsPreviewModel::checked() const {
    std::vector<Contact> out;
    // checked_count_ is exactly the number of contacts pushed below, so one allocation is enough.
    out.reserve(size_t(checked_count_));
    for (size_t i = 0; i < checked_.size(); ++i)
        if (checked_[i]) out.push_back(plan_.contacts[i]);
    return out;
}

int ContactsPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(plan_.contacts.size());
}

int ContactsPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant ContactsPreviewModel::data(const QModelIndex& index, int role) const {
    // Rows past the plan's contacts give an invalid value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const size_t row = size_t(index.row());
    const Contact& c = plan_.contacts[row];
    // The check box belongs only to the name column, matching flags() and setData().
    if (role == Qt::CheckStateRole && index.column() == NAME)
        return checked_[row] ? Qt::Checked : Qt::Unchecked;
    // The tool tip repeats the cell's own text, so an elided cell can still be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case NAME:
            return c.name;
        case PHONES:
            return combined_phone(c.phone, c.phone2);
        case TOWN:
            return c.town;
        case ADDRESS:
            return c.address;
        case REPEAT:
            // Only repeats get a mark in this column; other rows leave it empty.
            return plan_.duplicate[row] ? QStringLiteral("уже есть") : QString();
    }
    return {};
}

bool ContactsPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != NAME || role != Qt::CheckStateRole) return false;
    const size_t row = size_t(index.row());
    // Only Qt::Checked counts as checked, and any other state unchecks.
    const bool check = value.toInt() == Qt::Checked;
    // Setting the state a row already has changes nothing, so the count cannot drift by one on a
    // repeated click.
    if (checked_[row] == check) return true;
    checked_[row] = check;
    checked_count_ += check ? 1 : -1;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT checks_changed();
    return true;
}

Qt::ItemFlags ContactsPreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == NAME) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ContactsPreviewModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    // The vertical header and every role except display get no value.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case NAME:
            return QStringLiteral("Имя");
        case PHONES:
            return QStringLiteral("Телефоны");
        case TOWN:
            return QStringLiteral("Населённый пункт");
        case ADDRESS:
            return QStringLiteral("Адрес");
        case REPEAT:
            return QStringLiteral("Повтор");
    }
    return {};
}
