#pragma once
// The one editor of a job. It writes nothing to the job row itself: the caller reads values()
// after an accepted run and saves, or deletes after a DELETED run. Only expense lines are
// written at once, through the store.
#include <QDialog>
#include <QMap>
#include <QString>
#include <optional>

#include "editors/money_fields.h"
#include "storage/row.h"
#include "storage/storage.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class DateEdit;
class NoWheelComboBox;

// Preset values for a new job: "job_date", "work_type", "details".
using JobDefaults = QMap<QString, QString>;

class JobDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int DELETED = 2;

    JobDialog(QWidget* parent, Storage& storage, std::optional<long long> job_id = std::nullopt,
              std::optional<long long> client_id = std::nullopt,
              const JobDefaults& defaults = JobDefaults());

    void fit_to_screen();
    void load(std::optional<long long> job_id, std::optional<long long> client_id);
    void refresh_expenses();
    void clear_expenses_layout();
    void add_expense();
    void edit_expense(const Row& expense);
    void remove_expense(const Row& expense);
    Fields values() const;
    bool has_changes() const;
    bool confirm_unsaved_close();
    void delete_job();

    void accept() override;
    void reject() override;

    Storage& storage;
    std::optional<long long> job_id;
    JobDefaults defaults;
    QString _legacy_season;
    QString _legacy_repeat_rule;
    QString _legacy_details;
    long long expense_total_kopecks = 0;
    std::optional<Fields> _initial_values;
    long long _initial_expense_kopecks = 0;

    QLabel* heading = nullptr;
    NoWheelComboBox* client_combo = nullptr;
    DateEdit* job_date_edit = nullptr;
    NoWheelComboBox* status_combo = nullptr;
    NoWheelComboBox* work_type_combo = nullptr;
    RoubleSpinBox* price_spin = nullptr;
    RoubleSpinBox* paid_spin = nullptr;
    QLabel* expense_total_label = nullptr;
    QVBoxLayout* expense_lines_layout = nullptr;
    QPushButton* add_expense_button = nullptr;
    NoWheelComboBox* payment_combo = nullptr;
    DateEdit* next_contact_edit = nullptr;
    QLineEdit* next_contact_reason_edit = nullptr;
    QPlainTextEdit* comment_edit = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* delete_button = nullptr;  // only for a stored job
    // Only for a stored job: "Документ для клиента"; whoever runs the editor connects it.
    QPushButton* paper_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Top to bottom: the fields, the expense lines and their add button in their place, then
    // the buttons. Expense lines are made after the form, so the order is set by hand.
    void update_tab_order();
    // Selects the client, adding an archived one to the list so the job keeps its own client.
    void select_client(long long client_id);
    // Runs a store call on expense lines; a failure is shown, never thrown out of a slot.
    template <typename F>
    void run_expense_change(F&& change);
};

// An expense line in the job editor: category and " — " comment when there is one; the amount
// on one line; both joined with ": " (the line's tool tip).
QString expense_line_description(const Row& expense);
QString expense_line_amount(const Row& expense);
QString expense_line_text(const Row& expense);
