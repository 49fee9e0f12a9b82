// The settings page's card for clients from a phone or a spreadsheet: the preview driven by
// clicks and keys, the clients it adds shown by the pages, a failure shown and nothing added,
// and the clients saved for the phone.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/clock.h"
#include "editors/no_wheel.h"
#include "exchange/contacts_vcard.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/dialogs/contacts_preview_dialog.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/models/client_list_model.h"
#include "ui/models/contacts_preview_model.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/contacts_card.h"
#include "ui/pages/settings_page.h"

namespace {
const QDateTime NOW(QDate(2025, 3, 31), QTime(9, 30));

// Four cards: the first has the stored client's phone in other spacing and a shorter name, and the
// test expects it marked as a repeat. The second has an address whose escaped comma belongs to the
// street, plus a town. The third has a phone with no TYPE. The fourth has only an empty ORG, so it
// is counted as skipped for having neither name nor phone. The first summary therefore reads 2
// added, 1 repeat, 1 skipped.
const QByteArray PHONE_FILE =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна П.\r\nTEL;TYPE=CELL:8 900 111 22 33\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Дарья Лесная\r\nTEL;TYPE=CELL:+7 911 000-00-01\r\n"
    "ADR:;;Лесная\\, 1;Гатчина;;;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Егор Смирнов\r\nTEL:+7 911 000-00-02\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:\r\nEND:VCARD\r\n";

// Clicks the check box of a row's name, where the user would.
void click_check(QTableView* table, int row) {
    // The check box sits in the NAME column, so that cell is the one measured and clicked.
    const QModelIndex index = table->model()->index(row, ContactsPreviewModel::NAME);
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualRect(index);
    // The flag tells the style that the item draws a check indicator, so subElementRect returns
    // that box inside the cell's rect rather than nothing useful.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Checked;
    const QRect box =
        table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    // Clicking the box's centre goes through the view and its delegate as a user's click would,
    // rather than setting the model's data directly.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
}

// Each row becomes one comparable string: the first column's text, then " ✓" if the row is
// checked, then a repeat mark if the REPEAT column has any text.
QStringList names_shown(const ContactsPreviewModel* model) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString() + (model->is_checked(r) ? " ✓" : "") +
                   (model->index(r, ContactsPreviewModel::REPEAT).data().toString().isEmpty()
                        ? ""
                        : " (повтор)");
    return out;
}
}  // namespace

class TestContactsCard : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    // The pinned clock is built from NOW in init, so every test sees the same moment.
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> files;

    Storage& storage() { return window->storage(); }
    ContactsCard* card() { return window->settings_page->contacts_card; }
    // Writes the bytes under the temporary directory and returns the full path for the file
    // prompt. The run stops through qFatal if the file cannot be opened.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(files->path()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write");
        f.write(bytes);
        return path;
    }
    // Lists the stored clients' names in the order storage().clients() returns them, so whole
    // lists can be compared.
    QStringList client_names() {
        QStringList names;
        for (const Row& c : storage().clients()) names << c.text("name");
        return names;
    }

