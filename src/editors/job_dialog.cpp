/*
 * Implements the job editor and the text of its expense lines. The constructor builds a scrolled
 * form, load fills it from the defaults or the stored job, and values() is then snapshotted so
 * has_changes can compare against it later. Cancel, Esc and the window's close button all go
 * through confirm_unsaved_close. Expense lines, unlike the other fields, are written to storage at
 * once through run_expense_change, after which refresh_expenses rebuilds their rows, the kopeck
 * total and the tab order. A dialog opened without a job id keeps its expense part disabled.
 */
#include "editors/job_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/clock.h"
#include "app/log.h"
#include "app/values.h"
#include "editors/date_edit.h"
#include "editors/expense_dialog.h"
#include "editors/fit_window.h"
#include "editors/money_fields.h"
#include "editors/no_wheel.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/prompt.h"

namespace {
// The same suffix as in the expense dialog, used here for archived clients.
const QString ARCHIVED_SUFFIX = QStringLiteral(" (архив)");
// Upper bound of both rouble fields; clamp_money keeps loaded values inside it.
constexpr int MONEY_MAX = 100'000'000;

RoubleSpinBox* rouble_spin(QWidget* parent) {
    auto* spin = new RoubleSpinBox(parent);
    spin->setRange(0, MONEY_MAX);
    spin->setSuffix(QStringLiteral(" ₽"));
    return spin;
}

// Selects the entry with exactly this text; returns false when there is none.
bool select_exact_text(NoWheelComboBox* combo, const QString& text) {
    // The match is exact and case-sensitive, so a stored text that differs only in letter case
    // selects nothing.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) combo->setCurrentIndex(index);
    return index >= 0;
}

// The work type field takes free text: a name that is not listed is typed in.
void set_work_type(NoWheelComboBox* combo, const QString& text) {
    // Used on the editable work type combo, where unmatched text goes into the edit line; the list
    // itself stays unchanged.
    if (!select_exact_text(combo, text)) combo->setEditText(text);
}

// The cast to int comes only after the clamp, so a huge stored value becomes MONEY_MAX instead of
// overflowing, and a negative one becomes 0.
int clamp_money(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, MONEY_MAX));
}
}  // namespace

// For example, a category "Fuel" with the comment "trip" gives "Fuel — trip"; an empty comment
// gives just "Fuel".
QString expense_line_description(const Row& expense) {
    QString text = expense.text("category_name");
    const QString comment = expense.text("comment");
    if (!comment.isEmpty()) text += QStringLiteral(" — ") + comment;
    return text;
}

QString expense_line_amount(const Row& expense) {
    return display_money_kopecks(expense.integer("amount_kopecks"));
}

// Used as the whole text in the tool tip, while the row's label may be cut.
QString expense_line_text(const Row& expense) {
    return expense_line_description(expense) + QStringLiteral(": ") + expense_line_amount(expense);
}

