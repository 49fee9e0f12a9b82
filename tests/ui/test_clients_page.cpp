// The clients page and the client photos of the real window over a fresh data folder.
#include <QScrollBar>
#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "app/values.h"
#include "editors/date_edit.h"
#include "editors/job_dialog.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/display_text.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"

namespace {
// The question the unsaved-changes guard asks; tests compare a recorded prompt's text with it to
// tell the guard apart from the card's other messages.
const QString GUARD_TEXT =
    QStringLiteral("В карточке клиента есть несохраненные изменения. Сохранить их?");
// The message expected after a save made with the card's own save button; the guard's save shows
// no such message.
const QString SAVED = QStringLiteral("Карточка клиента сохранена.");

// Reads the whole application log as UTF-8 text, or returns an empty string when the file cannot
// be opened, so a `contains` check on it then simply fails.
QString read_log() {
    QFile log(app_paths().LOG_PATH);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

}  // namespace

// Each test slot gets a fresh window over a fresh data folder from init() and loses it in
// cleanup(), so no slot sees another's clients, photos or page state; the helpers below reach the
// page's widgets through its members or by object name.
class TestClientsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    // Built in init() with the fixed moment 2025-05-14 09:30, which lies between the dates of
    // Anna's two jobs.
    std::unique_ptr<PinnedClock> clock;
    // Destroyed first in cleanup(), before the clock and the data folder it was built over.
    std::unique_ptr<MainWindow> window;
    // Ids of the three clients init() creates; they are set again for every slot, since each slot
    // has a new database.
    long long anna = 0, boris = 0, vera = 0;

    // The window's storage, used to set up data and to read back what the card wrote.
    Storage& storage() { return window->storage(); }
    // Each helper below goes through page() again, so it always reaches the current window's page.
    ClientsPage* page() { return window->clients_page; }
    ClientCard* card() { return page()->card(); }
    // The client list; `model()` and the helpers after it read the rows as they are shown,
    // placeholder row included.
    QTableView* table() { return page()->client_table; }
    QAbstractItemModel* model() { return table()->model(); }
    // Counts the placeholder row too: a search that matches nobody gives one row, while an empty
    // list or archive gives zero.
    int row_count() { return model()->rowCount(); }
    // Column 0 holds the display name (DisplayRole), the client id (UserRole) and the font of the
    // row.
    QModelIndex cell(int row) { return model()->index(row, 0); }
    // The names of all rows in model order, so one comparison checks both the members and the sort
    // order of the list.
    QStringList list_texts() {
        QStringList out;
        for (int r = 0; r < row_count(); ++r) out << cell(r).data().toString();
        return out;
    }
    // The text of the first selected row, or an empty string when the selection is empty; the
    // tests use it as "what the list highlights".
    QString highlighted() {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }
    // Clicks like a user, so the page's own slots and the unsaved-changes guard run; the row is
    // scrolled into view first so that visualRect lies inside the viewport, and a missing name
    // fails with that name in the message.
    void click_row(const QString& name) {
        const int row = int(list_texts().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        table()->scrollTo(cell(row));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualRect(cell(row)).center());
    }
    // Goes through the navigation list's viewport the way a click would, so leaving the clients
    // page passes through the same guard as a user's click.
    void click_nav(int row) {
        QTest::mouseClick(window->nav->viewport(), Qt::LeftButton, {},
                          window->nav->visualItemRect(window->nav->item(row)).center());
    }
    // Uses the card's own hidden flag rather than isVisible, so the answer does not depend on
    // whether the window is exposed.
    bool card_shown() { return !card()->isHidden(); }
    // Looks a field up by object name; a wrong name gives null and the test stops at the null
    // access.
    QLineEdit* line(const char* name) { return card()->findChild<QLineEdit*>(name); }
    QPlainTextEdit* text_box(const char* name) { return card()->findChild<QPlainTextEdit*>(name); }
    // Reads a column straight from storage, bypassing the card, and dereferences the lookup, so
    // use it only for clients that still exist.
    QString stored(long long id, const char* column) { return storage().client(id)->text(column); }
    // A picture file in the test's folder.
    QString picture(const QString& name) {
        // Writes a 64×48 dark-green image under the test folder; QImage::save picks the format
        // from the suffix, so "two.jpg" becomes a real JPEG.
        const QString path = root->path() + QLatin1Char('/') + name;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(path);
        return path;
    }
    // Captions of Anna's stored photos in the order storage returns them; the photo tests count
    // and compare these.
    QStringList photo_captions() {
        QStringList out;
        for (const Row& p : storage().photos(anna)) out << p.text("caption");
        return out;
    }

private Q_SLOTS:
    // The data folder and the clock come before the database location is prepared and the window
    // is built, so the window works over them; the clients the new storage already holds are
    // deleted, so the list holds exactly the three below.
    void init() {
        root = std::make_unique<TestDataRoot>();
        // With "today" at 14 May, the 5 May job lies in the past and the 1 June job in the future.
        clock = std::make_unique<PinnedClock>(QDateTime(QDate(2025, 5, 14), QTime(9, 30)));
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = storage();
        // Removes whatever clients the storage starts with, so list contents and row positions
        // depend only on the clients added here.
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        // Anna fills both phone columns and a contact method the card's combobox does not offer;
        // save_writes_the_card_values depends on both, and "town" and "trees" are used by later
        // slots.
        anna = s.add_client({{"name", "Анна Петрова"},
                             {"phone", "8 900"},
                             {"phone2", "8 901"},
                             {"address", "ул. Садовая, 12"},
                             {"contact_method", "Пейджер"},
                             {"town", "Гатчина"},
                             {"note", "Собака"},
                             {"trees", "Две яблони"}});
        // "Telegram" is later shown as is on the card, so it is one of the combobox entries,
        // unlike Anna's.
        boris = s.add_client({{"name", "Борис Орлов"}, {"contact_method", "Telegram"}});
        vera = s.add_client({{"name", "Вера Соколова"}});
        // A finished job with paid 7000 and expenses 1500; the history shows the net 7000 − 1500 =
        // 5500, and its comment stands in for the missing details line.
        s.add_job({{"client_id", anna},
                   {"job_date", "2025-05-05"},
                   {"status", "Выполнено"},
                   {"work_type", "Кронирование"},
                   {"comment", "Ворота со двора"},
                   {"paid", 7000},
                   {"expenses", 1500}});
        // A planned job with no comment and no money; being the newer date, it is first in the
        // history.
        s.add_job({{"client_id", anna},
                   {"job_date", "2025-06-01"},
                   {"status", "Запланировано"},
                   {"work_type", "Стрижка туй"}});
        // With no client selected, reaching the page picks the first row, which
        // first_client_is_shown_and_highlighted checks is Anna.
        window->clients_page->selected_client_id.reset();
        window->show();
        // Waits until the window is on screen so that rows and buttons have real geometry for the
        // mouse clicks.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Goes to the clients page through the navigation like a user, so every slot starts with
        // Anna's card loaded and clean.
        click_nav(MainWindow::CLIENTS);
    }