private Q_SLOTS:
    // Runs before each test: a fresh data root, clock, temporary directory and window, with one
    // stored client and the settings page shown.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        files = std::make_unique<QTemporaryDir>();
        window = window_without_demo_clients();
        // The only client in storage. Its phone is what makes the first card of PHONE_FILE a
        // repeat, and every test that adds nothing expects exactly this one name.
        storage().add_client({{"name", "Анна Петрова"}, {"phone", "+7 900 111-22-33"}});
        window->show();
        window->show_page(Navigator::SETTINGS);
        window->refresh_all();
    }
    // Tears down in reverse order of creation, with the window released first.
    void cleanup() {
        window.reset();
        files.reset();
        clock.reset();
        root.reset();
    }

    void phone_contacts_previewed_and_added() {
        // The clients page has been seen: it must learn of the new clients, not keep its list.
        window->show_page(Navigator::CLIENTS);
        window->show_page(Navigator::SETTINGS);
        prompt::Script script;
        script.choose_file(write("phone.vcf", PHONE_FILE));
        QStringList before, after, summaries;
        DialogCatcher catcher([&](QDialog* d) {
            auto* dialog = qobject_cast<ContactsPreviewDialog*>(d);
            before = names_shown(dialog->model);
            summaries << dialog->summary->text();
            // The rows start as repeat (unchecked), checked, checked. Unchecking row 2 and
            // toggling row 0 twice leaves only row 1, so the second summary says 1 to add.
            click_check(dialog->table, 2);  // Егор left out
            click_check(dialog->table, 0);  // the repeat taken after all
            click_check(dialog->table, 0);  // ... and left out again
            after = names_shown(dialog->model);
            summaries << dialog->summary->text();
            // Clicking add closes the dialog and runs the import; the catcher's callback must do
            // all its reading before this.
            QTest::mouseClick(dialog->add_button, Qt::LeftButton);
        });
        QTest::mouseClick(card()->import_button, Qt::LeftButton);
        QCOMPARE(catcher.shown, QStringList({"ContactsPreviewDialog"}));
        QCOMPARE(before, QStringList({"Анна П. (повтор)", "Дарья Лесная ✓", "Егор Смирнов ✓"}));
        QCOMPARE(after, QStringList({"Анна П. (повтор)", "Дарья Лесная ✓", "Егор Смирнов"}));
        QCOMPARE(summaries,
                 QStringList({"Будет добавлено: 2, повторов: 1, пропущено без имени и телефона: 1",
                              "Будет добавлено: 1, повторов: 1, пропущено без имени и телефона: "
                              "1"}));
        QCOMPARE(script.last().text, "Добавлено клиентов: 1.");
        // Only the second card is stored. The repeat and the unchecked row are left out, and the
        // card with no name or phone never appears as a row.
        QCOMPARE(client_names(), QStringList({"Анна Петрова", "Дарья Лесная"}));
        const OptRow added = storage().row("SELECT town, address FROM clients WHERE name = ?",
                                           {"Дарья Лесная"});
        // The street keeps the comma that was escaped in ADR, and the town comes from the next ADR
        // field.
        QCOMPARE(added->text("town") + " | " + added->text("address"), "Гатчина | Лесная, 1");
        QCOMPARE(script.progress_shown(), QStringList({"Добавление клиентов…"}));

        window->show_page(Navigator::CLIENTS);
        QStringList listed;
        // Reads the clients page's model after the page is shown again, which is where a stale
        // list would show.
        for (int r = 0; r < window->clients_page->client_model->rowCount(); ++r)
            listed << window->clients_page->client_model->index(r, 0).data().toString();
        QVERIFY2(listed.join("|").contains("Дарья Лесная"), qPrintable(listed.join("|")));
    }

    // A table whose name and phone columns the guess missed: the user points them at the
    // name and the phone with the keyboard, and the preview follows.
    void table_columns_chosen_in_the_preview() {
        prompt::Script script;
        // None of the header names is taken as the name or the phone column, so the single data
        // row starts out skipped.
        script.choose_file(write("clients.csv", "Фамилия;Сотовый;Город\nИванов;+7 1;Гатчина\n"));
        QStringList problem, names;
        DialogCatcher catcher([&](QDialog* d) {
            auto* dialog = qobject_cast<ContactsPreviewDialog*>(d);
            // One target combo box per CSV column, in column order.
            QCOMPARE(dialog->column_targets.size(), size_t(3));
            auto seen = [&] {
                // The problem label is visible while no column gives a name or a phone, and hidden
                // once they are chosen.
                problem << (dialog->columns_problem->isVisible() ? "problem" : "fine");
                names << names_shown(dialog->model).join("|") + " / " + dialog->summary->text();
            };
            seen();
            QComboBox* surname = dialog->column_targets[0];
            surname->setFocus();
            // Each Down key moves the combo one item along the targets; the trailing comments give
            // the item reached.
            QTest::keyClick(surname, Qt::Key_Down);  // не загружать -> Имя
            QComboBox* mobile = dialog->column_targets[1];
            mobile->setFocus();
            QTest::keyClick(mobile, Qt::Key_Down);  // не загружать -> Имя
            QTest::keyClick(mobile, Qt::Key_Down);  // -> Телефон
            seen();
            QTest::mouseClick(dialog->add_button, Qt::LeftButton);
        });
        QTest::mouseClick(card()->import_button, Qt::LeftButton);
        QCOMPARE(problem, QStringList({"problem", "fine"}));
        QCOMPARE(names,
                 QStringList({" / Будет добавлено: 0, повторов: 0, пропущено без имени и "
                              "телефона: 1",
                              "Иванов ✓ / Будет добавлено: 1, повторов: 0, пропущено без имени и "
                              "телефона: 0"}));
        const OptRow added =
            storage().row("SELECT phone, town FROM clients WHERE name = ?", {"Иванов"});
        QVERIFY(added);
        QCOMPARE(added->text("phone") + " | " + added->text("town"), "+7 1 | Гатчина");
    }

    void failure_is_shown_and_nothing_added() {
        // The trigger aborts only the third card's insert. The second card would already be
        // written by then, so the final check shows the whole import is undone together.
        sql_exec_plain(storage().conn,
                       "CREATE TRIGGER refuse BEFORE INSERT ON clients WHEN NEW.name = 'Егор "
                       "Смирнов' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        prompt::Script script;
        script.choose_file(write("phone.vcf", PHONE_FILE));
        DialogCatcher catcher([&](QDialog* d) {
            QTest::mouseClick(qobject_cast<ContactsPreviewDialog*>(d)->add_button,
                              Qt::LeftButton);
        });
        QTest::mouseClick(card()->import_button, Qt::LeftButton);
        // The failure is reported with a critical icon, and its text carries both the no-changes
        // notice and the database error.
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QVERIFY2(script.last().text.contains("данные не изменены") &&
                     script.last().text.contains("disk full"),
                 qPrintable(script.last().text));
        QCOMPARE(client_names(), QStringList({"Анна Петрова"}));
    }

    void bad_file_refused_before_the_preview_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The length is given explicitly because the bytes hold a zero, which would otherwise end
        // the literal there.
        QTest::newRow("binary") << "photo.vcf" << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)
                                << "двоичные данные";
        // CSV-like content in a .txt file is refused by its suffix alone.
        QTest::newRow("neither suffix") << "clients.txt" << QByteArray("Имя;Телефон\n")
                                        << "Выберите файл контактов .vcf или таблицу .csv.";
    }
    void bad_file_refused_before_the_preview() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        prompt::Script script;
        script.choose_file(write(name, bytes));
        // A catcher without a callback only records the dialogs shown; none may appear for a
        // refused file.
        DialogCatcher catcher;
        QTest::mouseClick(card()->import_button, Qt::LeftButton);
        QVERIFY(catcher.shown.isEmpty());
        QVERIFY2(script.last().text.contains(message), qPrintable(script.last().text));
        QCOMPARE(client_names(), QStringList({"Анна Петрова"}));
    }

    void clients_saved_for_the_phone() {
        prompt::Script script;
        // The chosen name has no suffix; the export is expected to append .vcf.
        const QString chosen = QDir(files->path()).filePath("для телефона");
        script.choose_file(chosen);
        QTest::mouseClick(card()->export_button, Qt::LeftButton);
        QVERIFY2(script.last().text.startsWith("Контакты для телефона сохранены. Клиентов: 1."),
                 qPrintable(script.last().text));
        QFile f(chosen + ".vcf");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file is parsed back with the same vCard reader, so the check covers what the
        // phone would receive.
        const ContactsRead read = read_vcard(f.readAll());
        QCOMPARE(read.contacts.size(), size_t(1));
        QCOMPARE(read.contacts[0].name, "Анна Петрова");
    }
};

// QTEST_MAIN supplies main and runs each private slot, calling init before and cleanup after each
// one.
QTEST_MAIN(TestContactsCard)
#include "test_contacts_card.moc"