JobDialog::JobDialog(QWidget* parent, Storage& storage_, std::optional<long long> job_id_,
                     std::optional<long long> client_id, const JobDefaults& defaults_)
    : QDialog(parent), storage(storage_), job_id(job_id_), defaults(defaults_) {
    // The same text is used for the window title and for the heading label.
    const QString title =
        job_id ? QStringLiteral("Редактирование работы") : QStringLiteral("Новая работа");
    setWindowTitle(title);
    // Equals the min_width passed to fit_window_to_screen in fit_to_screen.
    setMinimumWidth(620);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* form_widget = new QWidget(scroll);
    auto* form = new QFormLayout(form_widget);
    form->setContentsMargins(0, 0, 10, 0);
    form->setSpacing(10);
    scroll->setWidget(form_widget);
    layout->addWidget(scroll, 1);

    client_combo = new NoWheelComboBox(form_widget);
    client_combo->keep_to_width(24);
    // Only active clients are listed; select_client adds an archived one when a job needs it.
    client_combo->set_entries(storage.active_client_names());

    // The job date always holds a date; the next contact edit below allows the empty state.
    job_date_edit = new DateEdit(false, form_widget);

    status_combo = new NoWheelComboBox(form_widget);
    status_combo->addItems(STATUSES);

    work_type_combo = new NoWheelComboBox(form_widget);
    work_type_combo->setEditable(true);
    // Free text is saved with the job, not added to the list of work types.
    work_type_combo->setInsertPolicy(QComboBox::NoInsert);
    work_type_combo->keep_to_width(24);
    work_type_combo->addItems(storage.work_types());

    price_spin = rouble_spin(form_widget);
    paid_spin = rouble_spin(form_widget);

    auto* expense_box = new QWidget(form_widget);
    auto* expense_layout = new QVBoxLayout(expense_box);
    expense_layout->setContentsMargins(0, 0, 0, 0);
    expense_layout->setSpacing(6);
    expense_total_label = new QLabel(expense_box);
    expense_total_label->setObjectName(QStringLiteral("muted"));
    expense_total_label->setWordWrap(true);
    expense_layout->addWidget(expense_total_label);
    expense_lines_layout = new QVBoxLayout();
    expense_layout->addLayout(expense_lines_layout);
    add_expense_button = new QPushButton(QStringLiteral("+ Добавить расход"), expense_box);
    expense_layout->addWidget(add_expense_button, 0, Qt::AlignLeft);
    // Disabled by refresh_expenses while the dialog has no job id.
    connect(add_expense_button, &QPushButton::clicked, this, [this] { add_expense(); });

    payment_combo = new NoWheelComboBox(form_widget);
    payment_combo->addItems(PAYMENTS);

    next_contact_edit = new DateEdit(true, form_widget);
    next_contact_reason_edit = new QLineEdit(form_widget);
    next_contact_reason_edit->setPlaceholderText(
        QStringLiteral("Например: повторный осмотр яблонь"));
    comment_edit = new QPlainTextEdit(form_widget);
    // Enter adds a line; Tab goes on to the buttons.
    comment_edit->setTabChangesFocus(true);

    form->addRow(QStringLiteral("Клиент"), client_combo);
    form->addRow(QStringLiteral("Дата работы"), job_date_edit);
    form->addRow(QStringLiteral("Статус"), status_combo);
    form->addRow(QStringLiteral("Вид работы"), work_type_combo);
    form->addRow(QStringLiteral("Стоимость работы"), price_spin);
    form->addRow(QStringLiteral("Получено"), paid_spin);
    form->addRow(QStringLiteral("Расходы"), expense_box);
    form->addRow(QStringLiteral("Оплата"), payment_combo);
    form->addRow(QStringLiteral("Следующий созвон"), next_contact_edit);
    form->addRow(QStringLiteral("Причина следующего контакта"), next_contact_reason_edit);
    form->addRow(QStringLiteral("Комментарий"), comment_edit);

    auto* buttons = new QDialogButtonBox(this);
    save_button = named_button(QStringLiteral("Сохранить"), QStringLiteral("primary"));
    buttons->addButton(save_button, QDialogButtonBox::AcceptRole);
    cancel_button = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // The delete and paper buttons exist only for a stored job; otherwise delete_button stays
    // null, which update_tab_order checks.
    if (job_id) {
        delete_button = named_button(QStringLiteral("Удалить"), QStringLiteral("danger"));
        buttons->addButton(delete_button, QDialogButtonBox::DestructiveRole);
        // delete_job ends the dialog with DELETED rather than Accepted.
        connect(delete_button, &QPushButton::clicked, this, [this] { delete_job(); });
        paper_button =
            named_button(QStringLiteral("Документ для клиента"), QStringLiteral("paperButton"));
        buttons->addButton(paper_button, QDialogButtonBox::ActionRole);
    }
    // Connected to this class's overrides, so Save runs the field checks and Cancel runs the
    // unsaved-changes guard.
    connect(buttons, &QDialogButtonBox::accepted, this, &JobDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &JobDialog::reject);
    layout->addWidget(buttons);
    save_button->setToolTip(shortcut_tip(save_button->text(), QKeySequence::Save));
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, save_button,
            &QPushButton::click);

    // The order matters: load must fill every field before values() is snapshotted, or has_changes
    // would count the loaded data as edits. The kopeck total is saved separately because values()
    // holds only its whole roubles.
    load(job_id, client_id);
    _initial_values = values();
    _initial_expense_kopecks = expense_total_kopecks;
    fit_to_screen();
    client_combo->setFocus(Qt::OtherFocusReason);
}

