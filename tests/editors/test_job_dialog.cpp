/*
 * Exercises the job editor and the expense-line editor against a real Storage built fresh for each
 * test, with the clock pinned so that "today" is a known day. Each test builds a JobDialog, either
 * for a new job or for a stored job id. It drives the dialog through its fields, buttons and keys,
 * then checks what the dialog shows, what values() hands back and what the store holds after
 * add_job or update_job. Nested expense dialogs and confirmation boxes are modal. DialogCatcher
 * callbacks and prompt::Script answers are therefore set up before the click that opens them. The
 * helpers in the anonymous namespace read the expense rows the way a user sees them.
 */
#include <QtTest>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "editors/date_edit.h"
#include "editors/expense_dialog.h"
#include "editors/job_dialog.h"
#include "editors/money_fields.h"
#include "editors/no_wheel.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "ui/kit/display_text.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/style.h"
#include "ui/kit/prompt.h"

namespace {
// The fixed moment the tests run at. Every fallback or default job date expected below is this
// day, 2025-06-10.
const QDateTime NOW(QDate(2025, 6, 10), QTime(9, 30));

// Collects one "description: amount" string per expense row, in layout order. Layout items that
// hold no widget are skipped, and so are rows lacking either label.
QStringList expense_line_texts(const JobDialog& dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.expense_lines_layout->count(); ++i) {
        QWidget* row = dialog.expense_lines_layout->itemAt(i)->widget();
        if (!row) continue;
        // The whole line as the user reads it: the description (its full text where it is
        // cut) and the amount beside it.
        const auto* description = row->findChild<ElidedLabel*>();
        // The amount label is found by its object name, so the same name must stay on the row's
        // amount label for this helper and the smallest-size test to see it.
        const auto* amount = row->findChild<QLabel*>(QStringLiteral("expenseAmount"));
        if (description && amount) texts << description->full_text() + ": " + amount->text();
    }
    return texts;
}

// Types an amount as the user does: select what the field holds, type, press Enter (which
// also presses the dialog's default button, "Сохранить").
void enter_amount(QAbstractSpinBox* spin, const QString& typed) {
    // Ctrl+A selects everything the field holds, so the typed text replaces the current value
    // instead of being inserted beside it.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, typed);
    // Return is what commits the typed text. The tests then check the dialog's result to prove the
    // default button fired.
    QTest::keyClick(spin, Qt::Key_Return);
}

// Finds a button in one expense row by its caption, as a user would, and gives null when that row
// has no such button. The row index counts layout items.
QPushButton* line_button(const JobDialog& dialog, int line, const QString& text) {
    QWidget* row = dialog.expense_lines_layout->itemAt(line)->widget();
    for (QPushButton* button : row->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}
}  // namespace

// QtTest calls init before each test function and cleanup after it. Every test therefore starts
// from an empty data root, a clock pinned to NOW and a new Storage, and the id fields are refilled
// each time.
class TestJobDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<Storage> storage;
    long long client_a = 0;  // "Анна Петрова", Гатчина
    long long client_b = 0;  // "Борис Орлов", archived
    long long category = 0;  // "Топливо"

    // Stores a fully filled job for the active client and returns its id. It stores no expense
    // lines, and expenses is 0. Keys in extra replace the matching defaults or are added.
    long long stored_job(const Fields& extra = {}) {
        Fields job{{"client_id", client_a},
                   {"job_date", "2025-05-20"},
                   {"status", "Выполнено"},
                   {"season", "Весна"},
                   {"work_type", "Кронирование"},
                   {"repeat_rule", "Ежегодно"},
                   {"details", "Три старые липы"},
                   {"price", 12000},
                   {"paid", 5000},
                   {"expenses", 0},
                   {"payment_method", "Перевод"},
                   {"next_contact", "2026-03-01"},
                   {"next_contact_reason", "Осмотр лип"},
                   {"comment", "Ворота со двора"}};
        // QMap-style insert overwrites an existing key, which is what lets a caller swap a single
        // field, such as status or client_id.
        for (auto it = extra.begin(); it != extra.end(); ++it) job.insert(it.key(), it.value());
        return storage->add_job(job);
    }

