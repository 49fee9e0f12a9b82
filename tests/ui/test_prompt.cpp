/*
 * Tests the prompt helpers for message boxes, file choices and text input. Most tests queue
 * answers on a prompt::Script before the calls, then read its record of each question: kind,
 * title, icon, buttons, default button and whether it was answered. Queued answers are taken in
 * order by the calls that need one; an information notice takes none. One test shows a real
 * QMessageBox and drives it from a polling timer instead.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "ui/kit/prompt.h"

class TestPrompt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void message_boxes_follow_the_script() {
        prompt::Script script;
        script.press(QStringLiteral("Не сохранять"));
        script.press_escape();
        script.press_no();
        script.press(QStringLiteral("Удалить навсегда"));
        // Taken by confirm D, whose button is "Удалить навсегда", so this answer matches none of
        // its buttons and confirm_destructive returns false.
        script.press(QStringLiteral("Удалить"));  // not a button of the box it meets

        const QList<prompt::Button> three = {
            {QStringLiteral("Сохранить"), prompt::Role::Accept},
            {QStringLiteral("Не сохранять"), prompt::Role::Destructive},
            {QStringLiteral("Отмена"), prompt::Role::Reject}};
        // choose returns the text of the pressed button; the last argument names the default
        // button.
        QCOMPARE(prompt::choose(nullptr, prompt::Icon::Warning, APP_NAME, "A", three, "Сохранить"),
                 QStringLiteral("Не сохранять"));
        // A notice in between neither needs nor takes a queued answer.
        prompt::information(nullptr, QStringLiteral("Готово."));
        // Escape picks the reject button.
        QCOMPARE(prompt::choose(nullptr, prompt::Icon::Warning, APP_NAME, "B", three),
                 QStringLiteral("Отмена"));
        QVERIFY(!prompt::question(nullptr, QStringLiteral("Создать?")));
        QVERIFY(prompt::confirm_destructive(nullptr, "C", QStringLiteral("Удалить навсегда")));
        QVERIFY(!prompt::confirm_destructive(nullptr, "D", QStringLiteral("Удалить навсегда")));
        // Nothing left in the queue: a question is answered as if refused.
        QVERIFY(!prompt::question(nullptr, QStringLiteral("Ещё?")));

        const QList<prompt::Asked>& asked = script.asked();
        // Seven questions: choose A, the notice, choose B, the question, confirms C and D, and the
        // final question.
        QCOMPARE(asked.size(), 7);
        QCOMPARE(asked[0].title, APP_NAME);
        QCOMPARE(asked[0].icon, prompt::Icon::Warning);
        QCOMPARE(asked[0].buttons, QStringList({"Сохранить", "Не сохранять", "Отмена"}));
        QCOMPARE(asked[0].default_button, QStringLiteral("Сохранить"));
        QCOMPARE(asked[1].text, QStringLiteral("Готово."));
        QCOMPARE(asked[1].icon, prompt::Icon::Information);
        QCOMPARE(asked[3].icon, prompt::Icon::Question);
        QCOMPARE(asked[3].buttons, QStringList({prompt::YES, prompt::NO}));
        // The destructive box defaults to the harmless button.
        QCOMPARE(asked[4].default_button, QStringLiteral("Отмена"));
        QCOMPARE(asked[4].icon, prompt::Icon::Warning);
        // Box D met an answer naming none of its buttons and the final question met an empty
        // queue; unanswered counts these two.
        QVERIFY(!asked[5].answered);
        QVERIFY(!asked[6].answered);
        QCOMPARE(script.unanswered(), 2);
    }

    // A real box: the technical text waits behind "Подробнее", out of the main text.
    void critical_details_behind_a_button() {
        QString main_text, before, after, details_text;
        bool hidden_before = false, hidden_after = true;
        // prompt::critical blocks in the box's own event loop, so a timer every 10 ms looks for
        // the modal box and works it from inside.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            main_text = box->text();
            QAbstractButton* details = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::ActionRole) details = b;
            // Without an ActionRole button the box is rejected so the test does not hang; the
            // checks below then fail.
            if (!details) return box->reject();
            auto* edit = box->findChild<QTextEdit*>();
            before = details->text();
            // Starts false, so a box without a text edit fails the check.
            hidden_before = edit && !edit->isVisible();
            details->click();
            // Lets the box show the text edit before its visibility is read.
            QCoreApplication::processEvents();
            after = details->text();
            hidden_after = !edit || !edit->isVisible();
            if (edit) details_text = edit->toPlainText();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(10);
        // Arguments are parent, main text, title and details text.
        prompt::critical(nullptr, QStringLiteral("Не удалось открыть базу данных."), APP_NAME,
                         QStringLiteral("file is not a database"));
        QCOMPARE(main_text, QStringLiteral("Не удалось открыть базу данных."));
        QCOMPARE(before, QStringLiteral("Подробнее"));
        QVERIFY(hidden_before);
        QCOMPARE(after, QStringLiteral("Скрыть подробности"));
        QVERIFY(!hidden_after);
        QCOMPARE(details_text, QStringLiteral("file is not a database"));
    }

    // A name chosen without the kind's suffix gets it; a file that the dialog never asked about
    // is replaced only after a Yes.
    void save_file_adds_the_suffix() {
        QTemporaryDir dir;
        const QString bare = dir.filePath("Работы 14.12.2026");
        const QString full = bare + ".pdf";
        prompt::Script script;
        script.choose_file(bare);
        // The file does not exist yet, so the file dialog is the only question and the suffixed
        // path comes back.
        QCOMPARE(prompt::save_file(nullptr, "PDF", "report.pdf", "PDF (*.pdf)", "pdf"), full);
        QCOMPARE(script.asked().size(), 1);

        // An empty file at the suffixed path makes the next bare choice collide.
        QFile existing(full);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        script.choose_file(bare);
        script.press_no();
        // No refuses the replacement and save_file returns an empty string.
        QCOMPARE(prompt::save_file(nullptr, "PDF", "report.pdf", "PDF (*.pdf)", "pdf"), QString());
        QCOMPARE(script.last().text, "Файл с таким именем уже существует. Заменить его?");
        script.choose_file(bare);
        script.press_yes();
        QCOMPARE(prompt::save_file(nullptr, "PDF", "report.pdf", "PDF (*.pdf)", "pdf"), full);
        // Chosen with its suffix: the file dialog asked already.
        script.choose_file(full);
        // The existing file is returned without a second question, since the file dialog itself
        // saw this exact name.
        QCOMPARE(prompt::save_file(nullptr, "PDF", "report.pdf", "PDF (*.pdf)", "pdf"), full);
        QCOMPARE(script.unanswered(), 0);
        // Six questions: one dialog, two pairs of dialog and replace question, and one dialog.
        QCOMPARE(script.asked().size(), 6);
    }

    void file_and_text_dialogs_follow_the_script() {
        prompt::Script script;
        script.choose_files({"/tmp/a.jpg", "/tmp/b.png"});
        // An empty choice answers open_file, which then returns an empty string.
        script.choose_files({});
        script.choose_file("/tmp/out.zip");
        script.enter_text(QStringLiteral("Полив"));
        script.cancel_text();

        QCOMPARE(prompt::open_files(nullptr, "Фото", "/home", "Изображения (*.png)"),
                 QStringList({"/tmp/a.jpg", "/tmp/b.png"}));
        QCOMPARE(prompt::open_file(nullptr, "Файл", "/home"), QString());
        QCOMPARE(prompt::save_file(nullptr, "Сохранить", "/tmp/x.zip"),
                 QStringLiteral("/tmp/out.zip"));
        QCOMPARE(prompt::get_text(nullptr, "Категория", "Название:"),
                 std::optional<QString>(QStringLiteral("Полив")));
        QCOMPARE(prompt::get_item(nullptr, "Тип", "Выберите:", {"А", "Б"}, 1), std::nullopt);

        QCOMPARE(script.asked()[0].kind, prompt::Kind::OpenFiles);
        QCOMPARE(script.asked()[0].filter, QStringLiteral("Изображения (*.png)"));
        // The directory field records the path argument save_file was given.
        QCOMPARE(script.asked()[2].directory, QStringLiteral("/tmp/x.zip"));
        // get_item's initial text is the item at index 1, and cancel_text makes it return nullopt.
        QCOMPARE(script.asked()[4].initial_text, QStringLiteral("Б"));
        QCOMPARE(script.unanswered(), 0);
    }
};

QTEST_MAIN(TestPrompt)
#include "test_prompt.moc"