// setTabOrder links each widget to the next one in the list. The expense rows' buttons (Edit, then
// Remove, row by row) go between the paid field and the add button. This runs after every rebuild,
// because the row widgets are new each time.
void JobDialog::update_tab_order() {
    QList<QWidget*> chain = {client_combo,    job_date_edit, status_combo,
                             work_type_combo, price_spin,    paid_spin};
    for (int i = 0; i < expense_lines_layout->count(); ++i) {
        // Each item is a row widget added by refresh_expenses; any item that is not a widget is
        // skipped.
        if (QWidget* row = expense_lines_layout->itemAt(i)->widget())
            for (QPushButton* button : row->findChildren<QPushButton*>()) chain << button;
    }
    chain << add_expense_button << payment_combo << next_contact_edit << next_contact_reason_edit
          << comment_edit << save_button << cancel_button;
    if (delete_button) chain << delete_button;
    // Starts at 1 so that each pair (i-1, i) is linked: n widgets give n-1 links.
    for (int i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void JobDialog::fit_to_screen() {
    // Preferred size 760×820, at least 620×520, a margin of 96, and a height ratio of 0.88 for
    // compute_window_fit.
    fit_window_to_screen(this, 760, 820, 620, 520, 96, 0.88);
}

void JobDialog::select_client(long long client_id) {
    int index = client_combo->findData(client_id);
    if (index < 0) {
        // An archived client is not among the active ones; the job must stay with it.
        if (const OptRow client = storage.client(client_id)) {
            client_combo->addItem(client->text("name") + ARCHIVED_SUFFIX, client_id);
            index = client_combo->count() - 1;
        }
    }
    // When the store does not know the client either, the combo keeps its current entry.
    if (index >= 0) client_combo->setCurrentIndex(index);
}

void JobDialog::load(std::optional<long long> job_id_, std::optional<long long> client_id) {
    // Today is the date for a new job that has no job_date default.
    job_date_edit->setDate(clock_::today());
    // Preselects the client passed in; for a stored job, the job's own client replaces it below.
    if (client_id) select_client(*client_id);

    if (!job_id_) {
        const QString job_date = defaults.value(QStringLiteral("job_date"));
        // set_iso turns text it cannot parse into today.
        if (!job_date.isEmpty()) job_date_edit->set_iso(job_date);
        // contains rather than value: a default that is present but empty still sets empty text.
        if (defaults.contains(QStringLiteral("work_type")))
            set_work_type(work_type_combo, defaults.value(QStringLiteral("work_type")));
        // A job booked from a seasonal call keeps the call's reason.
        _legacy_details = defaults.value(QStringLiteral("details"));
        // For a new job this only shows the hint, disables the add button and sets the tab order.
        refresh_expenses();
        return;
    }

    const OptRow job = storage.job(*job_id_);
    // A job id the store does not return leaves the fields as they were set above.
    if (!job) return;

    select_client(job->integer("client_id"));
    select_exact_text(status_combo, job->text("status"));
    set_work_type(work_type_combo, job->text("work_type"));
    select_exact_text(payment_combo, job->text("payment_method"));

    job_date_edit->set_iso(job->text("job_date"));
    // An empty next_contact leaves this edit empty, because it allows the empty state.
    next_contact_edit->set_iso(job->text("next_contact"));
    next_contact_reason_edit->setText(job->text("next_contact_reason"));
    // Season, repeat rule and details have no fields in the form; they are kept only so that
    // values() writes them back unchanged.
    _legacy_season = job->text("season");
    _legacy_repeat_rule = job->text("repeat_rule");
    _legacy_details = job->text("details");
    // Older data and imports may hold a fraction of a rouble: cut toward zero, as the store
    // does, so an unchanged save finds the same whole roubles and keeps the stored kopecks.
    price_spin->setValue(clamp_money(whole_number(job->value("price"))));
    paid_spin->setValue(clamp_money(whole_number(job->value("paid"))));

    refresh_expenses();
    // Set last, after the expense rows are rebuilt.
    comment_edit->setPlainText(job->text("comment"));
}

void JobDialog::clear_expenses_layout() {
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = expense_lines_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of sight at once; deleted when control returns (its button may be the sender).
            widget->hide();
            widget->deleteLater();
        }
        // Deletes only the layout item; its widget goes through deleteLater.
        delete item;
    }
}