    // Frees in the reverse order of init(): the window before the clock, and the data folder last.
    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // Checks the starting state: list order, the id stored in UserRole, the bold first row, the
    // selection, the card and the job history.
    void first_client_is_shown_and_highlighted() {
        QCOMPARE(list_texts(), QStringList({"Анна Петрова", "Борис Орлов", "Вера Соколова"}));
        QCOMPARE(cell(0).data(Qt::UserRole).toLongLong(), anna);
        // The row of the client shown is drawn DemiBold.
        QCOMPARE(cell(0).data(Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(anna));
        QVERIFY(card_shown());
        // The highlight is on the client whose card is shown.
        QCOMPARE(highlighted(), QStringLiteral("Анна Петрова"));
        // A card just loaded from storage counts as unedited.
        QVERIFY(!card()->is_dirty());

        // Job history: newest first, details else comment, net amount.
        const QList<QWidget*> jobs = layout_widgets(card()->job_history());
        QCOMPARE(jobs.size(), 2);
        // The June job comes first; its label joins the readable date and the work type with a
        // dash.
        QCOMPARE(jobs[0]->findChild<QLabel*>("todayWork")->text(),
                 QStringLiteral("1 июня 2025 г. — Стрижка туй"));
        // A job without a comment gets no text label at all, not an empty one.
        QVERIFY(!jobs[0]->findChild<QLabel*>("todayText"));
        QCOMPARE(jobs[1]->findChild<QLabel*>("todayText")->text(),
                 QStringLiteral("Ворота со двора"));
        // 7000 paid less 1500 expenses, written with non-breaking spaces between the thousands and
        // before the sign.
        QCOMPARE(jobs[1]->findChild<QLabel*>("todayTableClient")->text(),
                 QStringLiteral("5\u00A0500\u00A0₽"));
        // Stored texts are never read as markup.
        for (QWidget* job : jobs)
            for (QLabel* label : job->findChildren<QLabel*>())
                QCOMPARE(label->textFormat(), Qt::PlainText);

        // A client without jobs shows the empty label.
        click_row("Борис Орлов");
        // With no jobs the history holds a single label instead of job cards.
        const QList<QWidget*> none = layout_widgets(card()->job_history());
        QCOMPARE(none.size(), 1);
        QCOMPARE(qobject_cast<QLabel*>(none[0])->text(), QStringLiteral("Пока ничего нет"));
    }

    // Two ways to reach an empty list: a database with no clients, and the archive tab when no
    // client is archived.
    void empty_list_hides_the_card_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("empty database") << false;
        QTest::newRow("empty archive") << true;
    }

    // Both rows must end with no rows, a hidden card and no selected client.
    void empty_list_hides_the_card() {
        QFETCH(bool, archive);
        if (archive) {
            // None of the three clients is archived, so switching tabs empties the list.
            page()->archived_clients_button->click();
            QVERIFY(window->clients_page->client_archive_mode);
        } else {
            // Deletes every client, then refreshes the whole window so the page rebuilds its list
            // from storage.
            for (long long id : {anna, boris, vera}) storage().delete_client(id);
            // Clears the page's selection before the refresh, so the refresh starts from no
            // selected client.
            window->clients_page->selected_client_id.reset();
            window->refresh_all();
        }
        QCOMPARE(row_count(), 0);
        QVERIFY(!card_shown());
        QVERIFY(!window->clients_page->selected_client_id);
    }

    // Covers a search that narrows the list and a search that finds nobody, then checks that
    // clearing it brings everything back.
    void search_that_finds_nothing() {
        // "Бор" matches only Boris; the card keeps showing Anna until a row is clicked.
        type_text(page()->client_search, QStringLiteral("Бор"));
        QCOMPARE(list_texts(), QStringList({"Борис Орлов"}));
        // Typing never loads another client.
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(anna));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Анна Петрова"));

