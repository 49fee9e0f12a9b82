/*
 * Builds the modal editor for one expense line: a category list read from storage, an amount in
 * roubles with two decimals, and a comment line, with Save and Cancel buttons. Given an existing
 * row, the constructor fills the fields from it and re-adds a deleted category under a suffix when
 * needed. values() reads the fields back and turns the rouble amount into whole kopecks. The
 * platform Save shortcut clicks the Save button, so it takes the same accept path as a click.
 * named_button is shared with the job editor.
 */
#include "editors/expense_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "editors/money_fields.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "ui/kit/builders.h"

namespace {
// Appended to the name of a category found only in the list that includes archived ones.
const QString ARCHIVED_SUFFIX = QStringLiteral(" (архив)");
}

ExpenseDialog::ExpenseDialog(QWidget* parent, Storage& storage, const OptRow& expense)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Расход"));
    // Room for a comment of a few words beside the labels.
    setMinimumWidth(MIN_WIDTH);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    layout->addLayout(form);

    category_combo = new NoWheelComboBox(this);
    category_combo->keep_to_width(24);
    for (const Row& category : storage.expense_categories())
        category_combo->addItem(category.text("name"), category.integer("id"));

    // Up to 100 000 000 roubles; at two decimals that is at most 10^10 kopecks, well inside long
    // long.
    amount_spin = new AmountSpinBox(this);
    amount_spin->setRange(0, 100'000'000);
    amount_spin->setDecimals(2);
    amount_spin->setSuffix(QStringLiteral(" ₽"));

    comment_edit = new QLineEdit(this);
    comment_edit->setPlaceholderText(QStringLiteral("Необязательно"));

    form->addRow(QStringLiteral("Категория"), category_combo);
    form->addRow(QStringLiteral("Сумма"), amount_spin);
    form->addRow(QStringLiteral("Комментарий"), comment_edit);

    auto* buttons = new QDialogButtonBox(this);
    save_button = named_button(QStringLiteral("Сохранить"), QStringLiteral("primary"));
    buttons->addButton(save_button, QDialogButtonBox::AcceptRole);
    cancel_button = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    save_button->setToolTip(shortcut_tip(save_button->text(), QKeySequence::Save));
    // Parented to the dialog, so the shortcut lives only as long as the dialog. It clicks the
    // button rather than calling accept, so both ways run the same connection.
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, save_button,
            &QPushButton::click);
    category_combo->setFocus(Qt::OtherFocusReason);

    // A new expense starts at the first listed category, a zero amount and an empty comment.
    if (!expense) return;
    if (!expense->is_null("category_id")) {
        const long long category_id = expense->integer("category_id");
        // Matches the stored id against the item data set when the list was filled; -1 when it is
        // not there.
        int index = category_combo->findData(category_id);
        if (index < 0) {
            // A category deleted by the user since the line was written: offer it anyway, so
            // saving the line does not move it into another category.
            for (const Row& category : storage.expense_categories(true)) {
                if (category.integer("id") != category_id) continue;
                category_combo->addItem(category.text("name") + ARCHIVED_SUFFIX, category_id);
                index = category_combo->count() - 1;
                break;
            }
        }
        // An id found in neither list leaves the combo on its current entry.
        if (index >= 0) category_combo->setCurrentIndex(index);
    }
    // Kopecks to roubles: 12345 becomes 123.45.
    amount_spin->setValue(static_cast<double>(expense->integer("amount_kopecks")) / 100.0);
    comment_edit->setText(expense->text("comment"));
}

ExpenseValues ExpenseDialog::values() const {
    ExpenseValues out;
    const QVariant data = category_combo->currentData();
    // An empty combo gives an invalid QVariant, which leaves category_id absent.
    if (data.isValid() && !data.isNull()) out.category_id = data.toLongLong();
    // Nearest kopeck, halves to even (the floating-point default rounding mode).
    out.amount_kopecks = static_cast<long long>(std::nearbyint(amount_spin->value() * 100.0));
    out.comment = comment_edit->text().trimmed();
    return out;
}

// The button has no parent until a layout or a button box takes it.
QPushButton* named_button(const QString& text, const QString& object_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(object_name);
    return button;
}

