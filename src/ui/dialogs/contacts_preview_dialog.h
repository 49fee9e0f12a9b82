#pragma once
// The contacts of a phone's file or a spreadsheet before anything is written: every contact
// with a check box, the repeats of existing clients marked and unchecked, for a table the
// field each column goes to, and the counts of what "Добавить" will do.
#include <QDialog>
#include <vector>

#include "exchange/contacts_import.h"

class ContactsPreviewModel;
class NoWheelComboBox;
class QLabel;
class QPushButton;
class QTableView;
class Storage;

class ContactsPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ContactsPreviewDialog(QWidget* parent, const Storage& storage, ContactsSource source);

    // The checked contacts, to be added once the dialog is accepted.
    std::vector<Contact> chosen() const;

    QTableView* table = nullptr;
    ContactsPreviewModel* model = nullptr;
    QLabel* summary = nullptr;
    QLabel* columns_problem = nullptr;  // a table without a name or phone column says so here
    std::vector<NoWheelComboBox*> column_targets;  // one per column of a table
    QPushButton* add_button = nullptr;
    QPushButton* cancel_button = nullptr;

private:
    // The table read again by the chosen columns, the repeats found again.
    void apply_columns();
    void update_summary();

    const Storage& storage_;
    ContactsSource source_;
};
