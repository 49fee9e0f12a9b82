// The seasonal calls page of the real window over a fresh data folder: cards, filters, the
// message, outcomes, removal, the way to the client and back, and store failures.
#include <QPainter>
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <memory>

#include "app/paths.h"
#include "editors/date_edit.h"
#include "editors/job_dialog.h"
#include "editors/no_wheel.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/builders.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/models/call_card.h"
#include "ui/models/call_card_delegate.h"
#include "ui/models/calls_model.h"
#include "ui/models/client_list_model.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/page_widget.h"

namespace {
// The pinned clock starts at 9:30 on this day. When a job's next contact is not a valid date, the
// booking test expects the job editor to open on this date, "2025-03-10".
const QDate TODAY(2025, 3, 10);
// The call status that the store lists after the Booked button is pressed. Tests compare it with
// listed(...).call_status, which is read fresh from storage.
const QString BOOKED = "Работа назначена";
// The status set directly through set_call_status and by the Declined button. It is also an item
// text of the page's status filter.
const QString DECLINED = "Клиент отказался";
}  // namespace

// Each test runs over its own data folder, pinned clock and window, all built by init. It starts
// from two clients with one done job each, so exactly two reminders exist unless a test adds more.
class TestCallsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    // Holds the time fixed for the whole test. cleanup resets it after the window and before the
    // data folder.
    std::unique_ptr<PinnedClock> clock;
    // Owns the storage that storage() returns. It is reset first in cleanup, so it is gone before
    // the clock and data folder it was built over.
    std::unique_ptr<MainWindow> window;
    // Client ids made in init. They stay 0 until then.
    long long olga = 0, petr = 0;
    // olga_job has a work type and details. petr_job has neither, so its card shows the fallback
    // reason text.
    long long olga_job = 0, petr_job = 0;

    // Valid only between init and cleanup, because the storage belongs to the window.
    Storage& storage() { return window->storage(); }
    CallsPage* page() { return window->calls_page; }
    // The page's list model. Its rows follow the current search and status filter, so row_of,
    // shown_job_names and card see only shown reminders.
    CallsModel* model() { return page()->calls_model; }

    // Every client made here lives in the same town. The call returns the new client's id.
    long long client(const QString& name, const QString& phone) {
        return storage().add_client({{"name", name}, {"phone", phone}, {"town", "Истра"}});
    }
    // Each job is a done job dated 2024-09-01. next_contact is the date its reminder is listed
    // under, so "2025-04-03" shows as 03.04.2025 on the card.
    long long job(long long client_id, const QString& work, const QString& next_contact,
                  const QString& details = "") {
        return storage().add_job({{"client_id", client_id},
                                  {"job_date", "2024-09-01"},
                                  {"status", "Выполнено"},
                                  {"work_type", work},
                                  {"details", details},
                                  {"next_contact", next_contact}});
    }
    // A linear scan over the shown rows only. It returns -1 when the job is filtered out or its
    // reminder was removed, which the removal checks rely on.
    int row_of(long long job_id) {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->reminder(r).job_id == job_id) return r;
        return -1;
    }
    // Reads storage afresh rather than the model, so it shows what was saved. With no reminder for
    // the job it returns a default CallReminder, whose job_id the removal test expects to be 0.
    CallReminder listed(long long job_id) {
        for (const CallReminder& r : storage().call_reminders())
            if (r.job_id == job_id) return r;
        return {};
    }
    // Column 0's display text. The cards test shows it as "work — client name", so an empty work
    // type leaves a leading " — ".
    QStringList shown_job_names() {
        QStringList names;
        for (int r = 0; r < model()->rowCount(); ++r)
            names << model()->index(r, 0).data().toString();
        return names;
    }
    // The card as painted for that job's reminder.
    CallCard* card(long long job_id) {
        // Returns nullptr when the job has no shown row.
        const int row = row_of(job_id);
        if (row < 0) return nullptr;
        QListView* list = page()->calls_list;
        // The size passed on is the item's rectangle less CallCardDelegate::SPACING in height.
        // card_buttons_in_one_row uses the same size, so the card is laid out as in the list.
        return page()->calls_delegate->card_for(
            model()->reminder(row),
            list->visualRect(model()->index(row, 0)).size() - QSize(0, CallCardDelegate::SPACING));
    }
    // A real click on the button as painted in the list.
    void click(long long job_id, CallCard::Action action) {
        // QVERIFY in a void helper only leaves the helper. The calling test goes on, with the
        // failure already recorded.
        const int row = row_of(job_id);
        QVERIFY(row >= 0);
        QListView* list = page()->calls_list;
        const QModelIndex index = model()->index(row, 0);
        // Scrolling first makes the row visible. This keeps the visual rect and the button
        // rectangle in viewport coordinates that can pass the containment check below.
        list->scrollTo(index);
        // Asks the delegate for the button's rectangle inside the item's visual rect, so the click
        // lands where the delegate paints that button.
        const QRect button = page()->calls_delegate->action_rect(model()->reminder(row),
                                                                 list->visualRect(index), action);
        QVERIFY(list->viewport()->rect().contains(button.center()));
        // The click goes to the viewport at the button's centre, so it travels through the view to
        // the delegate as a user's click would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    }
    // The card for that job as the page's delegate paints it, and as a delegate that never
    // painted before paints it, on the same background.
    std::pair<QImage, QImage> painted_and_fresh(long long job_id) {
        // Both images use an option rect at the origin with the item's size. That makes them the
        // same size and lets QImage equality compare them pixel by pixel.
        QListView* list = page()->calls_list;
        const QModelIndex index = model()->index(row_of(job_id), 0);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), list->visualRect(index).size());
        const auto paint = [&](const CallCardDelegate& delegate) {
            // Both images are filled white before painting, so any difference comes from the
            // delegate alone.
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.paint(&painter, option, index);
            return image;
        };
        // A new delegate on the same list has no painting history. If the page's delegate reused a
        // card built before the status changed, its picture would differ from this one.
        CallCardDelegate fresh(list);
        return {paint(*page()->calls_delegate), paint(fresh)};
    }
    // What the page keeps equals a new read, field by field and in order.
    void check_same_as_a_new_read() {
        // The eight fields are joined into string lists, so a mismatch prints both whole records.
        // Comparing index by index also checks that the order matches.
        const QVector<CallReminder> kept = model()->all();
        const QVector<CallReminder> read = storage().call_reminders();
        // Sizes are compared first, so the loop never indexes past the shorter vector.
        QCOMPARE(kept.size(), read.size());
        for (int i = 0; i < read.size(); ++i) {
            const CallReminder &a = kept[i], &b = read[i];
            QCOMPARE(QStringList({QString::number(a.job_id), a.date, a.call_status, a.processed_at,
                                  a.last_call_at, a.result, a.comment, a.details}),
                     QStringList({QString::number(b.job_id), b.date, b.call_status, b.processed_at,
                                  b.last_call_at, b.result, b.comment, b.details}));
        }
    }
    QString log_text() {
        // Returns an empty string when the log file cannot be opened. The store failure test
        // searches this text for its logged message.
        QFile log(app_paths().LOG_PATH);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private Q_SLOTS:
    void init() {
        // The data folder comes first and the clock before the window, so the window is built over
        // the fresh folder and reads TODAY.
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(9, 30)));
        // Only the clients added below exist, which is why the "Все" filter later counts exactly
        // three reminders.
        window = window_without_demo_clients();
        olga = client("Ольга Смирнова", "+7 900 123-45-67");
        // The ampersand and markup in this name check that cards show data as plain text.
        petr = client("Пётр & <b>Ко</b>", "8 (916) 000");
        olga_job = job(olga, "Стрижка туй", "2025-04-03", "Весенняя стрижка");
        // An empty work type and no details, so the card falls back to the reason text "Причина не
        // указана".
        petr_job = job(petr, "", "2025-04-05");
        // A fixed window size, so card geometry and key-driven row moves do not depend on the
        // screen.
        window->resize(1280, 820);
        window->show();
        // Waiting for exposure lets visualRect, action_rect and viewport grabs work on real
        // geometry.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Selecting the CALLS row of the navigation list brings the calls page forward.
        window->nav->setCurrentRow(MainWindow::CALLS);
    }
    void cleanup() {
        // Teardown runs in reverse order of init.
        window.reset();
        clock.reset();
        root.reset();
    }

    void cards_search_and_status_filter() {
        // The tester checks the model's consistency throughout the test, while searches and
        // filters reset its rows. Failures are reported through QtTest.
        QAbstractItemModelTester tester(model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Petr's reminder is declined and Anna's added before one full refresh. Expected order:
        // Olga (04-03), Anna (05-01), then Petr, because declined reminders go behind the others
        // whatever their date.
        storage().set_call_status(listed(petr_job), DECLINED);
        const long long anna_job = job(client("Анна", "+7 999"), "Кронирование", "2025-05-01");
        window->refresh_all();
        QCOMPARE(shown_job_names(), QStringList({"Стрижка туй — Ольга Смирнова",
                                                 "Кронирование — Анна", " — Пётр & <b>Ко</b>"}));

        CallCard* olga_card = card(olga_job);
        QCOMPARE(olga_card->date->text(), QStringLiteral("03.04.2025"));
        QCOMPARE(olga_card->reason->text(), QStringLiteral("Весенняя стрижка"));
        // The active outcome button carries a check-mark prefix and an object name ending in
        // "Active". Idle buttons have neither.
        QCOMPARE(olga_card->button(CallCard::NotProcessed)->text(),
                 QStringLiteral("✓ Не обработано"));
        QCOMPARE(olga_card->button(CallCard::NotProcessed)->objectName(),
                 QStringLiteral("callNeutralActive"));
        QCOMPARE(olga_card->button(CallCard::Booked)->objectName(),
                 QStringLiteral("callAssignedIdle"));
        // Data texts are shown as they are: no markup, no shortcut.
        CallCard* petr_card = card(petr_job);
        QCOMPARE(petr_card->title->textFormat(), Qt::PlainText);
        QVERIFY(petr_card->title->text().endsWith(QStringLiteral("Пётр & <b>Ко</b>")));
        QCOMPARE(petr_card->reason->text(), QStringLiteral("Причина не указана"));
        QCOMPARE(petr_card->button(CallCard::Declined)->text(),
                 QStringLiteral("✕ Клиент отказался"));
        QCOMPARE(petr_card->button(CallCard::Declined)->objectName(),
                 QStringLiteral("callRefused"));
        QCOMPARE(petr_card->button(CallCard::NotProcessed)->objectName(),
                 QStringLiteral("callNeutral"));

        // Leading spaces and lower case still find "Ольга Смирнова", so the search trims the query
        // and ignores case.
        type_text(page()->call_search, QStringLiteral("  ольга"));
        QCOMPARE(shown_job_names(), QStringList({"Стрижка туй — Ольга Смирнова"}));
        // Matches the formatted phone "+7 900 123-45-67" of Olga only.
        page()->call_search->setText(QStringLiteral("123-45"));
        QCOMPARE(model()->rowCount(), 1);
        // Phones are also found by their digits, as in every search of the program.
        page()->call_search->setText(QStringLiteral("12345"));
        QCOMPARE(model()->rowCount(), 1);
        // Nothing matches the whole query, so the empty label replaces the list and the list
        // itself is hidden.
        page()->call_search->setText(QStringLiteral("ольга 55"));
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(page()->calls_empty->isVisible());
        QVERIFY(!page()->calls_list->isVisible());
        QCOMPARE(page()->calls_empty->text(), QStringLiteral("Пока ничего нет"));

        page()->call_search->clear();
        // Two reminders have no outcome: Olga's and Anna's.
        page()->call_status_filter->setCurrentText(QStringLiteral("Не обработано"));
        QCOMPARE(model()->rowCount(), 2);
        // Only Petr's reminder carries the declined status, and the list becomes visible again.
        page()->call_status_filter->setCurrentText(DECLINED);
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(model()->reminder(0).job_id, petr_job);
        QVERIFY(page()->calls_list->isVisible());
        // The filter stays over a new read.
        window->refresh_all();
        QCOMPARE(model()->rowCount(), 1);
        // "Все" drops the status filter and shows all three reminders.
        page()->call_status_filter->setCurrentText(QStringLiteral("Все"));
        QCOMPARE(model()->rowCount(), 3);
        // Anna's job only needs to exist, as the third reminder.
        Q_UNUSED(anna_job);
    }

    // A card painted again after its outcome changed shows the outcome, never the picture
    // painted before; the same card painted twice is the same picture.
    void painted_card_follows_the_outcome() {
        // The page's delegate and a fresh one must give the same picture before any change, and a
        // second painting must equal the first.
        const auto [before, before_fresh] = painted_and_fresh(olga_job);
        QCOMPARE(before, before_fresh);
        QCOMPARE(painted_and_fresh(olga_job).first, before);
        // A real click through the list sets the status, so the repaint below follows the saved
        // outcome.
        click(olga_job, CallCard::Declined);
        QCOMPARE(listed(olga_job).call_status, DECLINED);
        const auto [after, after_fresh] = painted_and_fresh(olga_job);
        // The picture must change, and must match a delegate that never painted this card before.
        QVERIFY(after != before);
        QCOMPARE(after, after_fresh);
    }

    void outcome_buttons_record_and_take_back() {
        // The script catches the page's prompts. The queued "no" answers the question about
        // creating a job, so no job editor opens.
        prompt::Script script;
        script.press_no();
        click(olga_job, CallCard::Booked);
        QCOMPARE(listed(olga_job).call_status, BOOKED);
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().text, QStringLiteral("Создать работу для этого клиента?"));
        // After booking, the Booked button shows the check-mark prefix as the active one.
        QCOMPARE(card(olga_job)->button(CallCard::Booked)->text(),
                 QStringLiteral("✓ Работа назначена"));

        // The active button again takes the outcome back and asks nothing.
        click(olga_job, CallCard::Booked);
        // Taking the outcome back leaves an empty status string, not a missing reminder.
        QCOMPARE(listed(olga_job).call_status, QString());
        QCOMPARE(script.asked().size(), 1);

        click(olga_job, CallCard::Declined);
        QCOMPARE(listed(olga_job).call_status, DECLINED);
        // The declined reminder moved behind the others, as a new read lists it.
        QCOMPARE(model()->reminder(model()->rowCount() - 1).job_id, olga_job);
        // The model's in-place update must keep the same records and order as a full read.
        check_same_as_a_new_read();
        // "Не обработано" on a declined card clears the status again.
        click(olga_job, CallCard::NotProcessed);
        QCOMPARE(listed(olga_job).call_status, QString());
        check_same_as_a_new_read();

        // "Не обработано" on an unprocessed card saves an empty outcome; the card stays.
        const CallReminder petr_call = listed(petr_job);
        QVERIFY(!storage().call_status(petr_call.kind, petr_call.client_id, petr_call.job_id,
                                       petr_call.date));
        // After the click a row exists with an empty status text, and the card still shows "Не
        // обработано" as active.
        click(petr_job, CallCard::NotProcessed);
        const OptRow saved = storage().call_status(petr_call.kind, petr_call.client_id,
                                                   petr_call.job_id, petr_call.date);
        QVERIFY(saved);
        QCOMPARE(saved->text("status"), QString());
        QCOMPARE(card(petr_job)->button(CallCard::NotProcessed)->text(),
                 QStringLiteral("✓ Не обработано"));
        QCOMPARE(script.asked().size(), 1);
        // Every queued answer was used, and only the one booking question was asked.
        QCOMPARE(script.unanswered(), 0);
    }

    void booking_opens_the_job_editor_with_the_call_data() {
        QFETCH(QString, next_contact);
        QFETCH(QString, expected_date);
        // A direct SQL update goes round the window's change notices, so refresh_all is needed
        // before the page sees the new date.
        sql_exec(storage().conn, "UPDATE jobs SET next_contact = ? WHERE id = ?",
                 {next_contact, olga_job});
        window->refresh_all();
        prompt::Script script;
        script.press_yes();
        QStringList preset;
        // The catcher runs while the job editor is shown. It records the preset client id, ISO
        // date, work type and legacy details for comparison after the click.
        DialogCatcher catcher([&](QDialog* d) {
            auto* editor = qobject_cast<JobDialog*>(d);
            QVERIFY(editor);
            preset << editor->client_combo->currentData().toString() << editor->job_date_edit->iso()
                   << editor->work_type_combo->currentText() << editor->_legacy_details;
        });
        click(olga_job, CallCard::Booked);
        // Answering "yes" opens the job editor and no other dialog.
        QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        QCOMPARE(preset, QStringList({QString::number(olga), expected_date, "Стрижка туй",
                                      "Весенняя стрижка"}));
    }
    void booking_opens_the_job_editor_with_the_call_data_data() {
        QTest::addColumn<QString>("next_contact");
        QTest::addColumn<QString>("expected_date");
        // A valid next contact date passes through unchanged. Text that is not a date falls back
        // to today from the pinned clock.
        QTest::newRow("the call's date") << "2025-04-03"
                                         << "2025-04-03";
        QTest::newRow("no valid date: today") << "весной"
                                              << "2025-03-10";
    }

    void copy_puts_the_filled_message_on_the_clipboard_data() {
        QTest::addColumn<QString>("template_text");
        QTest::addColumn<QString>("message");
        // From this row, {Имя} becomes the first word of "Ольга Смирнова", {Дата} the call date as
        // dd.MM.yyyy, and {ВидРаботы} the job's work type.
        QTest::newRow("placeholders") << "{Имя}, {Дата}: {ВидРаботы}"
                                      << "Ольга, 03.04.2025: Стрижка туй";
        // An empty template still replaces the clipboard with an empty text and still reports the
        // copy.
        QTest::newRow("empty template") << ""
                                        << "";
    }
    void copy_puts_the_filled_message_on_the_clipboard() {
        QFETCH(QString, template_text);
        QFETCH(QString, message);
        storage().set_setting("call_message_template", template_text);
        // Setting other text first means a copy that did nothing fails the comparison below.
        QGuiApplication::clipboard()->setText(QStringLiteral("прежний текст"));
        prompt::Script script;
        click(olga_job, CallCard::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
        // Exactly one information prompt, titled with the program's name.
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().text, QStringLiteral("Сообщение скопировано."));
        QCOMPARE(script.last().title, QStringLiteral("Кронлист"));
    }

    void removal_asks_and_keeps_client_and_job() {
        // The job row is kept so its fields can be compared after the reminder is removed.
        const OptRow job_before = storage().job(olga_job);
        prompt::Script script;
        // Cancelling the first question leaves the reminder shown.
        script.press(QStringLiteral("Отмена"));
        click(olga_job, CallCard::Remove);
        QCOMPARE(script.last().text, QStringLiteral("Удалить эту запись из сезонного обзвона?"));
        QCOMPARE(script.last().informative,
                 QStringLiteral("Клиент и его работы останутся в базе."));
        QCOMPARE(script.last().buttons, QStringList({"Удалить из обзвона", "Отмена"}));
        QVERIFY(row_of(olga_job) >= 0);

        // Confirming removes the reminder from the model and from a fresh read. The client
        // remains, and the job keeps its next_contact and work type, so removal does not clear the
        // job's date.
        script.press(QStringLiteral("Удалить из обзвона"));
        click(olga_job, CallCard::Remove);
        QCOMPARE(row_of(olga_job), -1);
        QCOMPARE(listed(olga_job).job_id, 0LL);
        check_same_as_a_new_read();
        QVERIFY(storage().client(olga));
        QCOMPARE(storage().job(olga_job)->text("next_contact"), job_before->text("next_contact"));
        QCOMPARE(storage().job(olga_job)->text("work_type"), job_before->text("work_type"));
    }

    void open_client_and_back_to_calls() {
        // A second client gives the table more than one row, so the single-selection check below
        // means something.
        storage().add_client({{"name", "Алексей"}});
        window->refresh_all();
        click(olga_job, CallCard::OpenClient);
        // The window switches to the clients page with Olga selected and her card filled.
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(olga));
        ClientsPage* clients = window->clients_page;
        QCOMPARE(clients->card()->findChild<QLineEdit*>("client_name")->text(),
                 QStringLiteral("Ольга Смирнова"));
        // Exactly one selected row, and it carries Olga's id in the client id role.
        const QModelIndexList picked = clients->client_table->selectionModel()->selectedRows();
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked[0].data(ClientListModel::CLIENT_ID_ROLE).toLongLong(), olga);
        // The way back to calls shows only after arriving from the calls page, and hides once
        // used.
        QVERIFY(clients->back_to_calls->isVisible());

        QTest::mouseClick(clients->back_to_calls, Qt::LeftButton);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CALLS));
        QVERIFY(!clients->back_to_calls->isVisible());

        // The client is gone meanwhile: a warning, and the page stays.
        storage().delete_client(petr);
        prompt::Script script;
        click(petr_job, CallCard::OpenClient);
        QCOMPARE(script.last().text, QStringLiteral("Клиент этой записи больше не найден в базе."));
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CALLS));
    }

    void store_failure_is_shown_and_changes_nothing_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logged");
        // A failed outcome asks nothing first, while removal first needs its confirmation. Each
        // case writes its own English line to the log.
        QTest::newRow("outcome") << int(CallCard::Booked) << ""
                                 << "Call status save failed";
        QTest::newRow("removal") << int(CallCard::Remove) << "Удалить из обзвона"
                                 << "Call reminder hide failed";
    }
    void store_failure_is_shown_and_changes_nothing() {
        QFETCH(int, action);
        QFETCH(QString, answer);
        QFETCH(QString, logged);
        // Two triggers make every insert and update on call_statuses abort with this message,
        // which the error prompt must repeat.
        for (const char* when : {"INSERT", "UPDATE"})
            sql_exec_plain(storage().conn,
                           QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON call_statuses "
                                          "BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END")
                               .arg(when));
        prompt::Script script;
        // Only the removal row queues an answer, for the confirmation that comes before the
        // failing write.
        if (!answer.isEmpty()) script.press(answer);
        click(olga_job, CallCard::Action(action));
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QVERIFY2(script.last().text.contains(QStringLiteral("запись запрещена")),
                 qPrintable(script.last().text));
        // No question about a new job, no success message after the failure.
        QCOMPARE(script.asked().size(), answer.isEmpty() ? 1 : 2);
        QVERIFY(log_text().contains(logged));
        const CallReminder after = listed(olga_job);
        QCOMPARE(after.job_id, olga_job);
        QCOMPARE(after.call_status, QString());
        // The failed write left no row behind.
        QCOMPARE(sql_scalar(storage().conn, "SELECT COUNT(*) FROM call_statuses").toInt(), 0);
    }

    void page_follows_changes_made_elsewhere() {
        // The window's doors tell the shown page what changed; it reads only that again.
        const long long anna = client("Анна", "+7 999");
        // A new client with no jobs changes no reminder. The page's stale flag stays false.
        window->data_changed({DataChange::CLIENT, anna});
        QVERIFY(!page()->stale);
        // A next contact of 2025-03-01 is earlier than every other reminder, so this job's
        // reminder becomes row 0.
        const long long later = job(olga, "Кронирование", "2025-03-01");
        window->data_changed({DataChange::JOB, later});
        QCOMPARE(model()->reminder(0).job_id, later);
        check_same_as_a_new_read();

        // Moving the job to Anna with a June date must move its reminder to her and to its new
        // place in the order.
        storage().update_job(later, {{"client_id", anna},
                                     {"job_date", "2024-09-01"},
                                     {"status", "Выполнено"},
                                     {"work_type", "Кронирование"},
                                     {"next_contact", "2025-06-01"}});
        window->data_changed({DataChange::JOB, later});
        check_same_as_a_new_read();
        // A client's new name must reach the client_name of that client's reminders.
        storage().update_client(olga, {{"name", "Ольга Петровна"}, {"phone", "+7 900"}});
        window->data_changed({DataChange::CLIENT, olga});
        QCOMPARE(model()->reminder(row_of(olga_job)).client_name, QStringLiteral("Ольга Петровна"));
        check_same_as_a_new_read();
        storage().delete_job(olga_job);
        window->data_changed({DataChange::JOB, olga_job});
        QCOMPARE(row_of(olga_job), -1);
        check_same_as_a_new_read();
        // Deleting Anna takes her job's reminder with it, though only the client change is
        // announced.
        storage().delete_client(anna);
        window->data_changed({DataChange::CLIENT, anna});
        QCOMPARE(row_of(later), -1);
        check_same_as_a_new_read();
        QVERIFY(!page()->stale);

        // Anything else: read again in full.
        sql_exec(storage().conn, "UPDATE jobs SET next_contact = '2025-07-07' WHERE id = ?",
                 {petr_job});
        window->refresh_all();
        check_same_as_a_new_read();
    }

    // The list worked from the keyboard: Tab reaches the cards, the arrows pick one, which then
    // shows a frame, and the keys named in the buttons' tool tips act on it.
    void card_actions_on_keys() {
        QGuiApplication::clipboard()->setText(QStringLiteral("прежний текст"));
        QListView* list = page()->calls_list;
        // The window is activated so the list can get keyboard focus. QTRY_VERIFY waits for the
        // focus event to arrive.
        window->activateWindow();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // The arrows to the card of that job, as the user moves.
        const auto go_to = [&](long long job_id) {
            const int row = row_of(job_id);
            // At most ten presses, one row each, toward the target. The comparison after the loop
            // fails if the row was not reached.
            for (int i = 0; i < 10 && list->currentIndex().row() != row; ++i)
                QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(list->currentIndex().row(), row);
        };
        go_to(olga_job);

        // The focused card's frame: the focus colour on its left edge, gone without the focus.
        const QRect item = list->visualRect(list->currentIndex());
        // One pixel inside the left edge at mid height, where the focused card's frame colour is
        // sampled.
        const QPoint edge(item.left() + 1, item.center().y());
        // This colour is sampled while the list has focus, then compared after focus leaves.
        const QColor framed = list->viewport()->grab().toImage().pixelColor(edge);

        prompt::Script script;
        script.press_no();
        // Key 2 books, 3 declines and 1 clears the outcome, as the statuses after each key show.
        QTest::keyClick(list, Qt::Key_2);
        QCOMPARE(listed(olga_job).call_status, BOOKED);
        QCOMPARE(script.last().text, QStringLiteral("Создать работу для этого клиента?"));
        // The current row is found again after each outcome, because a declined reminder moves to
        // the end of the list.
        go_to(olga_job);
        QTest::keyClick(list, Qt::Key_3);
        QCOMPARE(listed(olga_job).call_status, DECLINED);
        go_to(olga_job);
        QTest::keyClick(list, Qt::Key_1);
        QCOMPARE(listed(olga_job).call_status, QString());

        go_to(olga_job);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        // The clipboard holds the same text the page builds for this reminder through
        // call_message.
        QCOMPARE(QGuiApplication::clipboard()->text(), page()->call_message(listed(olga_job)));
        QCOMPARE(script.last().text, QStringLiteral("Сообщение скопировано."));

        // The confirmation answer is queued before Delete, so the removal goes through. Petr's
        // reminder must remain.
        script.press(QStringLiteral("Удалить из обзвона"));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(script.last().text, QStringLiteral("Удалить эту запись из сезонного обзвона?"));
        QCOMPARE(row_of(olga_job), -1);
        QVERIFY(row_of(petr_job) >= 0);
        QCOMPARE(script.unanswered(), 0);

        // Each button names its key.
        CallCard* shown = card(petr_job);
        QVERIFY(shown);
        // Copy's tool tip is built by shortcut_tip with the standard copy key.
        QCOMPARE(shown->button(CallCard::Copy)->toolTip(),
                 shortcut_tip(QStringLiteral("Скопировать сообщение"), QKeySequence::Copy));
        // Each other button's tool tip ends with its key, in native text and in parentheses.
        for (CallCard::Action action :
             {CallCard::NotProcessed, CallCard::Booked, CallCard::Declined, CallCard::Remove})
            QVERIFY2(
                shown->button(action)->toolTip().endsWith(
                    "(" + CallCard::action_keys(action).toString(QKeySequence::NativeText) + ")"),
                qPrintable(shown->button(action)->toolTip()));

        list->clearFocus();
        QTRY_VERIFY(!list->hasFocus());
        // The sampled pixel must lose the focus colour once the list has no focus.
        QVERIFY(list->viewport()->grab().toImage().pixelColor(edge) != framed);
    }

    // The card's six buttons stand in one row on one baseline and inside the card, on every
    // screen from 1280 px up (the window then is 1200 px wide), with the longer marked texts too.
    void card_buttons_in_one_row_data() {
        QTest::addColumn<int>("width");
        // Each width runs the test once, named by the width in pixels.
        for (int width : {1200, 1366, 1920})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void card_buttons_in_one_row() {
        QFETCH(int, width);
        // Petr's card is declined, so one card shows the longer active texts of the declined
        // state.
        storage().set_call_status(listed(petr_job), DECLINED);
        window->refresh_all();
        window->resize(width, 720);
        // QTRY waits until the resize has taken effect before measuring.
        QTRY_COMPARE(window->width(), width);
        QListView* list = page()->calls_list;
        for (long long job : {olga_job, petr_job}) {
            const int row = row_of(job);
            const QRect item = list->visualRect(model()->index(row, 0));
            // The card area assumed here: 14 px in from each side of the item, and SPACING less at
            // the bottom.
            const QRect card = item.adjusted(14, 0, -14, -CallCardDelegate::SPACING);
            const auto rect_of = [&](CallCard::Action action) {
                return page()->calls_delegate->action_rect(model()->reminder(row), item, action);
            };
            // The first button sets the top and height that every other button must share.
            const QRect first = rect_of(CallCard::OpenClient);
            // In the order listed, each button must start no further left than the previous one's
            // right edge, and end inside the card.
            int right = card.left();
            for (CallCard::Action action :
                 {CallCard::OpenClient, CallCard::Copy, CallCard::NotProcessed, CallCard::Booked,
                  CallCard::Declined, CallCard::Remove}) {
                const QRect button = rect_of(action);
                // The failure message gives the action, the button's geometry and the card's right
                // edge.
                const QString at = QStringLiteral("button %1 at %2,%3 %4x%5 in %6")
                                       .arg(int(action))
                                       .arg(button.x())
                                       .arg(button.y())
                                       .arg(button.width())
                                       .arg(button.height())
                                       .arg(card.right());
                QVERIFY2(button.top() == first.top() && button.height() == first.height(),
                         qPrintable(at));
                QVERIFY2(button.left() >= right && button.right() <= card.right(), qPrintable(at));
                // Its whole text: never squeezed below what it asks for.
                const QPushButton* widget =
                    page()
                        ->calls_delegate
                        ->card_for(model()->reminder(row),
                                   item.size() - QSize(0, CallCardDelegate::SPACING))
                        ->button(action);
                QVERIFY2(button.width() >= widget->sizeHint().width(), qPrintable(at));
                right = button.right();
            }
        }
    }
};

QTEST_MAIN(TestCallsPage)
#include "test_calls_page.moc"