private Q_SLOTS:
    // The order matters: the test root and clock exist before the database location is prepared,
    // and Storage is constructed only after that.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        storage = std::make_unique<Storage>();
        // The demo clients of a new database are put out of the way.
        for (const Row& c : storage->clients()) storage->archive_client(c.integer("id"));
        client_a = storage->add_client({{"name", "Анна Петрова"}, {"town", "Гатчина"}});
        client_b = storage->add_client({{"name", "Борис Орлов"}, {"town", "Пушкин"}});
        // The second client is archived straight away so the tests can check how the editor offers
        // a job's archived client.
        storage->archive_client(client_b);
        // Adding a category is only checked for success here, so its id is found afterwards by
        // scanning the categories by name.
        QVERIFY(storage->add_expense_category("Топливо"));
        for (const Row& c : storage->expense_categories())
            if (c.text("name") == "Топливо") category = c.integer("id");
        QVERIFY(category > 0);
    }
    // Teardown runs in the reverse order of init: the storage goes before the clock and the data
    // root it lives in.
    void cleanup() {
        storage.reset();
        clock.reset();
        root.reset();
    }

    // "<first>" stands for whatever work type the store lists first. That list is read only at run
    // time, so new_job_values resolves the marker.
    void new_job_values_data() {
        QTest::addColumn<JobDefaults>("defaults");
        QTest::addColumn<QString>("job_date");
        QTest::addColumn<QString>("work_type");
        QTest::addColumn<QString>("details");
        QTest::newRow("no defaults") << JobDefaults() << "2025-06-10" << QString("<first>") << "";
        QTest::newRow("calendar day")
            << JobDefaults{{"job_date", "2025-07-01"}} << "2025-07-01" << QString("<first>") << "";
        // February 30th does not exist, so the default is dropped and the job date falls back to
        // today, the day of NOW.
        QTest::newRow("unparsable date gives today")
            << JobDefaults{{"job_date", "2025-02-30"}} << "2025-06-10" << QString("<first>") << "";
        QTest::newRow("listed work type")
            << JobDefaults{{"work_type", "Стрижка туй"}} << "2025-06-10"
            << "Стрижка туй"
            << "";
        // A work type that is not in the list is still taken as typed, and call details pass
        // through into the details field.
        QTest::newRow("unlisted work type, call details")
            << JobDefaults{{"job_date", "2025-09-15"},
                           {"work_type", "Полив саженцев"},
                           {"details", "Просили напомнить осенью"}}
            << "2025-09-15"
            << "Полив саженцев"
            << "Просили напомнить осенью";
    }
    void new_job_values() {
        QFETCH(JobDefaults, defaults);
        QFETCH(QString, job_date);
        QFETCH(QString, work_type);
        QFETCH(QString, details);
        // Turns the marker into the store's first work type, or an empty string if the list is
        // empty.
        if (work_type == "<first>") work_type = storage->work_types().value(0);

        // std::nullopt as the job id means a new job. The client id preselects the client, and
        // defaults fill the date, work type and details.
        JobDialog dialog(nullptr, *storage, std::nullopt, client_a, defaults);
        QCOMPARE(dialog.windowTitle(), QString("Новая работа"));
        // A new job has nothing to delete, so the delete button is never created and the pointer
        // stays null.
        QVERIFY(!dialog.delete_button);
        // Expense lines hang off a stored job id, so before the first save the add button is
        // disabled and the total label asks the user to save first.
        QCOMPARE(dialog.expense_total_label->text(),
                 QString("Сначала сохраните работу, затем добавьте расходы."));
        QVERIFY(!dialog.add_expense_button->isEnabled());

        const Fields v = dialog.values();
        QCOMPARE(v.value("client_id").toLongLong(), client_a);
        QCOMPARE(v.value("job_date").toString(), job_date);
        QCOMPARE(v.value("status").toString(), QString("Запланировано"));
        QCOMPARE(v.value("work_type").toString(), work_type);
        QCOMPARE(v.value("details").toString(), details);
        QCOMPARE(v.value("season").toString(), QString());
        QCOMPARE(v.value("repeat_rule").toString(), QString());
        QCOMPARE(v.value("price").toLongLong(), 0);
        QCOMPARE(v.value("paid").toLongLong(), 0);
        QCOMPARE(v.value("expenses").toLongLong(), 0);
        QCOMPARE(v.value("payment_method").toString(), QString("Наличные"));
        QCOMPARE(v.value("next_contact").toString(), QString());
        QCOMPARE(v.value("next_contact_reason").toString(), QString());
        QCOMPARE(v.value("comment").toString(), QString());
        // Defaults applied at construction count as the starting state, so an untouched new dialog
        // reports no changes.
        QVERIFY(!dialog.has_changes());

        // What the dialog hands back is what the store takes.
        const long long id = storage->add_job(v);
        QCOMPARE(storage->job(id)->text("work_type"), work_type);
        QCOMPARE(storage->job(id)->text("details"), details);
        QCOMPARE(storage->job(id)->integer("expenses"), 0);
    }

    // Two lines of 100000 and 23450 kopecks sum to 123450 kopecks. The label shows "1 234,50 ₽",
    // but values() reports expenses as 1234 whole roubles.
    void stored_job_values() {
        const long long id = stored_job();
        storage->add_work_expense(id, 100000, category, "бензин");
        storage->add_work_expense(id, 23450, std::nullopt, "ветки, листья");

        JobDialog dialog(nullptr, *storage, id);
        QCOMPARE(dialog.windowTitle(), QString("Редактирование работы"));
        QVERIFY(dialog.delete_button);
        // Money text uses the Russian form, with a comma for the decimals, non-breaking spaces as
        // the group and currency separators, and no ",00" for whole sums.
        QCOMPARE(dialog.expense_total_label->text(), QString("Всего: 1\u00A0234,50\u00A0₽"));
        QVERIFY(dialog.add_expense_button->isEnabled());
        // A line without a category is labelled "Другое"; a line with one shows the category name
        // before the comment.
        QCOMPARE(expense_line_texts(dialog),
                 QStringList({"Топливо — бензин: 1\u00A0000\u00A0₽",
                              "Другое — ветки, листья: 234,50\u00A0₽"}));

        const Fields v = dialog.values();
        const Fields expected{{"client_id", client_a},
                              {"job_date", "2025-05-20"},
                              {"status", "Выполнено"},
                              {"season", "Весна"},
                              {"work_type", "Кронирование"},
                              {"repeat_rule", "Ежегодно"},
                              {"details", "Три старые липы"},
                              {"price", 12000},
                              {"paid", 5000},
                              {"expenses", 1234},
                              {"payment_method", "Перевод"},
                              {"next_contact", "2026-03-01"},
                              {"next_contact_reason", "Осмотр лип"},
                              {"comment", "Ворота со двора"}};
        // The key sets must match exactly, so values() may neither drop nor add a field.
        QCOMPARE(QStringList(v.keys()), QStringList(expected.keys()));
        // Values are compared as strings so that an integer and a text form of the same figure
        // still match.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(v.value(it.key()).toString(), it.value().toString());

        // Saving unchanged keeps the precise expense total of the lines.
        storage->update_job(id, v);
        QCOMPARE(storage->job(id)->integer("expenses_kopecks"), 123450);
    }

    // A stored job with no lines shows a zero total, but unlike a new job it may take expenses at
    // once.
    void stored_job_without_lines() {
        JobDialog dialog(nullptr, *storage, stored_job());
        QCOMPARE(dialog.expense_total_label->text(), QString("Всего: 0\u00A0₽"));
        QVERIFY(dialog.add_expense_button->isEnabled());
        QVERIFY(expense_line_texts(dialog).isEmpty());
    }

    // Values outside the fixed lists fall back to the lists' first entries, the same ones a new
    // job starts with. The work type is kept because that field takes free text, and the malformed
    // date becomes today. Saving then writes the fallbacks over the imported values.
    void unlisted_stored_values() {
        // An imported status and payment method are not in their lists; a malformed date.
        const long long id = stored_job({{"status", "В работе"},
                                         {"payment_method", "Криптовалюта"},
                                         {"work_type", "Полив"},
                                         {"job_date", "20.05.2025"}});
        JobDialog dialog(nullptr, *storage, id);
        QCOMPARE(dialog.status_combo->currentText(), QString("Запланировано"));
        QCOMPARE(dialog.payment_combo->currentText(), QString("Наличные"));
        QCOMPARE(dialog.work_type_combo->currentText(), QString("Полив"));
        QCOMPARE(dialog.job_date_edit->iso(), QString("2025-06-10"));
        storage->update_job(id, dialog.values());
        QCOMPARE(storage->job(id)->text("status"), QString("Запланировано"));
        QCOMPARE(storage->job(id)->text("payment_method"), QString("Наличные"));
        QCOMPARE(storage->job(id)->text("job_date"), QString("2025-06-10"));
    }

    // The job's archived client stays selected and is marked "(архив)", and an unchanged dialog
    // still reports no changes.
    void archived_client_keeps_its_job() {
        const long long id = stored_job({{"client_id", client_b}});
        JobDialog dialog(nullptr, *storage, id);
        QCOMPARE(dialog.client_combo->currentText(), QString("Борис Орлов (архив)"));
        QCOMPARE(dialog.values().value("client_id").toLongLong(), client_b);
        QVERIFY(!dialog.has_changes());
        storage->update_job(id, dialog.values());
        QCOMPARE(storage->job(id)->integer("client_id"), client_b);

        // The active clients are still offered, the archived one only once.
        QCOMPARE(dialog.client_combo->count(), 2);
        QCOMPARE(dialog.client_combo->itemText(0), QString("Анна Петрова"));

        // Opening a new job for an archived client also selects that client, marked the same way.
        JobDialog fresh(nullptr, *storage, std::nullopt, client_b);
        QCOMPARE(fresh.values().value("client_id").toLongLong(), client_b);
        QCOMPARE(fresh.client_combo->currentText(), QString("Борис Орлов (архив)"));
    }

    // A client's name of 500 characters: the editor still fits the screen and no field runs
    // on past the form's right edge (their arrows and spin buttons stay visible); the name is
    // elided in the field and whole in the tool tips of the field and of its pop-up entry.
    void long_client_name_keeps_the_editor_on_screen() {
        // The phrase is repeated 20 times and cut to exactly 500 characters.
        const QString name =
            QStringLiteral("Садовое товарищество «Рассвет», ").repeated(20).left(500);
        const long long id = storage->add_client({{"name", name}});
        JobDialog dialog(nullptr, *storage, std::nullopt, id);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.client_combo->currentText(), name);
        QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
        // The client combo sits directly on the form widget, which must be the scroll area's
        // content.
        QWidget* form = dialog.client_combo->parentWidget();
        auto* scroll = dialog.findChild<QScrollArea*>();
        QVERIFY(scroll && scroll->widget() == form);
        // The form must not be wider than the viewport; otherwise fields would run past the
        // visible right edge.
        QVERIFY2(form->width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("form %1, visible %2")
                                .arg(form->width())
                                .arg(scroll->viewport()->width())));
        // Each checked field's right edge must fall inside the viewport, so its drop-down arrow
        // stays on screen.
        for (QWidget* field : {static_cast<QWidget*>(dialog.client_combo),
                               static_cast<QWidget*>(dialog.work_type_combo)})
            QVERIFY(field->geometry().right() < scroll->viewport()->width());
        QCOMPARE(dialog.client_combo->toolTip(), name);
        // The full name is also set as the tool tip of the selected pop-up entry, not only of the
        // field.
        QCOMPARE(dialog.client_combo->itemData(dialog.client_combo->currentIndex(), Qt::ToolTipRole)
                     .toString(),
                 name);
    }

    // In double arithmetic, 0.29 × 100 and 0.57 × 100 land just below 29 and 57, so truncating
    // would give 28 and 56; these rows demand the exact kopecks. The upper bound, 10^10 kopecks,
    // is beyond the 32-bit range.
    void expense_amount_in_kopecks_data() {
        QTest::addColumn<double>("roubles");
        QTest::addColumn<long long>("kopecks");
        QTest::newRow("0.29") << 0.29 << 29LL;
        QTest::newRow("0.57") << 0.57 << 57LL;
        QTest::newRow("1234.5") << 1234.5 << 123450LL;
        QTest::newRow("upper bound") << 100000000.0 << 10000000000LL;
    }
    // The expense editor is built on its own here. The comment comes back trimmed of surrounding
    // spaces, and a category is preselected even though none was chosen.
    void expense_amount_in_kopecks() {
        QFETCH(double, roubles);
        QFETCH(long long, kopecks);
        ExpenseDialog dialog(nullptr, *storage);
        QCOMPARE(dialog.windowTitle(), QString("Расход"));
        dialog.amount_spin->setValue(roubles);
        dialog.comment_edit->setText("  щепа  ");
        const ExpenseValues v = dialog.values();
        QCOMPARE(v.amount_kopecks, kopecks);
        QCOMPARE(v.comment, QString("щепа"));
        QVERIFY(v.category_id.has_value());
    }

    // Amounts typed with a point or a comma, under the program's Russian locale and under the
    // C locale: what the field shows after Enter and what gets stored.
    void typed_amounts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field");  // expense (kopecks stored), price, paid (roubles)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<long long>("stored");
        QTest::newRow("ru expense, point") << "ru_RU"
                                           << "expense"
                                           << "99.90"
                                           << "99,90 ₽" << 9990LL;
        QTest::newRow("ru expense, comma") << "ru_RU"
                                           << "expense"
                                           << "99,90"
                                           << "99,90 ₽" << 9990LL;
        // The field takes at most two decimals, so the third digit is refused: 99.901 shows and
        // stores as 99,90, which is 9990 kopecks.
        QTest::newRow("ru expense, third decimal refused") << "ru_RU"
                                                           << "expense"
                                                           << "99.901"
                                                           << "99,90 ₽" << 9990LL;
        // Under the C locale a typed comma is still accepted as the decimal mark, and the field
        // shows it back as a point.
        QTest::newRow("C expense, comma") << "C"
                                          << "expense"
                                          << "0,29"
                                          << "0.29 ₽" << 29LL;
        // Whole roubles refuse the decimal mark: what the field shows is what is stored.
        QTest::newRow("ru price, point refused") << "ru_RU"
                                                 << "price"
                                                 << "99.90"
                                                 << "99 ₽" << 99LL;
        QTest::newRow("C price, comma refused") << "C"
                                                << "price"
                                                << "99,90"
                                                << "99 ₽" << 99LL;
        // In a whole-rouble field the comma and everything after it are refused, so "1 500,5"
        // becomes 1500. The shown text has no group space.
        QTest::newRow("ru paid, comma refused") << "ru_RU"
                                                << "paid"
                                                << "1 500,5"
                                                << "1500 ₽" << 1500LL;
        QTest::newRow("ru paid, whole") << "ru_RU"
                                        << "paid"
                                        << "7000"
                                        << "7000 ₽" << 7000LL;
    }
    // Runs one table row: the default locale is switched for the row only, then the amount is
    // typed into the expense editor or into a whole-rouble field of a stored job.
    void typed_amounts() {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(long long, stored);
        // A default-constructed QLocale captures the current default before it is replaced.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        // The scope guard restores the locale on every exit, including the early returns that
        // failing QVERIFY or QCOMPARE make.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });

        const long long id = stored_job();
        JobDialog dialog(nullptr, *storage, id);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QString seen;
        if (field == "expense") {
            // The callback runs while the modal expense dialog is open. The shown text is read
            // after Return, and Return must also have accepted the dialog.
            DialogCatcher catcher([&](QDialog* w) {
                auto* expense = qobject_cast<ExpenseDialog*>(w);
                QVERIFY(expense);
                enter_amount(expense->amount_spin, typed);
                seen = expense->amount_spin->text();
                QCOMPARE(expense->result(), int(QDialog::Accepted));
            });
            dialog.add_expense_button->click();
            // Exactly one expense dialog opened, and it was the one the callback drove.
            QCOMPARE(catcher.shown, QStringList({"ExpenseDialog"}));
            QCOMPARE(seen, shown);
            // The line is stored at once, without saving the job, and the row label shows the same
            // kopecks in the program's money format.
            QCOMPARE(storage->work_expenses(id).value(0).integer("amount_kopecks"), stored);
            QVERIFY(expense_line_texts(dialog).value(0).endsWith(
                ": " + display_money_kopecks(stored)));
            // The expense path ends here; the rest covers the whole-rouble fields.
            return;
        }
        RoubleSpinBox* spin = field == "price" ? dialog.price_spin : dialog.paid_spin;
        enter_amount(spin, typed);
        QCOMPARE(spin->text(), shown);
        // Return in a spin box also presses the job dialog's default button, so the job dialog
        // itself is accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        storage->update_job(id, dialog.values());
        const OptRow job = storage->job(id);
        QCOMPARE(job->integer(field), stored);
        // The kopecks column follows the whole roubles: 99 shown means 99 stored and 9900 kopecks.
        QCOMPARE(job->integer(field + "_kopecks"), stored * 100);
    }

    // Older data and imports hold fractions of a rouble: the editor shows them cut toward zero,
    // as the rest of the program does, and an unchanged save keeps the precise kopecks.
    void fractional_roubles_kept() {
        const long long id = stored_job();
        // The fractions are written with SQL directly, past add_job, so the row holds values the
        // editor itself could not produce.
        sql_exec(storage->conn,
                 "UPDATE jobs SET price = 12000.99, price_kopecks = 1200099, paid = 1500.7,"
                 " paid_kopecks = 150070 WHERE id = ?",
                 {id});
        JobDialog dialog(nullptr, *storage, id);
        // 12000.99 and 1500.7 are shown cut toward zero as 12000 and 1500, and this alone does not
        // mark the dialog changed.
        QCOMPARE(dialog.price_spin->value(), 12000);
        QCOMPARE(dialog.paid_spin->value(), 1500);
        QVERIFY(!dialog.has_changes());
        storage->update_job(id, dialog.values());
        const OptRow job = storage->job(id);
        // An unchanged save keeps 1200099 and 150070 kopecks, while the whole-rouble column paid
        // reads 1500.
        QCOMPARE(job->integer("price_kopecks"), 1200099);
        QCOMPARE(job->integer("paid_kopecks"), 150070);
        QCOMPARE(job->integer("paid"), 1500);

        // A changed figure is derived from the new whole roubles.
        JobDialog again(nullptr, *storage, id);
        // Paid goes from 1500 to 1600, so its kopecks become 1600 × 100 = 160000. The untouched
        // price keeps its 1200099.
        again.paid_spin->setValue(1600);
        storage->update_job(id, again.values());
        QCOMPARE(storage->job(id)->integer("paid_kopecks"), 160000);
        QCOMPARE(storage->job(id)->integer("price_kopecks"), 1200099);
    }

    // Lines are added, edited and deleted through the job editor's own buttons, and each action
    // reaches the store at once.
    void add_and_edit_lines_through_the_editor() {
        const long long id = stored_job();
        JobDialog dialog(nullptr, *storage, id);

        {
            DialogCatcher adding([&](QDialog* w) {
                auto* expense = qobject_cast<ExpenseDialog*>(w);
                QVERIFY(expense);
                expense->category_combo->setCurrentIndex(
                    expense->category_combo->findData(category));
                // 0.29 roubles is stored as 29 kopecks and shown as "0,29 ₽" in both the line and
                // the total.
                expense->amount_spin->setValue(0.29);
                expense->comment_edit->setText("ветки, листья");
                expense->save_button->click();
            });
            dialog.add_expense_button->click();
            QCOMPARE(adding.shown, QStringList({"ExpenseDialog"}));
        }
        Rows lines = storage->work_expenses(id);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].integer("amount_kopecks"), 29);
        QCOMPARE(expense_line_texts(dialog),
                 QStringList({"Топливо — ветки, листья: 0,29\u00A0₽"}));
        QCOMPARE(dialog.expense_total_label->text(), QString("Всего: 0,29\u00A0₽"));

        // The category was deleted meanwhile: the line keeps it when edited.
        QVERIFY(storage->delete_expense_category(category));
        {
            DialogCatcher editing([&](QDialog* w) {
                auto* expense = qobject_cast<ExpenseDialog*>(w);
                QVERIFY(expense);
                // The line's deleted category is still offered, marked "(архив)", and saving keeps
                // the line's category id unchanged.
                QCOMPARE(expense->category_combo->currentText(), QString("Топливо (архив)"));
                QCOMPARE(expense->amount_spin->value(), 0.29);
                // 1000 roubles becomes 100000 kopecks, and values() then reports expenses as 1000.
                expense->amount_spin->setValue(1000);
                expense->save_button->click();
            });
            line_button(dialog, 0, "Изменить")->click();
            QCOMPARE(editing.shown, QStringList({"ExpenseDialog"}));
        }
        lines = storage->work_expenses(id);
        QCOMPARE(lines[0].integer("category_id"), category);
        QCOMPARE(lines[0].integer("amount_kopecks"), 100000);
        QCOMPARE(dialog.values().value("expenses").toLongLong(), 1000);

        // The script's answers are queued before the click that asks. The first "no" leaves the
        // line in place; the following "yes" removes it and resets the total to zero.
        prompt::Script script;
        script.press_no();
        line_button(dialog, 0, "Удалить")->click();
        QCOMPARE(script.last().text, QString("Удалить этот расход?"));
        QCOMPARE(storage->work_expenses(id).size(), 1);
        script.press_yes();
        line_button(dialog, 0, "Удалить")->click();
        QVERIFY(storage->work_expenses(id).isEmpty());
        QCOMPARE(dialog.expense_total_label->text(), QString("Всего: 0\u00A0₽"));
    }

    // Rows pair a change and a way of closing with the answer given to the unsaved-changes
    // question. An empty answer means no question may appear; "<escape>" dismisses the box with
    // Escape.
    void close_guard_data() {
        QTest::addColumn<QString>("change");  // none, comment_back, price, expense_line
        QTest::addColumn<QString>("close");   // cancel, escape, window
        QTest::addColumn<QString>("answer");  // "" when no question is expected
        QTest::addColumn<bool>("closed");
        QTest::newRow("opened and cancelled") << "none"
                                              << "cancel"
                                              << "" << true;
        QTest::newRow("opened and escaped") << "none"
                                            << "escape"
                                            << "" << true;
        // The comment is edited and then put back. Since nothing ends up different, no question is
        // asked.
        QTest::newRow("comment changed back") << "comment_back"
                                              << "cancel"
                                              << "" << true;
        QTest::newRow("price, back to editing") << "price"
                                                << "cancel"
                                                << "Вернуться к редактированию" << false;
        QTest::newRow("price, window close button") << "price"
                                                    << "window"
                                                    << "Закрыть без сохранения" << true;
        // Escaping the question box counts as going back: the editor stays open.
        QTest::newRow("price, box closed") << "price"
                                           << "escape"
                                           << "<escape>" << false;
        QTest::newRow("expense line added") << "expense_line"
                                            << "cancel"
                                            << "Закрыть без сохранения" << true;
        // 0.4 roubles is 40 kopecks. The whole-rouble expenses value stays 0 before and after, yet
        // the added line still counts as a change.
        QTest::newRow("few kopecks added") << "kopecks_line"
                                           << "window"
                                           << "Вернуться к редактированию" << false;
    }
    // Makes the row's change, queues the answer, then closes the dialog the row's way. It checks
    // whether the question appeared with its exact wording, warning icon and two buttons in that
    // order, and whether the dialog closed.
    void close_guard() {
        QFETCH(QString, change);
        QFETCH(QString, close);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        const long long id = stored_job();
        JobDialog dialog(nullptr, *storage, id);
        dialog.show();
        QVERIFY(!dialog.has_changes());

        if (change == "comment_back") {
            dialog.comment_edit->setPlainText("Другой комментарий");
            QVERIFY(dialog.has_changes());
            dialog.comment_edit->setPlainText("Ворота со двора");
        } else if (change == "price") {
            dialog.price_spin->setValue(13000);
        } else if (change == "expense_line" || change == "kopecks_line") {
            const double amount = change == "expense_line" ? 150 : 0.4;
            DialogCatcher adding([&](QDialog* w) {
                auto* expense = qobject_cast<ExpenseDialog*>(w);
                QVERIFY(expense);
                expense->amount_spin->setValue(amount);
                expense->save_button->click();
            });
            dialog.add_expense_button->click();
        }

        // The answer must be queued before closing, because the question box is modal.
        prompt::Script script;
        if (answer == "<escape>")
            script.press_escape();
        else if (!answer.isEmpty())
            script.press(answer);
        if (close == "cancel")
            dialog.cancel_button->click();
        else if (close == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();

        // One question when an answer is expected, none otherwise.
        QCOMPARE(script.asked().size(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            QCOMPARE(script.last().text, QString("Изменения не сохранены. Закрыть окно?"));
            QCOMPARE(script.last().icon, prompt::Icon::Warning);
            QCOMPARE(script.last().buttons,
                     QStringList({"Закрыть без сохранения", "Вернуться к редактированию"}));
        }
        QCOMPARE(dialog.isVisible(), !closed);
        // Any close, with or without the question, leaves the dialog rejected, never accepted.
        if (closed) QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Expense lines are stored at once; leaving the dialog does not undo them.
        if (change.endsWith("_line")) QCOMPARE(storage->work_expenses(id).size(), 1);
    }

    // Saving is refused with a warning and the dialog stays open in two cases: a work type of only
    // spaces, and no client selected. Once both are given, the save is accepted, after exactly two
    // warnings.
    void accept_checks_client_and_work_type() {
        JobDialog dialog(nullptr, *storage, std::nullopt, client_a);
        dialog.show();
        prompt::Script script;
        dialog.work_type_combo->setEditText("   ");
        dialog.save_button->click();
        QCOMPARE(script.last().text, QString("Укажите вид работы."));
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        QVERIFY(dialog.isVisible());

        dialog.work_type_combo->setEditText("Полив");
        // Clearing the combo removes every entry, so no client id can be read.
        dialog.client_combo->clear();
        dialog.save_button->click();
        QCOMPARE(script.last().text, QString("Выберите клиента."));
        QVERIFY(dialog.isVisible());

        // The client is put back with its id as the item data, which values() reads as client_id.
        dialog.client_combo->addItem("Анна Петрова", client_a);
        dialog.save_button->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(script.asked().size(), 2);
    }

    // A date typed into the editor lands whole; one that does not exist is never saved as the
    // date the field held before: the save is refused with a message, the field keeps the text.
    void typed_dates_reach_the_saved_values_data() {
        QTest::addColumn<QString>("field");  // "job", "next", or "tab" (the job date entered by Tab)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");  // "click" on Сохранить, or "keys" (Ctrl+S in the field)
        QTest::addColumn<QString>("saved");  // "" when the save is refused
        QTest::newRow("job date with dots, click") << "job" << "05.01.2027" << "click"
                                                   << "2027-01-05";
        // Straight from the client field by Tab, typing at once.
        QTest::newRow("job date after Tab from the client") << "tab" << "05.01.2027" << "click"
                                                            << "2027-01-05";
        QTest::newRow("next contact with dots, Ctrl+S") << "next" << "15.03.2027" << "keys"
                                                        << "2027-03-15";
        // 31.02 is no real date; the save must be refused instead of keeping the field's earlier
        // date.
        QTest::newRow("31.02 in the job date, click") << "job" << "31.02.2027" << "click" << "";
        QTest::newRow("31.02 in the next contact, Ctrl+S") << "next" << "31.02.2027" << "keys"
                                                           << "";
    }

    // The client is chosen by typing the start of a name, and the choice carries that client.
    void client_chosen_by_typing_its_name() {
        const long long vera = storage->add_client({{"name", "Вера Соколова"}});
        storage->add_client({{"name", "Валентин Кудрявцев"}});
        JobDialog dialog(nullptr, *storage, std::nullopt, client_a);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.client_combo->setFocus();
        // Cyrillic letters as a keyboard sends them: a key event with its text.
        for (const QChar letter : QStringLiteral("Вер")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(dialog.client_combo, &press);
        }
        // "В" alone matches both new clients; by "Вер" only one does, and its id comes with the
        // choice.
        QCOMPARE(dialog.client_combo->currentText(), QStringLiteral("Вера Соколова"));
        QCOMPARE(dialog.client_combo->currentData().toLongLong(), vera);
    }

    // held is the date the field had before typing. On refusal the field must keep both that ISO
    // value and the typed text, and it keeps focus, so the user can correct the entry where it is.
    void typed_dates_reach_the_saved_values() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, saved);
        JobDialog dialog(nullptr, *storage, std::nullopt, client_a);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        DateEdit* edit = field == "next" ? dialog.next_contact_edit : dialog.job_date_edit;
        const QString held = edit->iso();
        prompt::Script script;
        if (field == "tab") {
            // Focus arrives by keyboard reason, as when the user tabs in, and Tab must land in the
            // job date field.
            dialog.client_combo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.client_combo, Qt::Key_Tab);
            QVERIFY(edit->hasFocus());
        } else {
            edit->setFocus();
            // Ctrl+A selects the date text so the typed one replaces it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        }
        QTest::keyClicks(edit, typed);
        QVERIFY(edit->hasFocus());
        if (how == "click")
            QTest::mouseClick(dialog.save_button, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        if (saved.isEmpty()) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(script.asked().size(), 1);
            QCOMPARE(script.last().icon, prompt::Icon::Warning);
            // The warning begins with the text exactly as typed; only that prefix is checked.
            QVERIFY2(script.last().text.startsWith("Такой даты нет: " + typed),
                     qPrintable(script.last().text));
            QCOMPARE(edit->text(), typed);
            QCOMPARE(edit->iso(), held);
            QVERIFY(edit->hasFocus());
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Fields v = dialog.values();
        QCOMPARE(v.value(field == "next" ? "next_contact" : "job_date").toString(), saved);
    }

    // Pressing "Отмена" keeps the dialog and its unsaved price of 1. Pressing "Удалить" closes it
    // with the result code JobDialog::DELETED. Each press of the delete button asks once.
    void delete_asks_first() {
        JobDialog dialog(nullptr, *storage, stored_job());
        dialog.show();
        dialog.price_spin->setValue(1);  // unsaved edits do not hold up a deletion
        prompt::Script script;
        script.press("Отмена");
        dialog.delete_button->click();
        QCOMPARE(script.last().text,
                 QString("Удалить эту работу? Восстановить её после удаления будет невозможно."));
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.price_spin->value(), 1);

        script.press("Удалить");
        dialog.delete_button->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), JobDialog::DELETED);
        QCOMPARE(script.asked().size(), 2);
    }

    // A long comment never hides the amount: at the dialog's smallest size, in the program's
    // style, the amount stands whole beside the cut comment and clear of the add button.
    void expense_amount_shown_at_the_smallest_size() {
        const long long id = stored_job();
        const QString comment = "Бензин и масло для бензопилы, две канистры по 5 литров";
        storage->add_work_expense(id, 125000, category, comment);
        QWidget styled;  // as the window gives its dialogs the style sheet
        apply_style(&styled);
        JobDialog dialog(&styled, *storage, id);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The window system applies the resize later, so QTRY_COMPARE waits for it, and
        // processEvents lets the layout and elision settle.
        dialog.resize(dialog.minimumSize());
        QTRY_COMPARE(dialog.size(), dialog.minimumSize());
        QApplication::processEvents();

        QWidget* row = dialog.expense_lines_layout->itemAt(0)->widget();
        auto* amount = row->findChild<QLabel*>(QStringLiteral("expenseAmount"));
        auto* description = row->findChild<ElidedLabel*>();
        QVERIFY(amount && description);
        // The row is scrolled into view so that its geometry is what the user would see.
        dialog.findChild<QScrollArea*>()->ensureWidgetVisible(row);
        QCOMPARE(amount->text(), QString("1\u00A0250\u00A0₽"));
        QVERIFY(amount->isVisible());
        // A label at least as wide as its text's advance shows the text uncut.
        QVERIFY2(amount->width() >= amount->fontMetrics().horizontalAdvance(amount->text()),
                 qPrintable(QString::number(amount->width())));
        QVERIFY(row->rect().contains(amount->geometry()));
        // Right of the description, and inside the dialog's visible width.
        QVERIFY(amount->geometry().left() >= description->geometry().right());
        // The amount's rectangle is mapped into dialog coordinates so it can be compared with the
        // dialog's rectangle and with the add button.
        const QRect on_dialog(amount->mapTo(&dialog, QPoint(0, 0)), amount->size());
        QVERIFY2(dialog.rect().contains(on_dialog), qPrintable(QString("%1,%2 %3x%4")
                                                                .arg(on_dialog.x())
                                                                .arg(on_dialog.y())
                                                                .arg(on_dialog.width())
                                                                .arg(on_dialog.height())));
        const QRect button(dialog.add_expense_button->mapTo(&dialog, QPoint(0, 0)),
                           dialog.add_expense_button->size());
        QVERIFY(!button.intersects(on_dialog));
        // The comment gives way, cut with "…", whole in the tool tip.
        QVERIFY(description->elided());
        // At least four characters, ending in "…", means some of the comment still shows beside
        // the ellipsis.
        QVERIFY2(description->text().size() >= 4 && description->text().endsWith("…"),
                 qPrintable(description->text() + QString(" in %1, row %2, amount %3")
                                                      .arg(description->width())
                                                      .arg(row->width())
                                                      .arg(amount->width())));
        QVERIFY(description->toolTip().contains(comment));
    }
};

// QTEST_MAIN supplies main() with an application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestJobDialog)
#include "test_job_dialog.moc"
