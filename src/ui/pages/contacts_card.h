#pragma once
// The settings page's card for clients from a phone's contacts or a spreadsheet, and the
// clients back to the phone as a contacts file.
#include <QFrame>

class AppContext;
class QBoxLayout;
class QCheckBox;
class QPushButton;

class ContactsCard : public QFrame {
    Q_OBJECT
public:
    ContactsCard(AppContext& context, QWidget* parent = nullptr);

    // Choose a file, read it, preview it, add the checked contacts after a full backup.
    void import_clients();
    // Save the clients as a vCard file for the phone.
    void export_contacts();

    QPushButton* import_button = nullptr;
    QPushButton* export_button = nullptr;
    QCheckBox* with_archived = nullptr;

protected:
    // The two buttons side by side while they fit, one under the other in a narrow column.
    void resizeEvent(QResizeEvent* event) override;

private:
    AppContext& context_;
    QBoxLayout* buttons_ = nullptr;
};