void JobDialog::refresh_expenses() {
    clear_expenses_layout();
    // job_id never changes during the dialog's life, so a dialog for a new job never shows lines.
    if (!job_id) {
        expense_total_kopecks = 0;
        expense_total_label->setText(
            QStringLiteral("Сначала сохраните работу, затем добавьте расходы."));
        add_expense_button->setEnabled(false);
        update_tab_order();
        return;
    }

    // The same list gives both the total and the rows, so the two always agree.
    const Rows lines = storage.work_expenses(*job_id);
    long long total = 0;
    for (const Row& line : lines) add_money(total, line.integer("amount_kopecks"));
    expense_total_kopecks = total;
    // The total is shown in kopecks, so a line of a few kopecks still shows in it.
    expense_total_label->setText(QStringLiteral("Всего: ") + display_money_kopecks(total));
    add_expense_button->setEnabled(true);

    for (const Row& line : lines) {
        // Parented to the expense box (the total label's parent), so the rows lie inside it.
        auto* row = new QWidget(expense_total_label->parentWidget());
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        // The amount is what the user must see: a column of its own, never wrapped or cut;
        // the category and comment give way, cut with "…" and whole in the tool tip.
        auto* label = new ElidedLabel(expense_line_description(line), row);
        label->setToolTip(plain_tool_tip(expense_line_text(line)));
        row_layout->addWidget(label, 1);
        auto* amount = new QLabel(expense_line_amount(line), row);
        amount->setObjectName(QStringLiteral("expenseAmount"));
        amount->setTextFormat(Qt::PlainText);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        row_layout->addWidget(amount);
        // Small buttons: at the dialog's smallest width the description keeps a few words.
        auto* edit = named_button(QStringLiteral("Изменить"), QStringLiteral("smallButton"));
        auto* remove = named_button(QStringLiteral("Удалить"), QStringLiteral("smallButton"));
        row_layout->addWidget(edit);
        row_layout->addWidget(remove);
        // line is captured by value, so each handler keeps its own Row, separate from the local
        // list that ends with this call.
        connect(edit, &QPushButton::clicked, this, [this, line] { edit_expense(line); });
        connect(remove, &QPushButton::clicked, this, [this, line] { remove_expense(line); });
        expense_lines_layout->addWidget(row);
    }
    update_tab_order();
}

template <typename F>
void JobDialog::run_expense_change(F&& change) {
    try {
        change();
    } catch (const StorageError& error) {
        // The callers return early without a job id; value_or only serves the formatting.
        diagnostic_log(QStringLiteral("Expense change failed: job_id=%1; error=%2")
                           .arg(job_id.value_or(0))
                           .arg(error.message()));
        prompt::critical(this,
                         QStringLiteral("Не удалось сохранить расход.\n\n") + error.message());
    }
    // This deletes the row whose button started the change, which is why clear_expenses_layout
    // defers the deletion.
    refresh_expenses();
}

void JobDialog::add_expense() {
    if (!job_id) return;
    // Without a row, the expense dialog starts a new line.
    ExpenseDialog dialog(this, storage);
    if (dialog.exec() != QDialog::Accepted) return;
    const ExpenseValues v = dialog.values();
    // The lambda runs at once inside run_expense_change, so capturing v by reference stays within
    // its lifetime.
    run_expense_change(
        [&] { storage.add_work_expense(*job_id, v.amount_kopecks, v.category_id, v.comment); });
}

void JobDialog::edit_expense(const Row& expense) {
    if (!job_id) return;
    ExpenseDialog dialog(this, storage, expense);
    if (dialog.exec() != QDialog::Accepted) return;
    const ExpenseValues v = dialog.values();
    run_expense_change([&] {
        storage.update_work_expense(expense.integer("id"), *job_id, v.amount_kopecks, v.category_id,
                                    v.comment);
    });
}

void JobDialog::remove_expense(const Row& expense) {
    if (!job_id) return;
    // Nothing is written unless the user confirms.
    if (!prompt::question(this, QStringLiteral("Удалить этот расход?"))) return;
    run_expense_change([&] { storage.delete_work_expense(expense.integer("id"), *job_id); });
}

