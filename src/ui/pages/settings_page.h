#pragma once
#include <QString>

#include "ui/pages/page_widget.h"

class ContactsCard;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// "Настройки": the arborist's own details and the call message template (saved to settings),
// the work types as chips that delete on click, the expense categories (deleting one archives
// it), and the backup and about cards.
class SettingsPage : public PageWidget {
    Q_OBJECT
public:
    SettingsPage(AppContext& context, Navigator& navigator);

    void refresh_settings();
    void refresh() override { refresh_settings(); }
    void refresh_expense_categories();
    void save_arborist_settings();
    void add_work_type();
    void delete_work_type(const QString& name);
    void add_expense_category();
    void rename_selected_expense_category(QListWidgetItem* item = nullptr);
    void delete_selected_expense_category();
    void check_updates();
    // The automatic copies' part of the backup card: the switch, the folder, the last copy.
    void refresh_auto_copies();
    void set_auto_copies_enabled(bool enabled);
    // The phone calendar kept in the copies' folder: on, the file is written at once.
    void set_auto_calendar_enabled(bool enabled);
    void choose_auto_copies_folder();

    QLineEdit* arborist_name = nullptr;
    QLineEdit* arborist_specialization = nullptr;
    QLineEdit* arborist_phone = nullptr;
    QLineEdit* arborist_city = nullptr;
    QLineEdit* arborist_company = nullptr;
    QLineEdit* arborist_inn = nullptr;
    QPlainTextEdit* arborist_requisites = nullptr;
    QPlainTextEdit* arborist_note = nullptr;
    QPlainTextEdit* call_message_template = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* create_backup_button = nullptr;
    QPushButton* restore_backup_button = nullptr;
    QCheckBox* auto_copies_enabled = nullptr;
    QLabel* auto_copies_folder = nullptr;
    QPushButton* choose_auto_copies_folder_button = nullptr;
    QLabel* auto_copies_last = nullptr;
    QCheckBox* auto_calendar_enabled = nullptr;
    QLabel* auto_calendar_last = nullptr;
    QPushButton* check_updates_button = nullptr;
    QPushButton* about_backup_button = nullptr;
    QLabel* about_info = nullptr;
    QWidget* work_type_chips_widget = nullptr;
    QGridLayout* work_type_chips = nullptr;
    QLineEdit* new_work_type = nullptr;
    QPushButton* add_work_type_button = nullptr;
    QListWidget* expense_categories_list = nullptr;
    QLineEdit* new_expense_category = nullptr;
    QPushButton* add_category_button = nullptr;
    QPushButton* rename_category_button = nullptr;
    QPushButton* delete_category_button = nullptr;
    ContactsCard* contacts_card = nullptr;

private:
    QWidget* build_left();
    QWidget* build_right();
    QWidget* backup_card(const QString& title, QLabel* text, QPushButton* first,
                         QPushButton* second);
    QWidget* auto_copies_box();
    // The phone calendar in the copies' folder written again (on a worker thread).
    void write_calendar_file();
    // Runs a button's action; an unexpected error is logged and shown, never left in the slot.
    void act(const QString& what, void (SettingsPage::*action)());
};
