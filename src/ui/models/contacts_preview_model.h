#pragma once
// The contacts of a file before they are added: one row each with a check box on the name,
// the repeats of existing clients marked and unchecked at first.
#include <QAbstractTableModel>
#include <vector>

#include "exchange/contacts_import.h"

class ContactsPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NAME = 0, PHONES, TOWN, ADDRESS, REPEAT, COLUMN_COUNT };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows the plan with every contact checked that is not a repeat.
    void set_plan(ContactsPlan plan);
    const ContactsPlan& plan() const { return plan_; }
    bool is_checked(int row) const { return checked_[size_t(row)]; }
    long long checked_count() const { return checked_count_; }
    // The checked contacts, in file order.
    std::vector<Contact> checked() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void checks_changed();

private:
    ContactsPlan plan_;
    std::vector<bool> checked_;
    long long checked_count_ = 0;
};
