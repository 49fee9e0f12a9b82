/*
 * Shows contacts read from a file as a checkable table before they are added. For a CSV source it
 * first offers one combo box per column to choose which client field the column fills. Each change
 * writes every choice back into source_.targets, rebuilds the contacts from the table and plans
 * them against the store again. Any other source is planned once from the contacts it has read.
 * The summary and the add button follow the model's checks, and chosen() returns the checked
 * contacts.
 */
#include "ui/dialogs/contacts_preview_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "editors/fit_window.h"
#include "editors/no_wheel.h"
#include "ui/kit/builders.h"
#include "ui/models/contacts_preview_model.h"

ContactsPreviewDialog::ContactsPreviewDialog(QWidget* parent, const Storage& storage,
                                             ContactsSource source)
    : QDialog(parent), storage_(storage), source_(std::move(source)) {
    setWindowTitle(QStringLiteral("Клиенты из файла"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("Отметьте клиентов, которых нужно добавить"));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(heading);

    if (source_.kind == ContactsKind::Csv) {
        auto* hint = new QLabel(QStringLiteral("Столбцы таблицы и поля клиента:"));
        hint->setObjectName(QStringLiteral("muted"));
        layout->addWidget(hint);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        const int per_row = 3;
        // column_targets is filled in column order, so index col in apply_columns is the table's
        // column col.
        for (qsizetype col = 0; col < source_.table.titles.size(); ++col) {
            const QString title = source_.table.titles[col];
            // A column without a title is named by its position from 1: an empty third title shows
            // "Столбец 3".
            auto* label = new QLabel(title.isEmpty() ? QStringLiteral("Столбец %1").arg(col + 1)
                                                     : title);
            label->setTextFormat(Qt::PlainText);
            auto* combo = new NoWheelComboBox;
            combo->setObjectName(QStringLiteral("columnTarget"));
            for (const ContactFieldChoice& choice : contact_field_choices())
                combo->addItem(choice.text, int(choice.field));
            // findData gives -1 when the preset field is not among the choices, and the combo then
            // has no current item.
            combo->setCurrentIndex(combo->findData(int(source_.targets[size_t(col)])));
            // Each column takes a label cell and a combo cell: with three per row, column 4 (from
            // 0) lands in row 1, grid columns 2 and 3.
            const int row = int(col / per_row);
            const int place = int(col % per_row) * 2;
            grid->addWidget(label, row, place);
            grid->addWidget(combo, row, place + 1);
            column_targets.push_back(combo);
            // The connection is made after the preset index is set, so filling the combos starts
            // no planning; one apply_columns call at the end covers them all.
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { apply_columns(); });
        }
        // Only the grid columns of the combos stretch, and the labels keep their natural width.
        for (int c = 0; c < per_row; ++c) grid->setColumnStretch(c * 2 + 1, 1);
        layout->addLayout(grid);
    }
    columns_problem = new QLabel;
    columns_problem->setObjectName(QStringLiteral("muted"));
    columns_problem->setWordWrap(true);
    // The label stays hidden until apply_columns finds a problem.
    columns_problem->hide();
    layout->addWidget(columns_problem);

    model = new ContactsPreviewModel(this);
    table = new QTableView;
    table->setObjectName(QStringLiteral("contactsPreview"));
    setup_table_view(table, 34);
    table->setModel(model);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    apply_table_widths(table,
                       {{ContactsPreviewModel::TOWN,
                         header_fit_width(table, ContactsPreviewModel::TOWN, 190)},
                        {ContactsPreviewModel::REPEAT, 96}},
                       {ContactsPreviewModel::NAME, ContactsPreviewModel::ADDRESS});
    layout->addWidget(table, 1);

    summary = new QLabel;
    summary->setObjectName(QStringLiteral("contactsSummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    add_button = new QPushButton(QStringLiteral("Добавить"));
    add_button->setObjectName(QStringLiteral("primary"));
    add_button->setDefault(true);
    cancel_button = new QPushButton(QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_button);
    buttons->addWidget(add_button);
    layout->addLayout(buttons);
    connect(add_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    // The summary depends on this signal, and it is connected before the first plan is set below.
    connect(model, &ContactsPreviewModel::checks_changed, this, [this] { update_summary(); });

    if (source_.kind == ContactsKind::Csv)
        apply_columns();
    else
        model->set_plan(plan_contacts(storage_, std::move(source_.read)));
    fit_window_to_screen(this, 900, 640);
}

std::vector<Contact> ContactsPreviewDialog::chosen() const {
    return model->checked();
}

void ContactsPreviewDialog::apply_columns() {
    for (size_t col = 0; col < column_targets.size(); ++col)
        source_.targets[col] = ContactField(column_targets[col]->currentData().toInt());
    const QString problem = missing_columns_message(source_.targets);
    columns_problem->setText(problem);
    columns_problem->setVisible(!problem.isEmpty());
    // Each change to a combo plans the whole table again from scratch.
    model->set_plan(plan_contacts(storage_, contacts_from_table(source_.table, source_.targets)));
}

void ContactsPreviewDialog::update_summary() {
    const ContactsPlan& plan = model->plan();
    summary->setText(QStringLiteral("Будет добавлено: %1, повторов: %2, пропущено без имени и "
                                    "телефона: %3")
                         .arg(model->checked_count())
                         .arg(plan.duplicates())
                         .arg(plan.skipped));
    // Adding stays disabled while no contact is checked.
    add_button->setEnabled(model->checked_count() > 0);
}