        // "щ" matches nobody: the model shows a single placeholder row with no item flags, so it
        // cannot be selected or enabled, and the card is hidden.
        type_text(page()->client_search, QStringLiteral("щ"));
        QCOMPARE(list_texts(), QStringList({"Клиенты не найдены"}));
        QCOMPARE(model()->flags(cell(0)), Qt::NoItemFlags);
        QVERIFY(!card_shown());
        // Clicking the placeholder selects nothing, and the page keeps Anna as its selected
        // client.
        click_row("Клиенты не найдены");
        QCOMPARE(highlighted(), QString());
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(anna));

        // Clearing the search shows all three clients again and brings back the card with Anna.
        page()->client_search->clear();
        QVERIFY(card_shown());
        QCOMPARE(list_texts().size(), 3);
        QCOMPARE(line("client_name")->text(), QStringLiteral("Анна Петрова"));
    }

    // Checks how the card turns field values into stored columns, including an empty name, padded
    // text and the merged phone field.
    void save_writes_the_card_values() {
        // Two phone columns in one field; an unknown contact method shows the first entry.
        QCOMPARE(line("client_phone")->text(), QStringLiteral("8 900 / 8 901"));
        QCOMPARE(card()->findChild<NoWheelComboBox*>("client_contact")->currentText(),
                 QStringLiteral("Звонок"));
        QVERIFY(!card()->is_dirty());

        // An empty name is stored as "Без имени" and the padded address is stored trimmed.
        line("client_name")->clear();
        line("client_address")->setText(QStringLiteral("  ул. Лесная, 3  "));
        QVERIFY(card()->is_dirty());
        // The script is created before the click so the success message is recorded.
        prompt::Script script;
        card()->save_button()->click();

        // A single prompt, the success message: an explicit save does not raise the guard.
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().text, SAVED);
        QCOMPARE(script.last().icon, prompt::Icon::Information);
        QVERIFY(!card()->is_dirty());
        QCOMPARE(stored(anna, "name"), QStringLiteral("Без имени"));
        // The joined phone text goes into the first column and the second column is emptied.
        QCOMPARE(stored(anna, "phone"), QStringLiteral("8 900 / 8 901"));
        QCOMPARE(stored(anna, "phone2"), QString());
        // The combobox showed "Звонок" for the unknown "Пейджер", and the save stores what it
        // showed.
        QCOMPARE(stored(anna, "contact_method"), QStringLiteral("Звонок"));
        QCOMPARE(stored(anna, "address"), QStringLiteral("ул. Лесная, 3"));
        QCOMPARE(stored(anna, "town"), QStringLiteral("Гатчина"));  // not on the card
        // The field stays empty until the card is loaded again; the list moved the name.
        QCOMPARE(line("client_name")->text(), QString());
        // "Без имени" sorts before "Борис", so the renamed client moves to the top of the list.
        QCOMPARE(list_texts(), QStringList({"Без имени", "Борис Орлов", "Вера Соколова"}));
    }

    // Clicking the tab already checked changes nothing and asks nothing; clicking the other tab
    // with edits asks the guard.
    void active_tab_stays_checked() {
        line("client_name")->setText(QStringLiteral("Правка"));
        prompt::Script script;
        // The active tab is already checked; the click keeps it checked and keeps the edited name.
        page()->active_clients_button->click();
        QVERIFY(page()->active_clients_button->isChecked());
        QVERIFY(!page()->archived_clients_button->isChecked());
        QVERIFY(!window->clients_page->client_archive_mode);
        QCOMPARE(script.asked().size(), 0);
        QCOMPARE(line("client_name")->text(), QStringLiteral("Правка"));

        // Refusing the guard on the other tab puts both tabs back.
        script.press(QStringLiteral("Отмена"));
        // "Отмена" on the guard leaves the page in active mode with the active tab checked.
        page()->archived_clients_button->click();
        QCOMPARE(script.last().text, GUARD_TEXT);
        QVERIFY(page()->active_clients_button->isChecked());
        QVERIFY(!page()->archived_clients_button->isChecked());
        QVERIFY(!window->clients_page->client_archive_mode);
    }

    // Three guard answers in turn: clicking the shown client's own row, "Не сохранять", "Отмена"
    // and "Сохранить".
    void guard_on_picking_another_client() {
        // The first client was loaded without a highlight; picking its own row keeps the edits.
        text_box("client_note")->setPlainText(QStringLiteral("Правка Анны"));
        // Clicking the row of the client already shown keeps the edited note and the dirty state.
        click_row("Анна Петрова");
        QCOMPARE(text_box("client_note")->toPlainText(), QStringLiteral("Правка Анны"));
        QVERIFY(card()->is_dirty());
        {
            // Scoped so this script is gone before the next one records anything.
            prompt::Script drop;
            // "Не сохранять" loads Vera and leaves Anna's stored note unchanged.
            drop.press(QStringLiteral("Не сохранять"));
            click_row("Вера Соколова");
            QCOMPARE(drop.last().text, GUARD_TEXT);
        }
        QCOMPARE(stored(anna, "note"), QStringLiteral("Собака"));

        // The note is now edited on Vera's card; "Отмена" on the way to Boris keeps Vera selected
        // and highlighted, with her edits.
        text_box("client_note")->setPlainText(QStringLiteral("Правка"));
        prompt::Script script;
        script.press(QStringLiteral("Отмена"));
        click_row("Борис Орлов");
        QCOMPARE(script.last().text, GUARD_TEXT);
        QCOMPARE(highlighted(), QStringLiteral("Вера Соколова"));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(vera));
        QCOMPARE(text_box("client_note")->toPlainText(), QStringLiteral("Правка"));
        QVERIFY(card()->is_dirty());
        // The highlight put back, the list answers a pick again.

        script.press(QStringLiteral("Сохранить"));
        // "Сохранить" writes Vera's note, then loads Boris.
        click_row("Борис Орлов");
        QCOMPARE(stored(vera, "note"), QStringLiteral("Правка"));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(boris));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Борис Орлов"));
        QCOMPARE(card()->findChild<NoWheelComboBox*>("client_contact")->currentText(),
                 QStringLiteral("Telegram"));
        // Both prompts were guard questions, and every queued answer was used.
        QCOMPARE(script.asked().size(), 2);  // no success message from the guard's save
        QCOMPARE(script.unanswered(), 0);
    }

    // The guard's save fails because the client was deleted underneath; the navigation must return
    // to the clients page with the edits kept.
    void guard_save_that_fails_keeps_the_card() {
        line("client_name")->setText(QStringLiteral("Анна Иванова"));
        storage().delete_client(anna);  // gone underneath: the save cannot write
        prompt::Script script;
        script.press(QStringLiteral("Сохранить"));
        // Leaving for the calendar raises the guard, and its save fails.
        click_nav(MainWindow::CALENDAR);

        // QTRY waits, since the navigation row may be put back after the click returns.
        QTRY_COMPARE(window->nav->currentRow(), int(MainWindow::CLIENTS));
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QVERIFY(card()->is_dirty());
        QCOMPARE(line("client_name")->text(), QStringLiteral("Анна Иванова"));
        // Two prompts: the guard question, then the error.
        QCOMPARE(script.asked().size(), 2);
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        // The error joins a general line and the reason from storage with a blank line between
        // them.
        QCOMPARE(script.last().text,
                 QStringLiteral("Не удалось сохранить карточку. Данные не записаны.\n\n"
                                "Клиент не найден в базе. Данные не записаны."));
        // The log names the client id and the same reason.
        QVERIFY(read_log().contains(
            QStringLiteral("Client save exception: id=%1; error=Клиент не найден в базе. "
                           "Данные не записаны.")
                .arg(anna)));

        // The same path with a save that works goes on to the page.
        click_row("Борис Орлов");  // the guard: discard the failed edits
        // The first click only raises the guard; the answer is queued after it, for the second
        // click, which loads Boris with the failed edits dropped.
        QCOMPARE(script.last().text, GUARD_TEXT);
        script.press(QStringLiteral("Не сохранять"));
        click_row("Борис Орлов");
        line("client_name")->setText(QStringLiteral("Борис Орлов-Мельников"));
        script.press(QStringLiteral("Сохранить"));
        // With a save that works the navigation goes straight to the calendar, so a plain QCOMPARE
        // is enough.
        click_nav(MainWindow::CALENDAR);
        QCOMPARE(window->nav->currentRow(), int(MainWindow::CALENDAR));
        QCOMPARE(stored(boris, "name"), QStringLiteral("Борис Орлов-Мельников"));
        QVERIFY(!card()->is_dirty());
    }

    // Walks a client through archive, restore and permanent delete, checking which card buttons
    // are shown in each tab.
    void archive_restore_and_delete_for_good() {
        // isVisibleTo(page) checks visibility relative to the page, whatever the window's own
        // state.
        QVERIFY(card()->archive_button()->isVisibleTo(page()));
        QVERIFY(!card()->restore_button()->isVisibleTo(page()));
        QVERIFY(!card()->delete_button()->isVisibleTo(page()));
        prompt::Script script;
        // Refusing the question leaves archived_at empty.
        script.press_no();
        card()->archive_button()->click();
        QCOMPARE(script.last().text, QStringLiteral("Переместить клиента в архив?\n\n"
                                                    "Работы, фотографии и история сохранятся."));
        QVERIFY(stored(anna, "archived_at").isEmpty());

        // Confirming sets archived_at; Anna leaves the active list, and the card moves to the
        // first remaining row, Boris.
        script.press_yes();
        card()->archive_button()->click();
        QVERIFY(!stored(anna, "archived_at").isEmpty());
        QCOMPARE(list_texts(), QStringList({"Борис Орлов", "Вера Соколова"}));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Борис Орлов"));

        // The archive tab lists Anna and loads her card with both jobs, and the buttons switch to
        // restore and delete.
        page()->archived_clients_button->click();
        QCOMPARE(list_texts(), QStringList({"Анна Петрова"}));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Анна Петрова"));
        QCOMPARE(layout_widgets(card()->job_history()).size(), 2);  // history kept
        QVERIFY(!card()->archive_button()->isVisibleTo(page()));
        QVERIFY(card()->restore_button()->isVisibleTo(page()));
        QVERIFY(card()->delete_button()->isVisibleTo(page()));

        // The script's record is cleared so the count below covers the restore alone.
        script.clear_asked();
        card()->restore_button()->click();  // no question
        // Anna is back in the active list, so the archive list is empty and the card hidden.
        QCOMPARE(script.asked().size(), 0);
        QVERIFY(stored(anna, "archived_at").isEmpty());
        QCOMPARE(row_count(), 0);
        QVERIFY(!card_shown());

        // Archives Boris straight in storage and refreshes, so the archive tab now shows his card.
        storage().archive_client(boris);
        window->refresh_all();
        QCOMPARE(line("client_name")->text(), QStringLiteral("Борис Орлов"));
        line("client_name")->setText(QStringLiteral("Правка"));  // the guard is not asked
        script.press(QStringLiteral("Отмена"));
        // "Отмена" on the delete question keeps Boris in storage, and the edited name raises no
        // other prompt.
        card()->delete_button()->click();
        QCOMPARE(script.asked().size(), 1);
        const prompt::Asked& asked = script.last();
        QCOMPARE(asked.icon, prompt::Icon::Warning);
        QCOMPARE(asked.text, QStringLiteral("Удалить клиента навсегда?"));
        QCOMPARE(asked.informative,
                 QStringLiteral("Будут удалены карточка клиента, связанные работы, расходы, "
                                "напоминания и записи фотографий. Восстановить их будет "
                                "невозможно."));
        // The buttons in their order: "Удалить навсегда", then "Отмена".
        QCOMPARE(asked.buttons, QStringList({"Удалить навсегда", "Отмена"}));
        QVERIFY(storage().client(boris));

        // Confirming deletes the client, and the archive is empty again.
        script.press(QStringLiteral("Удалить навсегда"));
        card()->delete_button()->click();
        QVERIFY(!storage().client(boris));
        QCOMPARE(row_count(), 0);
        QCOMPARE(script.unanswered(), 0);
    }

    // Archived while a search still lists others: the fields stay in sight for no client, and
    // the buttons that need one say so instead of doing nothing.
    void archived_under_a_search_needs_a_client_again() {
        // "ова" matches Anna and Vera; archiving Anna leaves Vera listed but loads no client into
        // the card.
        type_text(page()->client_search, QStringLiteral("ова"));
        QCOMPARE(list_texts(), QStringList({"Анна Петрова", "Вера Соколова"}));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Анна Петрова"));
        prompt::Script script;
        script.press_yes();
        // A real mouse click, so the button's enabled state and geometry take part.
        QTest::mouseClick(card()->archive_button(), Qt::LeftButton);
        QVERIFY(!stored(anna, "archived_at").isEmpty());
        QCOMPARE(list_texts(), QStringList({"Вера Соколова"}));
        // The card has no client id, though Vera is still in the list.
        QVERIFY(!card()->client_id());
        QPushButton* paper = card()->findChild<QPushButton*>("clientPaperButton");
        QVERIFY(paper);
        // The paper and add-photos buttons both answer with one prompt asking to pick a client.
        for (QPushButton* button : {paper, card()->add_photos_button()}) {
            script.clear_asked();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(script.asked().size(), 1);
            QCOMPARE(script.last().text, QStringLiteral("Сначала выберите клиента."));
        }
        QCOMPARE(script.unanswered(), 0);
    }

    // Adding a client while the empty archive is listed creates an active client and shows its
    // card.
    void new_client_while_the_archive_is_listed() {
        // Nothing is archived, so the list is empty and the card hidden.
        page()->archived_clients_button->click();
        QVERIFY(!card_shown());
        page()->add_client_button->click();
        // Dereferenced because the add must leave the new client selected.
        const long long added = *window->clients_page->selected_client_id;
        QCOMPARE(stored(added, "name"), QStringLiteral("Новый клиент"));
        QCOMPARE(stored(added, "contact_method"), QStringLiteral("Звонок"));
        QVERIFY(card_shown());
        QCOMPARE(line("client_name")->text(), QStringLiteral("Новый клиент"));
        // The new client is active, so its card shows the archive button, while the page stays in
        // archive mode with an empty list.
        QVERIFY(card()->archive_button()->isVisibleTo(page()));
        QVERIFY(window->clients_page->client_archive_mode);
        QCOMPARE(row_count(), 0);
    }

    // A job saved in the editor makes its client the selected one; the card must follow or
    // keep the selection, so that "Сохранить" writes the fields it shows onto their client.
    void save_never_writes_onto_another_client_data() {
        // One row saves a job with the card edited, the other with a clean card.
        QTest::addColumn<bool>("edited");
        QTest::newRow("card with edits") << true;
        QTest::newRow("clean card") << false;
    }

    // The job is saved for Boris from Anna's card; an edited card stays on Anna, and a clean card
    // follows to Boris. A later save must then write to whichever client the card shows.
    void save_never_writes_onto_another_client() {
        QFETCH(bool, edited);
        if (edited) text_box("client_note")->setPlainText(QStringLiteral("Новая заметка"));
        prompt::Script script;
        {
            // Handles the job editor when it is shown: checks that Anna is preset, switches the
            // client to Boris, sets a work type and saves.
            DialogCatcher catcher([&](QDialog* d) {
                auto* editor = qobject_cast<JobDialog*>(d);
                QCOMPARE(editor->client_combo->currentData().toLongLong(), anna);
                editor->client_combo->setCurrentIndex(editor->client_combo->findData(boris));
                editor->work_type_combo->setEditText(QStringLiteral("Полив"));
                editor->save_button->click();
            });
            card()->add_job_button()->click();
            // Exactly one dialog was shown, and it was the job editor.
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        }
        // Boris had no jobs, so the one new job is his.
        QCOMPARE(storage().jobs(boris).size(), 1);
        // Edited: Anna; clean: Boris.
        const long long shown = edited ? anna : boris;
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(shown));
        QCOMPARE(card()->client_id(), std::optional<long long>(shown));
        QCOMPARE(card()->is_dirty(), edited);
        QCOMPARE(line("client_name")->text(), stored(shown, "name"));
        // The history matches the client shown: Anna's two jobs, or Boris's one new job.
        QCOMPARE(layout_widgets(card()->job_history()).size(), edited ? 2 : 1);

        // The save writes the trees field onto the client shown and leaves the other client's
        // trees as stored.
        text_box("client_trees")->setPlainText(QStringLiteral("Сосна"));
        card()->save_button()->click();
        QCOMPARE(stored(shown, "trees"), QStringLiteral("Сосна"));
        QCOMPARE(stored(edited ? boris : anna, "trees"),
                 edited ? QString() : QStringLiteral("Две яблони"));
        // In the edited case the note typed before the job was saved is written too.
        if (edited) QCOMPARE(stored(anna, "note"), QStringLiteral("Новая заметка"));
    }

    // Jobs saved on another page while the card is out of sight: shown again, the card is the
    // last saved job's client, with that job in its history.
    void card_catches_up_with_saves_made_elsewhere() {
        // Opens the editor from the window with no job id and the client preset, picks the client,
        // sets the work type and saves.
        const auto save_job_for = [&](long long client, const QString& work) {
            prompt::Script script;
            DialogCatcher catcher([&](QDialog* d) {
                auto* editor = qobject_cast<JobDialog*>(d);
                editor->client_combo->setCurrentIndex(editor->client_combo->findData(client));
                editor->work_type_combo->setEditText(work);
                editor->save_button->click();
            });
            window->open_job_dialog(std::nullopt, client);
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        };
        // The card is out of sight on the today page while the four jobs are saved.
        click_nav(MainWindow::TODAY);
        save_job_for(boris, QStringLiteral("Полив"));
        save_job_for(vera, QStringLiteral("Осмотр"));
        save_job_for(anna, QStringLiteral("Побелка"));
        save_job_for(vera, QStringLiteral("Обрезка"));
        // The last saved job's client, Vera, becomes the window's selected client.
        QCOMPARE(window->selected_client_id(), std::optional<long long>(vera));
        click_nav(MainWindow::CLIENTS);
        QCOMPARE(card()->client_id(), std::optional<long long>(vera));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Вера Соколова"));
        QCOMPARE(highlighted(), QStringLiteral("Вера Соколова"));
        // Vera's two jobs, "Осмотр" and "Обрезка", are in her history.
        QCOMPARE(layout_widgets(card()->job_history()).size(), 2);
        QVERIFY(!card()->is_dirty());

        // Another job of the client shown, saved elsewhere, is in the history when it is back.
        click_nav(MainWindow::JOBS);
        // A third job for Vera, saved on the jobs page; coming back shows three cards.
        save_job_for(vera, QStringLiteral("Вырубка"));
        click_nav(MainWindow::CLIENTS);
        QCOMPARE(layout_widgets(card()->job_history()).size(), 3);
    }

    // The save goes to the client loaded in the card, not to the page's selected id.
    void save_goes_to_the_card_client_whatever_is_selected() {
        line("client_name")->setText(QStringLiteral("Анна Иванова"));
        // Changes the selection without loading Boris into the card.
        window->clients_page->selected_client_id =
            boris;  // moved by someone without loading the card
        prompt::Script script;
        card()->save_button()->click();
        QCOMPARE(stored(anna, "name"), QStringLiteral("Анна Иванова"));
        QCOMPARE(stored(boris, "name"), QStringLiteral("Борис Орлов"));
        QCOMPARE(stored(boris, "contact_method"), QStringLiteral("Telegram"));
        // After the save the selection is back on the client the card saved.
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(anna));
    }

    // A job deleted and refreshed leaves the history with one card and keeps the unsaved note;
    // double-clicking that card opens its own job.
    void job_history_follows_changes_and_opens_jobs() {
        // Whichever of Anna's jobs storage lists first.
        const long long job = storage().jobs(anna).first().integer("id");
        text_box("client_note")->setPlainText(QStringLiteral("Правка"));
        storage().delete_job(job);
        window->refresh_all();
        // The history holds no edits: it is rebuilt, the fields are not.
        QCOMPARE(layout_widgets(card()->job_history()).size(), 1);
        QCOMPARE(text_box("client_note")->toPlainText(), QStringLiteral("Правка"));

        std::optional<long long> opened;
        // The one job card left after the delete.
        QWidget* job_card = layout_widgets(card()->job_history()).first();
        {
            DialogCatcher catcher(
                [&](QDialog* d) { opened = qobject_cast<JobDialog*>(d)->job_id; });
            // A double-click near the card's corner opens the editor, and the catcher records the
            // job id it was opened for.
            QTest::mouseDClick(job_card, Qt::LeftButton, {}, QPoint(6, 6));
        }
        QCOMPARE(opened, std::optional<long long>(storage().jobs(anna).first().integer("id")));
    }

    // Jobs edited in the editor from the card: each card of the history shows its job as
    // stored (the changed one, and both when the order changed) and opens that job.
    void job_history_shows_edited_jobs() {
        // One string per job card: the texts of its labels joined with " | ".
        const auto card_texts = [&] {
            QStringList out;
            for (QWidget* job_card : layout_widgets(card()->job_history())) {
                QStringList texts;
                for (QLabel* label : job_card->findChildren<QLabel*>()) texts << label->text();
                out << texts.join(QStringLiteral(" | "));
            }
            return out;
        };
        // Double-clicks the job card at index, lets change edit the editor, saves, and checks that
        // exactly one job editor was shown.
        const auto edit_card = [&](int index, const std::function<void(JobDialog*)>& change) {
            prompt::Script script;
            DialogCatcher catcher([&](QDialog* d) {
                auto* editor = qobject_cast<JobDialog*>(d);
                change(editor);
                editor->save_button->click();
            });
            QWidget* job_card = layout_widgets(card()->job_history()).at(index);
            QTest::mouseDClick(job_card, Qt::LeftButton, {}, QPoint(6, 6));
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        };
        // The first label of a card: readable date, a dash, then the rest.
        const auto face = [](const char* date, const QString& rest) {
            return readable_date(QString::fromLatin1(date)) + QStringLiteral(" — ") + rest;
        };
        // The 5 May job after its edit: moved to 14 May with a new comment; net 7000 − 1500 =
        // 5500.
        const QString cut = face("2025-05-14", QStringLiteral("Кронирование | Калитка сзади | ") +
                                                   display_money(5500));
        // The June job: no comment, so its money line is 0.
        const QString trim = face("2025-06-01", QStringLiteral("Стрижка туй | ") + display_money(0));
        QCOMPARE(card_texts().size(), 2);

        // Card 1 is the May job; moving it to 14 May keeps it older than 1 June, so the order
        // stays the same.
        edit_card(1, [](JobDialog* editor) {
            editor->comment_edit->setPlainText(QStringLiteral("Калитка сзади"));
            editor->job_date_edit->set_iso(QStringLiteral("2025-05-14"));
        });
        QCOMPARE(card_texts(), QStringList({trim, cut}));

        // Moving the June job to 1 April makes it the oldest, so both cards swap places.
        edit_card(0, [](JobDialog* editor) {
            editor->job_date_edit->set_iso(QStringLiteral("2025-04-01"));
        });
        QCOMPARE(card_texts(), QStringList({cut, face("2025-04-01", QStringLiteral("Стрижка туй | ") +
                                                                        display_money(0))}));

        std::optional<long long> opened;
        {
            DialogCatcher catcher(
                [&](QDialog* d) { opened = qobject_cast<JobDialog*>(d)->job_id; });
            // The first card now belongs to the "Кронирование" job and opens it.
            QTest::mouseDClick(layout_widgets(card()->job_history()).first(), Qt::LeftButton, {},
                               QPoint(6, 6));
        }
        const Rows jobs = storage().jobs(anna);
        QCOMPARE(jobs.first().text("work_type"), QStringLiteral("Кронирование"));
        QCOMPARE(opened, std::optional<long long>(jobs.first().integer("id")));
    }

    // ---- Photos ----

    void photo_columns_data() {
        // Boundary widths: below 560 gives one column, 560 to 819 two, 820 and up three; width 0,
        // before layout, gives three.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("not laid out") << 0 << 3;
        QTest::newRow("400") << 400 << 1;
        QTest::newRow("559") << 559 << 1;
        QTest::newRow("560") << 560 << 2;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("819") << 819 << 2;
        QTest::newRow("820") << 820 << 3;
        QTest::newRow("1000") << 1000 << 3;
    }

    // Checks the pure width-to-columns rule with no widgets involved.
    void photo_columns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(ClientCard::photo_columns_for_width(width), columns);
    }

    // The empty label spans all columns; seven photos at width 700 fill two columns newest first.
    void photo_grid_lays_out_newest_first() {
        QGridLayout* grid = card()->photo_grid();
        // Columns follow the grid's width when it is filled; fix the width for the check.
        card()->findChild<QWidget*>("photoGrid")->resize(700, 300);
        card()->refresh_photos();
        // With no photos, cell (0,0) holds the empty label.
        QWidget* empty = grid->itemAtPosition(0, 0)->widget();
        QCOMPARE(empty->objectName(), QStringLiteral("todayEmpty"));
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(empty), &row, &column, &rows, &columns);
        QCOMPARE(columns, card()->photo_columns());

        // p1 to p7 are added in that order, so p7 is the newest.
        for (int i = 1; i <= 7; ++i)
            storage().add_photo(anna, picture(QStringLiteral("p%1.png").arg(i)));
        card()->findChild<QWidget*>("photoGrid")->resize(700, 300);
        card()->refresh_photos();
        QStringList laid_out;
        // Reads row by row: seven thumbnails in two columns fill rows 0 to 3, with row 3 half
        // full.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                if (QLayoutItem* item = grid->itemAtPosition(r, c))
                    laid_out << item->widget()->findChild<QLabel*>("muted")->text();
        QCOMPARE(laid_out, QStringList({"p7.png", "p6.png", "p5.png", "p4.png", "p3.png", "p2.png",
                                        "p1.png"}));
        // At width 700 there is no third column.
        QVERIFY(!grid->itemAtPosition(0, 2));
        auto* thumb = grid->itemAtPosition(0, 0)->widget();
        QCOMPARE(thumb->objectName(), QStringLiteral("photoThumb"));
        // Each thumbnail has this fixed width, and its image label holds a pixmap.
        QCOMPARE(thumb->width(), 238);
        QVERIFY(!thumb->findChild<QLabel*>("photoImage")->pixmap().isNull());
    }

    // With the copy and the thumbnail deleted and the caption blanked, the thumbnail shows "Фото"
    // and the stored file name, and viewing warns.
    void missing_picture_shows_a_placeholder_and_cannot_be_viewed() {
        const QString copy = storage().add_photo(anna, picture(QStringLiteral("site.png")));
        const Row photo = storage().photos(anna).first();
        // No caption: the stored file name stands in; no file and no thumbnail: "Фото".
        QSqlQuery(storage().conn).exec(QStringLiteral("UPDATE photos SET caption = ''"));
        QFile::remove(copy);
        // Deletes the thumbnail file storage derives from the stored path.
        QFile::remove(storage().thumbnail_path(photo.text("file_path")));
        card()->refresh_photos();
        QWidget* thumb = card()->photo_grid()->itemAtPosition(0, 0)->widget();
        // With no file and no thumbnail, the image label shows the text "Фото".
        QCOMPARE(thumb->findChild<QLabel*>("photoImage")->text(), QStringLiteral("Фото"));
        // The caption falls back to the last segment of the stored path.
        QCOMPARE(thumb->findChild<QLabel*>("muted")->text(),
                 photo.text("file_path").section(QLatin1Char('/'), -1));

        prompt::Script script;
        // The "Просмотреть" button raises one warning instead of opening a viewer.
        for (QPushButton* b : thumb->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Просмотреть")) b->click();
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        QCOMPARE(script.last().text, QStringLiteral("Не удалось открыть фотографию."));
    }

    // A double-click on a thumbnail opens a dialog titled with the copied file's name and holding
    // a pixmap; its "Закрыть" button closes it.
    void viewer_shows_the_picture() {
        const QString copy = storage().add_photo(anna, picture(QStringLiteral("site.png")));
        card()->refresh_photos();
        QWidget* thumb = card()->photo_grid()->itemAtPosition(0, 0)->widget();
        QString title;
        DialogCatcher catcher([&](QDialog* d) {
            title = d->windowTitle();
            QVERIFY(d->findChild<QLabel*>() && !d->findChild<QLabel*>()->pixmap().isNull());
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Закрыть")) b->click();
        });
        // Double-click near the corner of the only thumbnail.
        QTest::mouseDClick(thumb, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(catcher.shown.size(), 1);
        QCOMPARE(title, QFileInfo(copy).fileName());
    }

    // "Нет" keeps the photo; "Да" deletes it, and the grid goes back to the empty label.
    void deleting_a_photo_asks_first() {
        storage().add_photo(anna, picture(QStringLiteral("site.png")));
        card()->refresh_photos();
        // Finds the "Удалить" button of the first thumbnail afresh on each call, or returns null
        // when there is none.
        auto remove_button = [&] {
            QWidget* thumb = card()->photo_grid()->itemAtPosition(0, 0)->widget();
            for (QPushButton* b : thumb->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Удалить")) return b;
            return static_cast<QPushButton*>(nullptr);
        };
        prompt::Script script;
        script.press_no();
        remove_button()->click();
        QCOMPARE(script.last().text, QStringLiteral("Удалить фотографию?"));
        QCOMPARE(photo_captions().size(), 1);
        script.press_yes();
        remove_button()->click();
        QCOMPARE(photo_captions().size(), 0);
        QCOMPARE(card()->photo_grid()->itemAtPosition(0, 0)->widget()->objectName(),
                 QStringLiteral("todayEmpty"));
    }

    // Files are added in the chosen order and the first failure stops the loop, so "two.jpg" after
    // the missing file is not added; a second round adds files again, duplicates included.
    void adding_photos_stops_at_the_first_failure() {
        const QString one = picture(QStringLiteral("one.png"));
        const QString two = picture(QStringLiteral("two.jpg"));
        const QString missing = root->path() + QStringLiteral("/missing.png");
        prompt::Script script;
        // The file chooser will return one, then a missing file, then two.
        script.choose_files({one, missing, two});
        card()->add_photos_button()->click();

        // The first prompt recorded is the file chooser: its kind, title, start folder and filter.
        const prompt::Asked& dialog = script.asked().first();
        QCOMPARE(dialog.kind, prompt::Kind::OpenFiles);
        QCOMPARE(dialog.title, QStringLiteral("Выберите фотографии участка"));
        QCOMPARE(dialog.directory, QDir::homePath());
        QCOMPARE(dialog.filter,
                 QStringLiteral("Изображения (*.png *.jpg *.jpeg *.webp *.bmp);;Все файлы (*.*)"));
        // Only the file before the failure was stored.
        QCOMPARE(photo_captions(), QStringList({"one.png"}));
        // Russian and practical in the box; the system's own text only behind "Подробнее".
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QVERIFY(script.last().text.startsWith(
            QStringLiteral("Не удалось сохранить фотографию «missing.png».\n\nПроверьте")));
        // The system's text is in the details, kept out of the main text, and written to the log
        // after the client id.
        QVERIFY(!script.last().details.isEmpty());
        QVERIFY(!script.last().text.contains(script.last().details));
        QVERIFY(read_log().contains(
            QStringLiteral("Photo save exception: client_id=%1; error=").arg(anna) +
            script.last().details));
        // The photo added before the failing one is shown.
        QCOMPARE(card()->photo_grid()->itemAtPosition(0, 0)->widget()->objectName(),
                 QStringLiteral("photoThumb"));

        // The same file may be added again; captions are kept in the order the files were added.
        script.choose_files({two, one});
        card()->add_photos_button()->click();
        QCOMPARE(photo_captions(), QStringList({"one.png", "two.jpg", "one.png"}));
        QCOMPARE(card()->photo_grid()->itemAtPosition(0, 0)->widget()->objectName(),
                 QStringLiteral("photoThumb"));
    }

    // Non-pictures are skipped without stopping the loop: the picture between them is still added.
    void adding_refuses_files_that_are_not_pictures() {
        const QString good = picture(QStringLiteral("site.png"));
        const QString notes = root->path() + QStringLiteral("/notes.txt");
        const QString fake = root->path() + QStringLiteral("/fake.jpg");  // text named .jpg
        // Both files hold plain text; fake.jpg only has an image suffix.
        for (const QString& path : {notes, fake}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture\n");
        }
        prompt::Script script;
        // Order: a text file, a real picture, the fake JPEG.
        script.choose_files({notes, good, fake});
        card()->add_photos_button()->click();

        QCOMPARE(photo_captions(), QStringList({"site.png"}));
        // Only the real picture was copied into Anna's photo folder.
        QCOMPARE(QDir(app_paths().PHOTO_DIR + QStringLiteral("/%1").arg(anna))
                     .entryList(QDir::Files)
                     .size(),
                 1);
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        // One warning lists both refused names, one per line.
        QCOMPARE(script.last().text, QStringLiteral("Файл не является изображением: notes.txt\n"
                                                    "Файл не является изображением: fake.jpg"));
        QCOMPARE(card()->photo_grid()->itemAtPosition(0, 0)->widget()->objectName(),
                 QStringLiteral("photoThumb"));
        // Only one thumbnail, in cell (0,0).
        QCOMPARE(card()->photo_grid()->itemAtPosition(0, 1), nullptr);
    }

    // Archiving the shown client under a search that still lists others leaves the card visible
    // with no client, so adding photos asks for one.
    void adding_photos_needs_a_client() {
        // Archived under a search that still lists others: the card stays in sight, and no
        // client is chosen until one is picked.
        type_text(page()->client_search, QStringLiteral("о"));
        QCOMPARE(list_texts(), QStringList({"Анна Петрова", "Борис Орлов", "Вера Соколова"}));
        prompt::Script script;
        script.press_yes();
        QTest::mouseClick(card()->archive_button(), Qt::LeftButton);
        // Anna left the active list; Boris and Vera remain.
        QCOMPARE(list_texts(), QStringList({"Борис Орлов", "Вера Соколова"}));
        QVERIFY(card_shown());
        QVERIFY(!window->clients_page->selected_client_id);
        script.clear_asked();
        // Instead of a file chooser, a single warning asks for a client first.
        QTest::mouseClick(card()->add_photos_button(), Qt::LeftButton);
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        QCOMPARE(script.last().text, QStringLiteral("Сначала выберите клиента."));
    }

    // The list highlight, the card and the card's buttons always name the same client,
    // through real clicks on rows and tabs.
    void archive_tab_after_a_low_row_shows_the_archived_client() {
        // Three more clients; Зоя is archived, so the active list has five rows.
        Storage& s = storage();
        const long long gleb = s.add_client({{"name", "Глеб Ильин"}});
        const long long dina = s.add_client({{"name", "Дина Юрьева"}});
        const long long zoya = s.add_client({{"name", "Зоя Ершова"}});
        s.archive_client(zoya);
        window->refresh_all();
        Q_UNUSED(gleb);
        click_row("Дина Юрьева");  // row 5 of the active list
        // The click selects and highlights Дина.
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(dina));
        QCOMPARE(highlighted(), QStringLiteral("Дина Юрьева"));

        // The archive tab loads and highlights its only client, Зоя, not the row position left
        // from the active tab.
        QTest::mouseClick(page()->archived_clients_button, Qt::LeftButton);
        QCOMPARE(list_texts(), QStringList({"Зоя Ершова"}));
        QCOMPARE(highlighted(), QStringLiteral("Зоя Ершова"));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Зоя Ершова"));
        QVERIFY(!card()->restore_button()->isHidden());
        QVERIFY(card()->archive_button()->isHidden());

        // Back on the active tab the first row, Anna, is loaded and highlighted, not Дина.
        QTest::mouseClick(page()->active_clients_button, Qt::LeftButton);
        QCOMPARE(highlighted(), QStringLiteral("Анна Петрова"));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Анна Петрова"));
    }

    // A search typed before switching to the archive is cleared, and the first archived client
    // is shown with the list's highlight on it.
    void archive_tab_clears_the_search_and_shows_the_first_archived_client() {
        // "Боровик" would match "Бор" but is archived, like Vera, so the active search lists only
        // Boris.
        Storage& s = storage();
        const long long borovik = s.add_client({{"name", "Боровик Глеб"}});
        s.archive_client(borovik);
        s.archive_client(vera);
        window->refresh_all();
        page()->client_search->setText(QStringLiteral("Бор"));
        QCOMPARE(list_texts(), QStringList({"Борис Орлов"}));
        click_row("Борис Орлов");
        QCOMPARE(line("client_name")->text(), QStringLiteral("Борис Орлов"));

        // Switching to the archive clears the search, lists both archived clients sorted, and
        // loads and selects the first, Боровик.
        QTest::mouseClick(page()->archived_clients_button, Qt::LeftButton);
        QCOMPARE(page()->client_search->text(), QString());
        QCOMPARE(list_texts(), QStringList({"Боровик Глеб", "Вера Соколова"}));
        QCOMPARE(highlighted(), QStringLiteral("Боровик Глеб"));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Боровик Глеб"));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(borovik));
        QVERIFY(!card()->restore_button()->isHidden());
    }

    // "Не сохранять" drops the edits: coming back shows the stored client, and leaving again
    // asks nothing.
    void discarded_edits_are_gone_when_the_card_is_shown_again() {
        // Edits Boris, leaves with "Не сохранять", and comes back to his stored data; leaving
        // again asks nothing, since the card is clean.
        prompt::Script script;
        click_row("Борис Орлов");
        line("client_name")->setText(QStringLiteral("Борис ОрловZZZ"));
        QVERIFY(card()->is_dirty());
        script.press(QStringLiteral("Не сохранять"));
        // The guard asks once, and the page switch goes ahead.
        click_nav(MainWindow::TODAY);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::TODAY));
        QCOMPARE(script.asked().size(), 1);

        click_nav(MainWindow::CLIENTS);
        // The card shows the stored name, not the dropped edit.
        QCOMPARE(line("client_name")->text(), QStringLiteral("Борис Орлов"));
        QCOMPARE(highlighted(), QStringLiteral("Борис Орлов"));
        QVERIFY(!card()->is_dirty());
        click_nav(MainWindow::CALENDAR);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CALENDAR));
        // Still one prompt: leaving a clean card asks no question.
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(stored(boris, "name"), QStringLiteral("Борис Орлов"));
    }

    // A card opened from the list starts at its top, however far the last one was scrolled.
    void another_client_card_starts_at_its_top() {
        // A short window, so the card gets a vertical scroll range.
        window->resize(1280, 520);
        click_row("Анна Петрова");
        QScrollBar* bar = card()->verticalScrollBar();
        // Waits for the layout to give the scroll bar a range.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        click_row("Вера Соколова");
        // The new card starts scrolled to the top.
        QCOMPARE(bar->value(), 0);
    }

    // Renaming Anna to "Юлия" moves her last in the sorted list, and the highlight follows her; a
    // new client is highlighted where it lands.
    void highlight_follows_a_rename_and_a_new_client() {
        prompt::Script script;
        click_row("Анна Петрова");
        line("client_name")->setText(QStringLiteral("Юлия Петрова"));
        QTest::mouseClick(card()->save_button(), Qt::LeftButton);
        // The list is re-sorted after the save.
        QCOMPARE(list_texts(), QStringList({"Борис Орлов", "Вера Соколова", "Юлия Петрова"}));
        QCOMPARE(highlighted(), QStringLiteral("Юлия Петрова"));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(anna));

        // The new client is highlighted and loaded.
        QTest::mouseClick(page()->add_client_button, Qt::LeftButton);
        QCOMPARE(highlighted(), QStringLiteral("Новый клиент"));
        QCOMPARE(line("client_name")->text(), QStringLiteral("Новый клиент"));
        // The highlight is the very row where "Новый клиент" sits.
        QCOMPARE(highlighted(), cell(int(list_texts().indexOf("Новый клиент"))).data().toString());
    }

    // The add button passes through the guard: "Отмена" adds nothing and keeps the edits;
    // "Сохранить" writes the note and then adds.
    void adding_a_client_asks_about_unsaved_edits() {
        text_box("client_note")->setPlainText(QStringLiteral("Не потерять"));
        QVERIFY(card()->is_dirty());
        const int before = int(storage().clients().size());
        {
            prompt::Script script;
            script.press(QStringLiteral("Отмена"));
            QTest::mouseClick(page()->add_client_button, Qt::LeftButton);
            QCOMPARE(script.asked().size(), 1);
            QCOMPARE(
                script.last().text,
                QStringLiteral("В карточке клиента есть несохраненные изменения. Сохранить их?"));
        }
        // No client was added on "Отмена".
        QCOMPARE(int(storage().clients().size()), before);
        QCOMPARE(text_box("client_note")->toPlainText(), QStringLiteral("Не потерять"));
        QVERIFY(card()->is_dirty());

        prompt::Script script;
        script.press(QStringLiteral("Сохранить"));
        QTest::mouseClick(page()->add_client_button, Qt::LeftButton);
        // Anna's note was saved before the new client was created and loaded.
        QCOMPARE(stored(anna, "note"), QStringLiteral("Не потерять"));
        QCOMPARE(int(storage().clients().size()), before + 1);
        QCOMPARE(line("client_name")->text(), QStringLiteral("Новый клиент"));
    }

    // Town is edited on the card, stored trimmed, and the jobs search matches it regardless of
    // case.
    void town_is_on_the_card_and_saved() {
        QCOMPARE(line("client_town")->text(), QStringLiteral("Гатчина"));
        line("client_town")->clear();
        // Typed with spaces around it; the save stores "Пушкин".
        type_text(line("client_town"), QStringLiteral("  Пушкин "));
        QVERIFY(card()->is_dirty());
        prompt::Script script;
        QTest::mouseClick(card()->save_button(), Qt::LeftButton);
        QCOMPARE(stored(anna, "town"), QStringLiteral("Пушкин"));
        // The jobs list finds the client's jobs by the new town.
        window->nav->setCurrentRow(MainWindow::JOBS);
        type_text(window->jobs_page->job_search, QStringLiteral("пушкин"));
        // Both of Anna's jobs are found by her new town.
        QCOMPARE(window->jobs_page->jobs_table->model()->rowCount(), 2);
    }

    // An empty archive shows its own label and hides the card.
    void empty_archive_says_so() {
        QTest::mouseClick(page()->archived_clients_button, Qt::LeftButton);
        QCOMPARE(row_count(), 0);
        // The label is visible only while the list has no rows.
        QVERIFY(page()->client_list_empty->isVisible());
        QCOMPARE(page()->client_list_empty->text(), QStringLiteral("В архиве нет клиентов"));
        QVERIFY(!card_shown());
    }
};

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestClientsPage)
#include "test_clients_page.moc"