// Keys are the job's column names. client_id is left out when no client is selected. expenses is
// the kopeck total cut to whole roubles by integer division: 12345 gives 123. The reason and the
// comment are trimmed, so spaces added at their ends do not count as a change.
Fields JobDialog::values() const {
    Fields v;
    const QVariant client = client_combo->currentData();
    if (client.isValid() && !client.isNull())
        v.insert(QStringLiteral("client_id"), client.toLongLong());
    v.insert(QStringLiteral("job_date"), job_date_edit->iso());
    v.insert(QStringLiteral("status"), status_combo->currentText());
    v.insert(QStringLiteral("season"), _legacy_season);
    v.insert(QStringLiteral("work_type"), work_type_combo->currentText());
    v.insert(QStringLiteral("repeat_rule"), _legacy_repeat_rule);
    v.insert(QStringLiteral("details"), _legacy_details);
    v.insert(QStringLiteral("price"), price_spin->value());
    v.insert(QStringLiteral("paid"), paid_spin->value());
    v.insert(QStringLiteral("expenses"), expense_total_kopecks / 100);
    v.insert(QStringLiteral("payment_method"), payment_combo->currentText());
    v.insert(QStringLiteral("next_contact"), next_contact_edit->iso());
    v.insert(QStringLiteral("next_contact_reason"), next_contact_reason_edit->text().trimmed());
    v.insert(QStringLiteral("comment"), comment_edit->toPlainText().trimmed());
    return v;
}

bool JobDialog::has_changes() const {
    // Until the constructor has taken its snapshot, nothing counts as changed.
    if (!_initial_values) return false;
    // The kopecks count too: a line of a few kopecks leaves the whole roubles unchanged.
    return values() != *_initial_values || expense_total_kopecks != _initial_expense_kopecks;
}

// Checks run in order: client, work type, then both dates. The first failure warns and leaves the
// dialog open. date_ready also reads text that was typed but not yet read, so a date typed just
// before the Save shortcut is the one saved.
void JobDialog::accept() {
    const QVariant client = client_combo->currentData();
    if (!client.isValid() || client.isNull()) {
        prompt::warning(this, QStringLiteral("Выберите клиента."));
        return;
    }
    if (work_type_combo->currentText().trimmed().isEmpty()) {
        prompt::warning(this, QStringLiteral("Укажите вид работы."));
        return;
    }
    // A wrong typed date is never saved as the date the field held before.
    if (!job_date_edit->date_ready(QStringLiteral("Дата работы")) ||
        !next_contact_edit->date_ready(QStringLiteral("Следующий созвон")))
        return;
    // The base accept, which skips the unsaved-changes guard that reject has.
    QDialog::accept();
}

bool JobDialog::confirm_unsaved_close() {
    if (!has_changes()) return true;
    const QString close_text = QStringLiteral("Закрыть без сохранения");
    const QString answer =
        prompt::choose(this, prompt::Icon::Warning, APP_NAME,
                       QStringLiteral("Изменения не сохранены. Закрыть окно?"),
                       {{close_text, prompt::Role::Destructive},
                        {QStringLiteral("Вернуться к редактированию"), prompt::Role::Reject}});
    // Only the close button's text counts as yes; any other answer keeps the editor open.
    return answer == close_text;
}

void JobDialog::reject() {
    // Cancel and Esc both arrive here.
    if (confirm_unsaved_close()) QDialog::reject();
}

// The window's own close button; ignoring the event keeps the dialog open.
void JobDialog::closeEvent(QCloseEvent* event) {
    if (!confirm_unsaved_close()) {
        event->ignore();
        return;
    }
    // The guard has been asked already; close as rejected without asking again.
    QDialog::reject();
    // Lets the close go on after the dialog has been rejected.
    event->accept();
}

// The job is not deleted here; per the header, the caller deletes it after seeing DELETED.
void JobDialog::delete_job() {
    if (!job_id) return;
    if (!prompt::confirm_destructive(
            this,
            QStringLiteral("Удалить эту работу? Восстановить её после удаления будет невозможно."),
            QStringLiteral("Удалить")))
        return;
    // DELETED (2) differs from Rejected (0) and Accepted (1), so exec tells the caller what
    // happened. The unsaved-changes guard is not asked.
    done(DELETED);
}
