// Papers for the client in the window: from a job card to an issued, saved paper, several jobs
// from the client card, the register with open and void, the question of a deleted client's
// papers, and the ИНН setting.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "documents/papers/paper_issue.h"
#include "editors/date_edit.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/dialogs/paper_dialog.h"
#include "ui/dialogs/paper_jobs_dialog.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/paper_register.h"
#include "ui/pages/settings_page.h"

namespace {

// The widget must be visible and enabled first, so a click on a hidden or disabled widget fails
// with its object name. It then clicks the centre.
void click(QWidget* widget) {
    QVERIFY(widget);
    QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The buttons of a layout-held widget tree with this text, in order.
QList<QPushButton*> buttons_named(QWidget* root, const QString& text) {
    // Hidden buttons are skipped, and the order is that of findChildren.
    QList<QPushButton*> out;
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) out << b;
    return out;
}

// Collects the text of every label under the register, in findChildren order.
QStringList register_texts(PaperRegister* reg) {
    QStringList out;
    for (QLabel* label : reg->findChildren<QLabel*>()) out << label->text();
    return out;
}

}  // namespace

// Each test gets a fresh data folder, a clock pinned to 17.12.2026 and a window showing one
// client's card. The client has two fully paid jobs.
class TestClientPapers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    // Ids made in init. They stay 0 until then.
    long long client = 0;
    long long older_job = 0;
    long long newer_job = 0;

    Storage& storage() { return window->storage(); }
    ClientsPage* page() { return window->clients_page; }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        // Issued papers carry this date, as "от 17.12.2026" in the expected texts shows.
        clock = std::make_unique<PinnedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        window = window_without_demo_clients();
        Storage& s = storage();
        client = s.add_client({{"name", "Иванова Мария"}, {"town", "Зеленоград"}});
        // The older job: 12 000 priced and paid.
        older_job = s.add_job({{"client_id", client},
                               {"job_date", "2026-11-01"},
                               {"work_type", "Кронирование"},
                               {"price", 12000},
                               {"paid", 12000}});
        // The newer job: 3 000 priced and paid. With both fully paid, an invoice for the two has
        // nothing due.
        newer_job = s.add_job({{"client_id", client},
                               {"job_date", "2026-12-05"},
                               {"work_type", "Вывоз порубочных остатков"},
                               {"price", 3000},
                               {"paid", 3000}});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->show_page(MainWindow::CLIENTS);
        // The client card is shown before each test, so its job cards and paper buttons can be
        // found.
        page()->show_client(client, false);
        // Widgets put into a shown card appear once the events are processed.
        QApplication::processEvents();
    }
    void cleanup() {
        // The window goes first, then the clock, then the data folder.
        window.reset();
        clock.reset();
        root.reset();
    }

    // The user's road: a job card's button, the kind, an edit of the customer, "Выдать", then a
    // PDF in the export folder under the suggested name; the register then lists it.
    void from_a_job_card_to_a_saved_pdf() {
        QList<QPushButton*> card_buttons =
            buttons_named(page()->card()->widget(), "Документ для клиента");
        // The history's own button first, then one per job card (newest first).
        QCOMPARE(card_buttons.size(), 3);
        // The script answers the question about the kind of paper with the act.
        prompt::Script script;
        script.press("Акт выполненных работ");
        // The settings still hold the default name only: no hint is due.
        QString saved;
        {
            // The catcher does all its work while the paper dialog is shown. Its checks run inside
            // that callback.
            DialogCatcher catcher([&](QDialog* d) {
                auto* dialog = qobject_cast<PaperDialog*>(d);
                QVERIFY(dialog);
                // A job card's paper has one line, named after that job's work type.
                QCOMPARE(dialog->lines_table->rowCount(), 1);
                QCOMPARE(dialog->lines_table->item(0, PaperDialog::NAME)->text(),
                         QStringLiteral("Вывоз порубочных остатков"));
                QCOMPARE(dialog->number_label->text(),
                         QStringLiteral("№ 1 (присваивается при выдаче)"));
                // The cursor goes to the end before Return, so the tax number is added on a new
                // line after the prefilled name and town. The stored customer text below confirms
                // this.
                dialog->customer_edit->setFocus();
                dialog->customer_edit->moveCursor(QTextCursor::End);
                QTest::keyClick(dialog->customer_edit, Qt::Key_Return);
                type_text(dialog->customer_edit, "ИНН 7701234567");
                // Issuing gives number 1 and makes the customer text read-only.
                click(dialog->issue_button);
                QVERIFY(dialog->issued);
                QCOMPARE(dialog->number_label->text(), QStringLiteral("№ 1"));
                QVERIFY(dialog->customer_edit->isReadOnly());
                saved = app_paths().EXPORT_DIR + "/Акт № 1 от 17.12.2026 — Иванова Мария.pdf";
                // Queues the path that the save-file question will return.
                script.choose_file(saved);
                click(dialog->pdf_button);
                // The save question is second to last, after which only the saved message follows.
                // It offers the suggested full path.
                const prompt::Asked& asked = script.asked()[script.asked().size() - 2];
                QCOMPARE(asked.kind, prompt::Kind::SaveFile);
                QCOMPARE(asked.directory, saved);
                QCOMPARE(script.last().text, "Документ сохранён:\n" + saved);
            });
            // Index 1 is the first job card, which is the newer job's, as the dialog's single line
            // shows.
            click(card_buttons[1]);
            QCOMPARE(catcher.shown, QStringList{"PaperDialog"});
        }
        // The saved file must exist and begin with the PDF header.
        QFile pdf(saved);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
        // One issued paper, tied to the newer job only.
        const std::vector<IssuedPaper> papers = client_papers(storage(), client);
        QCOMPARE(papers.size(), size_t(1));
        QCOMPARE(papers[0].job_ids, QList<long long>{newer_job});
        QCOMPARE(issued_paper_content(papers[0]).customer,
                 QStringLiteral("Иванова Мария\nЗеленоград\nИНН 7701234567"));
        // The register shows kind, number, date and sum for the one paper.
        QCOMPARE(
            register_texts(page()->card()->findChild<PaperRegister*>()),
            QStringList{
                "Акт выполненных работ № 1 от 17.12.2026 — 3 000,00 ₽"});
    }

    // A paper's date typed wrong issues nothing: no number is given under the date held before.
    void a_wrong_typed_date_issues_nothing() {
        // The script answers the kind question with the act.
        prompt::Script script;
        script.press("Акт выполненных работ");
        {
            DialogCatcher catcher([&](QDialog* d) {
                auto* dialog = qobject_cast<PaperDialog*>(d);
                QVERIFY(dialog);
                // The paper's date field, found by its object name.
                auto* date = dialog->findChild<DateEdit*>("paper_date");
                QVERIFY(date);
                date->setFocus();
                // Ctrl+A selects the whole date, so the typed text replaces it. November has no
                // 31st day.
                QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(date, "31.11.2026");
                click(dialog->issue_button);
                // Nothing is issued, a warning names the bad date, and focus returns to the date
                // field.
                QVERIFY(!dialog->issued);
                QCOMPARE(script.last().icon, prompt::Icon::Warning);
                QVERIFY2(script.last().text.startsWith("Такой даты нет: 31.11.2026"),
                         qPrintable(script.last().text));
                QCOMPARE(dialog->focusWidget(), date);
            });
            // Index 1 is the first job card's button.
            click(buttons_named(page()->card()->widget(), "Документ для клиента")[1]);
            QCOMPARE(catcher.shown, QStringList{"PaperDialog"});
        }
        // No paper was stored.
        QVERIFY(client_papers(storage(), client).empty());
    }

    // Several jobs from the client card; an invoice with nothing to pay asks first.
    void an_invoice_for_checked_jobs_asks_when_nothing_is_due() {
        // Runs once declining and once accepting the question about an invoice with nothing due.
        for (const bool issue : {false, true}) {
            prompt::Script script;
            script.press("Счёт на оплату");
            // The second answer is for the question about nothing being due.
            script.press(issue ? prompt::YES : prompt::NO);
            DialogCatcher catcher([&](QDialog* d) {
                if (auto* jobs = qobject_cast<PaperJobsDialog*>(d)) {
                    // Both jobs are listed, newest first.
                    QCOMPARE(jobs->jobs_list->count(), 2);
                    QVERIFY(jobs->jobs_list->item(0)->text().startsWith("05.12.2026"));
                    for (int row : {0, 1}) {
                        jobs->jobs_list->setCurrentRow(row);
                        // Space toggles the current row's check, so both jobs end up checked.
                        QTest::keyClick(jobs->jobs_list, Qt::Key_Space);
                    }
                    click(jobs->next_button);
                    return;
                }
                auto* dialog = qobject_cast<PaperDialog*>(d);
                QVERIFY(dialog);
                QCOMPARE(dialog->lines_table->rowCount(), 2);
                // 15 000,00 is 12 000 plus 3 000 already paid, which leaves nothing due and brings
                // the question.
                QCOMPARE(dialog->received_edit->text(), QStringLiteral("15 000,00"));
                click(dialog->issue_button);
                QCOMPARE(bool(dialog->issued), issue);
            });
            click(page()->card()->findChild<QPushButton*>("clientPaperButton"));
            // The job picker and then the paper dialog, in that order.
            QCOMPARE(catcher.shown, (QStringList{"PaperJobsDialog", "PaperDialog"}));
            QCOMPARE(script.asked().last().text,
                     QStringLiteral("По счёту нечего оплачивать: «К оплате» 0,00 ₽. Всё "
                                    "равно "
                                    "выдать счёт?"));
            // A paper is stored only when the question was answered yes.
            QCOMPARE(client_papers(storage(), client).size(), size_t(issue ? 1 : 0));
        }
    }

    // Open shows the paper as issued though the job changed since; void asks, marks it, and its
    // number is not given again.
    void register_opens_as_issued_and_voids() {
        // The estimate is issued straight through issue_paper. The job is then changed, so opening
        // it must show the stored lines, not the job as it now is.
        Rows jobs{*storage().job(older_job)};
        Paper paper =
            prefilled_paper(PaperKind::Estimate, jobs, performer_details(storage()), "2026-12-17");
        issue_paper(storage(), paper, client, {older_job});
        storage().update_job(older_job, {{"client_id", client},
                                         {"job_date", "2026-11-01"},
                                         {"work_type", "Удаление дерева"},
                                         {"price", 50000}});
        // The card is shown again so its register lists the new paper.
        page()->show_client(client, false);
        QApplication::processEvents();
        {
            DialogCatcher catcher([&](QDialog* d) {
                auto* dialog = qobject_cast<PaperDialog*>(d);
                QCOMPARE(dialog->lines_table->item(0, PaperDialog::NAME)->text(),
                         QStringLiteral("Кронирование"));
                QCOMPARE(dialog->lines_table->item(0, PaperDialog::SUM)->text(),
                         QStringLiteral("12 000,00"));
                // An issued paper offers no issuing, but printing stays enabled.
                QVERIFY(dialog->issue_button->isHidden());
                QVERIFY(dialog->print_button->isEnabled());
            });
            click(buttons_named(page()->card()->findChild<PaperRegister*>(), "Открыть").value(0));
            QCOMPARE(catcher.shown, QStringList{"PaperDialog"});
        }
        prompt::Script script;
        // Cancelling leaves the paper in force.
        script.press("Отмена");
        click(buttons_named(page()->card()->findChild<PaperRegister*>(), "Аннулировать").value(0));
        QVERIFY(!client_papers(storage(), client)[0].voided);
        // Confirming marks it void. The register then drops its void button and tags it as voided.
        script.press("Аннулировать");
        click(buttons_named(page()->card()->findChild<PaperRegister*>(), "Аннулировать").value(0));
        QVERIFY(client_papers(storage(), client)[0].voided);
        QApplication::processEvents();
        QCOMPARE(
            register_texts(page()->card()->findChild<PaperRegister*>()),
            QStringList{
                "Смета № 1 от 17.12.2026 — 12 000,00 ₽ — аннулирован"});
        QVERIFY(
            buttons_named(page()->card()->findChild<PaperRegister*>(), "Аннулировать").isEmpty());
        // The voided number 1 is not given again, so the next 2026 estimate is 2.
        QCOMPARE(next_paper_number(storage(), "estimate", 2026), 2);
    }

    void deleting_a_client_asks_about_its_papers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kept");
        // Keeping the papers leaves one. Deleting them with the client leaves none.
        QTest::newRow("keep") << "Удалить, документы оставить" << 1;
        QTest::newRow("with papers") << "Удалить вместе с документами" << 0;
    }
    void deleting_a_client_asks_about_its_papers() {
        QFETCH(QString, answer);
        QFETCH(int, kept);
        // An act for the older job, issued directly before the client is deleted.
        Rows jobs{*storage().job(older_job)};
        Paper paper =
            prefilled_paper(PaperKind::Act, jobs, performer_details(storage()), "2026-12-17");
        issue_paper(storage(), paper, client, {older_job});
        // The client is archived and the window refreshed before the card's delete button is used.
        storage().archive_client(client);
        window->refresh_all();
        page()->show_client(client, false);
        prompt::Script script;
        script.press(answer);
        click(page()->card()->delete_button());
        // The question's informative text counts the client's issued papers.
        QVERIFY(script.last().informative.contains("Выданных клиенту документов: 1"));
        QVERIFY(!storage().client(client));
        // Read with no client id, since the client no longer exists.
        const std::vector<IssuedPaper> left = client_papers(storage());
        QCOMPARE(int(left.size()), kept);
        // A kept paper still carries the customer text it was issued with.
        if (kept) QCOMPARE(issued_paper_content(left[0]).customer, paper.customer);
    }

    void the_job_editor_offers_the_paper() {
        prompt::Script script;
        script.press("Смета");
        DialogCatcher catcher([&](QDialog* d) {
            // In the job editor, the paper button opens the paper dialog, which this same callback
            // handles next.
            if (auto* editor = qobject_cast<JobDialog*>(d)) {
                click(editor->paper_button);
                return;
            }
            auto* dialog = qobject_cast<PaperDialog*>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->lines_table->item(0, PaperDialog::NAME)->text(),
                     QStringLiteral("Кронирование"));
            click(dialog->issue_button);
        });
        // Opens the editor for an existing job directly from the window.
        window->open_job_dialog(older_job);
        QCOMPARE(catcher.shown, (QStringList{"JobDialog", "PaperDialog"}));
        QCOMPARE(client_papers(storage(), client).size(), size_t(1));
        // The stored kind of an estimate is "estimate".
        QCOMPARE(client_papers(storage(), client)[0].kind, QStringLiteral("estimate"));
    }

    void inn_must_have_ten_or_twelve_digits() {
        window->show_page(MainWindow::SETTINGS);
        SettingsPage* settings = window->settings_page;
        QLineEdit* inn = settings->findChild<QLineEdit*>("arborist_inn");
        QVERIFY(inn);
        prompt::Script script;
        // Five digits, eleven digits, and ten characters with a letter O among them are all
        // refused.
        for (const QString& bad : QStringList{"12345", "77012345678", "77O1234567"}) {
            inn->clear();
            QTest::mouseClick(inn, Qt::LeftButton);
            type_text(inn, bad);
            click(settings->save_button);
            QVERIFY(script.last().text.startsWith("ИНН должен состоять из 10 цифр"));
            // Nothing is saved after a refusal.
            QCOMPARE(storage().setting("arborist_inn"), QString());
        }
        inn->clear();
        // Twelve digits are accepted.
        type_text(inn, "500100732259");
        auto* requisites = settings->findChild<QPlainTextEdit*>("arborist_requisites");
        requisites->setFocus();
        type_text(requisites, "Сбербанк");
        // Return in the requisites field starts a new line, which is stored as "\n".
        QTest::keyClick(requisites, Qt::Key_Return);
        type_text(requisites, "р/с 408");
        click(settings->save_button);
        QCOMPARE(script.last().text, QStringLiteral("Личные данные сохранены."));
        QCOMPARE(storage().setting("arborist_inn"), QStringLiteral("500100732259"));
        QCOMPARE(storage().setting("arborist_requisites"), QStringLiteral("Сбербанк\nр/с 408"));
    }
};

QTEST_MAIN(TestClientPapers)
#include "test_client_papers.moc"
