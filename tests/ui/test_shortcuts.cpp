/*
 * Qt Test suite that drives the main window and its editors with real key presses and checks which
 * page is shown, which widget holds the cursor and which dialogs or prompts appear. Before each
 * test, init builds a fresh data root, a clock pinned to NOW and a MainWindow, then refills its
 * storage with two clients, two jobs and one expense; cleanup destroys them again. Keys go to
 * whichever widget has the focus, so each test places the focus before pressing. DialogCatcher
 * records the class names of the dialogs that open and rejects each one, while prompt::Script
 * records the questions asked and is told by press which button to answer with.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "editors/date_edit.h"
#include "editors/expense_dialog.h"
#include "editors/job_dialog.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"
#include "ui/pages/money_page.h"

namespace {
// Fixed moment handed to PinnedClock in init, so every test sees the same current time.
const QDateTime NOW(QDate(2025, 6, 10), QTime(9, 30));
// Question the clients page is expected to ask when a page change would drop edits on the card;
// card_keys_save_and_guard compares the prompt's text with it.
const QString GUARD_TEXT =
    QStringLiteral("В карточке клиента есть несохраненные изменения. Сохранить их?");

// Presses keys where the user's keyboard goes: the widget with the focus.
void press(const QKeySequence& keys) {
    // If nothing has the focus, QVERIFY fails the test and returns from this helper only, so no
    // key is sent.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keySequence(target, keys);
}

void show_active(QWidget* dialog) {
    dialog->show();
    // The offscreen platform leaves the main window active; make the dialog the one keys go to.
    QApplication::setActiveWindow(dialog);
    // Waits until the window system reports the dialog active, so later focusWidget calls see the
    // dialog's fields rather than the main window's.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
}

// The widgets Tab visits from the one with the focus, that one first.
QList<QWidget*> tab_chain(int count) {
    QList<QWidget*> chain;
    for (int i = 0; i < count; ++i) {
        // The widget is recorded before Tab is pressed, so count entries take count presses and
        // the focus ends one step past the last entry; with count 3 the list is [start, after one
        // Tab, after two Tabs].
        chain << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return chain;
}
}  // namespace

// Each test function runs between init and cleanup, so every test starts from the same window and
// the same four records.
class TestShortcuts : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    // Ids returned by storage in init, used to check which client or job a card or dialog was
    // opened on.
    long long anna = 0;
    long long boris = 0;
    long long job_trim = 0;
    long long job_removal = 0;

    Storage& storage() { return window->storage(); }

    // Switches pages through the navigation list and checks that the stack followed, so page
    // indices used below are also navigation rows.
    void show_page(int row) {
        window->nav->setCurrentRow(row);
        QCOMPARE(window->stack->currentIndex(), row);
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        // The data root and pinned clock exist before MainWindow is built, so the window is
        // created against them.
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = storage();
        // Drops any clients the new database already holds, so lists contain only the records
        // added below; the calls page test counts on exactly one row.
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        anna = s.add_client({{"name", "Анна Петрова"}});
        boris = s.add_client({{"name", "Борис Орлов"}});
        job_trim = s.add_job({{"client_id", anna},
                              {"job_date", "2025-06-03"},
                              {"status", "Запланировано"},
                              {"work_type", "Санитарная обрезка"},
                              {"paid", 5000}});
        // Only this job has a next contact, which is why the calls list shows one entry and Enter
        // on it leads to boris.
        job_removal = s.add_job({{"client_id", boris},
                                 {"job_date", "2025-06-01"},
                                 {"status", "Выполнено"},
                                 {"work_type", "Удаление дерева"},
                                 {"paid", 9000},
                                 {"next_contact", "2025-06-20"}});
        // Gives job_trim an expense, which tab_runs_top_to_bottom expects as the first expense
        // line in the job editor.
        s.add_work_expense(job_trim, 120050, std::nullopt, QStringLiteral("Бензин"));
        // The records were written straight to storage, so the pages are refreshed to show them.
        window->refresh_all();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup() {
        // Released in reverse order of creation, so the window goes before the clock and the data
        // root it was built on.
        window.reset();
        clock.reset();
        root.reset();
    }

    // One key on a page: the page then shown, the dialog opened (its class name) and the
    // widget holding the cursor (its field on the page; "same" = where it was).
    void keys_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("focus");
        // Ctrl+1 starts on page 7 and every other Ctrl+digit starts on page 0, so each key must
        // really move the page; row 0 goes from 7 to 0, row 3 from 0 to 3, and the focus stays on
        // the navigation list.
        for (int row = 0; row < 8; ++row)
            QTest::addRow("Ctrl+%d", row + 1)
                << (row == 0 ? 7 : 0) << QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + row)) << row
                << ""
                << "same";
        QTest::newRow("find on jobs") << 3 << QKeySequence(QKeySequence::Find) << 3 << ""
                                      << "job_search";
        QTest::newRow("find on clients") << 1 << QKeySequence(QKeySequence::Find) << 1 << ""
                                         << "client_search";
        QTest::newRow("find on calls") << 4 << QKeySequence(QKeySequence::Find) << 4 << ""
                                       << "call_search";
        // Page 0 has no search field, so Find must change neither page nor focus.
        QTest::newRow("find on today: nothing") << 0 << QKeySequence(QKeySequence::Find) << 0 << ""
                                                << "same";
        // New on the clients page must open a JobDialog with the cursor in client_combo and the
        // card's client, anna, chosen there.
        QTest::newRow("new job for the card's client")
            << 1 << QKeySequence(QKeySequence::New) << 1 << "JobDialog"
            << "client_combo";
        // The new-client keys pressed on the jobs page must switch to the clients page, add a
        // client and put the cursor in its name field.
        QTest::newRow("new client from jobs")
            << 3 << QKeySequence(ClientsPage::NEW_CLIENT_KEYS) << 1 << ""
            << "client_name";
    }

    void keys() {
        QFETCH(int, page);
        QFETCH(QKeySequence, keys);
        QFETCH(int, shown);
        QFETCH(QString, dialog);
        QFETCH(QString, focus);
        show_page(page);
        // The navigation list gets the focus, so rows marked "same" can check that it kept it.
        window->nav->setFocus();
        // All three search fields hold text, so the Find rows can check that the field got the
        // focus with all of its text selected.
        window->jobs_page->job_search->setText("обрезка");
        window->clients_page->client_search->setText("Анна");
        window->calls_page->call_search->setText("Анна");
        // Counted before the key, so the new-client row can check that exactly one client was
        // added.
        const long long clients_before = storage().clients().size();

        prompt::Script script;
        QWidget* dialog_focus = nullptr;
        QVariant preset_client;
        DialogCatcher catcher([&](QDialog* d) {
            // The field that has the cursor once the dialog is the active window.
            dialog_focus = d->focusWidget();
            if (auto* editor = qobject_cast<JobDialog*>(d)) {
                preset_client = editor->client_combo->currentData();
                // A JobDialog counts as focused only when its cursor is in client_combo; any other
                // field clears dialog_focus and fails the check for that row.
                if (dialog_focus != editor->client_combo) dialog_focus = nullptr;
            }
            d->reject();
        });
        press(keys);
        // QTRY_COMPARE keeps processing events until the page switch has been handled or the
        // timeout passes.
        QTRY_COMPARE(window->stack->currentIndex(), shown);
        QCOMPARE(window->nav->currentRow(), shown);
        // An empty dialog column means no dialog may open; otherwise exactly that one class must.
        QCOMPARE(catcher.shown, dialog.isEmpty() ? QStringList() : QStringList({dialog}));

        const QMap<QString, QLineEdit*> fields = {
            {"job_search", window->jobs_page->job_search},
            {"client_search", window->clients_page->client_search},
            {"call_search", window->calls_page->call_search},
            {"client_name", window->clients_page->card()->findChild<QLineEdit*>("client_name")}};
        if (focus == "same") {
            QCOMPARE(QApplication::focusWidget(), window->nav);
        } else if (focus == "client_combo") {
            QVERIFY(dialog_focus);
            // The clients page's card names the client a new job is for.
            QCOMPARE(preset_client.toLongLong(), anna);
        } else {
            // focus holds one of the four keys of fields here, so the lookup finds a field.
            QLineEdit* field = fields.value(focus);
            QCOMPARE(QApplication::focusWidget(), field);
            // Typing replaces what the field held.
            QCOMPARE(field->selectedText(), field->text());
            QVERIFY(!field->text().isEmpty());
        }
        if (focus == "client_name") {
            // The card holds the new client's default name, which the field also showed selected.
            QCOMPARE(storage().clients().size(), clients_before + 1);
            QCOMPARE(window->clients_page->card()->findChild<QLineEdit*>("client_name")->text(),
                     QString("Новый клиент"));
        }
        // None of these keys may raise a question; any prompt would be listed by asked().
        QVERIFY(script.asked().isEmpty());
    }

    void tool_tips_name_the_keys() {
        // Each navigation item's tooltip must end with the Ctrl+digit that keys checks for that
        // row, counting rows from 1.
        for (int row = 0; row < window->nav->count(); ++row)
            QVERIFY(window->nav->item(row)->toolTip().endsWith(
                QStringLiteral("(Ctrl+%1)").arg(row + 1)));
        QCOMPARE(window->jobs_page->add_job_button->toolTip(), QString("Добавить работу (Ctrl+N)"));
        QCOMPARE(window->clients_page->add_client_button->toolTip(),
                 QString("Добавить клиента (Ctrl+Shift+N)"));
        QCOMPARE(window->clients_page->card()->save_button()->toolTip(),
                 QString("Сохранить (Ctrl+S)"));
    }

    // Ctrl+S on the clients page saves the card as its "Сохранить" does; a page change by key
    // with edits on the card asks first, and "Отмена" keeps the card and its edits.
    void card_keys_save_and_guard() {
        show_page(MainWindow::CLIENTS);
        ClientsPage* page = window->clients_page;
        page->card()->findChild<QLineEdit*>("client_name")->setFocus();
        // Selecting all first makes the typed name replace the old one rather than extend it.
        page->card()->findChild<QLineEdit*>("client_name")->selectAll();
        type_text(page->card()->findChild<QLineEdit*>("client_name"), "Анна Сидорова");
        QVERIFY(page->card()->is_dirty());

        prompt::Script script;
        script.press("Отмена");
        // Ctrl+3 asks for page 2 while the card has edits, so the guard question comes first and
        // the scripted "Отмена" answers it.
        press(QKeySequence(Qt::CTRL | Qt::Key_3));
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().text, GUARD_TEXT);
        // Cancelling must leave the navigation list and the stack on the clients page, with the
        // typed name still in the card.
        QTRY_COMPARE(window->nav->currentRow(), int(MainWindow::CLIENTS));
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QCOMPARE(page->card()->findChild<QLineEdit*>("client_name")->text(),
                 QString("Анна Сидорова"));
        QVERIFY(page->card()->is_dirty());

        // The focus is still in the card's name field, so Save reaches the card through the
        // window's shortcut.
        press(QKeySequence::Save);
        QCOMPARE(script.last().text, QString("Карточка клиента сохранена."));
        // client_id is dereferenced here, since the card was showing a client while it was saved.
        QCOMPARE(storage().client(*page->card()->client_id())->text("name"),
                 QString("Анна Сидорова"));
        QVERIFY(!page->card()->is_dirty());
    }

    // Enter on a selected row opens that job, as a double click does.
    void enter_opens_the_row_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("jobs") << int(MainWindow::JOBS);
        QTest::newRow("money") << int(MainWindow::MONEY);
    }

    void enter_opens_the_row() {
        QFETCH(int, page);
        show_page(page);
        QTableView* table = page == MainWindow::JOBS ? window->jobs_page->jobs_table
                                                     : window->money_page->money_table;
        table->setFocus();
        // In both tables row 1 is expected to be job_removal, so the same id is checked on either
        // page.
        table->setCurrentIndex(table->model()->index(1, 0));
        std::optional<long long> opened;
        DialogCatcher catcher([&](QDialog* d) {
            opened = qobject_cast<JobDialog*>(d)->job_id;
            d->reject();
        });
        // Return on the current row must open exactly one JobDialog, on that row's job.
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        QCOMPARE(opened, std::optional<long long>(job_removal));
    }

    void enter_on_a_call_opens_its_client() {
        show_page(MainWindow::CALLS);
        QListView* list = window->calls_page->calls_list;
        // Only job_removal has a next contact, so the list has one entry, for boris.
        QCOMPARE(list->model()->rowCount(), 1);
        // Reached from the search field by Tab, past the status filter.
        window->calls_page->call_search->setFocus();
        // Tab from the search field goes to the status filter and a second Tab reaches the list,
        // which must already have a current row.
        QTest::keyClick(window->calls_page->call_search, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(list->currentIndex().isValid());
        // Key_Enter is used here while the tables above use Key_Return, so this test also covers
        // the second Enter key.
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QCOMPARE(window->clients_page->card()->client_id(), std::optional<long long>(boris));
        // Reaching the card from a call must show the button that leads back to the calls page.
        QVERIFY(window->clients_page->back_to_calls->isVisible());
    }

    // Keys inside the job editor: Ctrl+S saves, Enter saves from a one-line field and never
    // from the comment or a date, Escape asks about changes as "Отмена" does.
    void editor_keys_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("result");  // -1: still open
        QTest::addColumn<QString>("asked");
        const QKeySequence enter(Qt::Key_Return);
        // Save is pressed from the comment, the one field where Enter does not save, so the
        // shortcut itself is what closes the dialog.
        QTest::newRow("Ctrl+S") << "comment" << QKeySequence(QKeySequence::Save)
                                << int(QDialog::Accepted) << "";
        QTest::newRow("Enter in the reason") << "reason" << enter << int(QDialog::Accepted) << "";
        QTest::newRow("Enter in the price") << "price" << enter << int(QDialog::Accepted) << "";
        QTest::newRow("Enter in the comment adds a line") << "comment" << enter << -1 << "";
        QTest::newRow("Enter in a date opens the calendar") << "date" << enter << -1 << "";
        // Escape after typing must ask the question below, and the scripted answer keeps the
        // editor open.
        QTest::newRow("Escape with changes asks") << "reason" << QKeySequence(Qt::Key_Escape) << -1
                                                  << "Изменения не сохранены. Закрыть окно?";
    }

    void editor_keys() {
        QFETCH(QString, field);
        QFETCH(QKeySequence, keys);
        QFETCH(int, result);
        QFETCH(QString, asked);
        // Edits job_trim, the job that has an expense, as a child of the main window.
        JobDialog editor(window.get(), storage(), job_trim);
        show_active(&editor);
        // A freshly opened editor must put the cursor in client_combo.
        QCOMPARE(QApplication::focusWidget(), editor.client_combo);
        const QMap<QString, QWidget*> fields = {{"comment", editor.comment_edit},
                                                {"reason", editor.next_contact_reason_edit},
                                                {"price", editor.price_spin},
                                                {"date", editor.job_date_edit}};
        QWidget* target = fields.value(field);
        target->setFocus();
        // Typing makes the dialog dirty for the Escape row and gives the comment text, so Enter
        // there can be checked to add a newline.
        if (field == "reason" || field == "comment") type_text(target, "Осмотр");

        prompt::Script script;
        // Only the Escape row asks a question; this answer keeps the editor open, which is why
        // that row expects -1.
        script.press("Вернуться к редактированию");
        QTest::keySequence(target, keys);
        // Rows with -1 must leave the editor visible; the other rows must close it with the
        // expected result code.
        QCOMPARE(editor.isVisible(), result < 0);
        if (result >= 0) QCOMPARE(editor.result(), result);
        QCOMPARE(script.asked().size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) QCOMPARE(script.last().text, asked);
        if (field == "comment" && result < 0)
            QCOMPARE(editor.comment_edit->toPlainText(), QString("Осмотр\n"));
        if (field == "date") QVERIFY(editor.job_date_edit->calendarWidget()->isVisible());
    }

    void tab_runs_top_to_bottom() {
        JobDialog editor(window.get(), storage(), job_trim);
        show_active(&editor);
        // The first expense line, created from the expense added in init, must hold exactly two
        // buttons, which sit between paid_spin and add_expense_button in the tab order.
        QWidget* line = editor.expense_lines_layout->itemAt(0)->widget();
        const QList<QPushButton*> line_buttons = line->findChildren<QPushButton*>();
        QCOMPARE(line_buttons.size(), 2);
        const QList<QWidget*> job_chain = {
            editor.client_combo,    editor.job_date_edit,     editor.status_combo,
            editor.work_type_combo, editor.price_spin,        editor.paid_spin,
            line_buttons[0],        line_buttons[1],          editor.add_expense_button,
            editor.payment_combo,   editor.next_contact_edit, editor.next_contact_reason_edit,
            editor.comment_edit,    editor.save_button};
        QCOMPARE(tab_chain(job_chain.size()), job_chain);

        // ExpenseDialog is a child of the job editor, and its tab order is checked while it is the
        // active window.
        ExpenseDialog expense(&editor, storage());
        show_active(&expense);
        const QList<QWidget*> expense_chain = {expense.category_combo, expense.amount_spin,
                                               expense.comment_edit};
        QCOMPARE(tab_chain(expense_chain.size()), expense_chain);
        // Both dialogs are closed before the main window is made active again, so Tab and focus
        // checks go back to the clients page.
        expense.close();
        editor.close();

        show_active(window.get());
        show_page(MainWindow::CLIENTS);
        ClientsPage* page = window->clients_page;
        page->card()->findChild<QLineEdit*>("client_name")->setFocus();
        const QList<QWidget*> card_chain = {
            page->card()->findChild<QLineEdit*>("client_name"),
            page->card()->findChild<QLineEdit*>("client_phone"),
            page->card()->findChild<QLineEdit*>("client_address"),
            page->card()->findChild<QLineEdit*>("client_town"),
            page->card()->findChild<NoWheelComboBox*>("client_contact"),
            page->card()->findChild<QLineEdit*>("client_contact_details"),
            page->card()->findChild<QPlainTextEdit*>("client_note"),
            page->card()->findChild<QPlainTextEdit*>("client_trees"),
            page->card()->add_job_button()};
        QCOMPARE(tab_chain(card_chain.size()), card_chain);
    }
};

// QTEST_MAIN creates the QApplication and runs the test slots; the moc include is needed because
// this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestShortcuts)
#include "test_shortcuts.moc"
