// The settings page and its backup, restore and import commands, driven through scripted
// prompts over a real window and a temporary database.
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "app/clock.h"
#include "app/file_system.h"
#include "exchange/auto_copies.h"
#include "exchange/full_backup.h"
#include "exchange/universal_backup.h"
#include "exchange/zip_archive.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "ui/flows/auto_copy.h"
#include "ui/flows/backup_commands.h"
#include "ui/kit/prompt.h"
#include "ui/logic/work_type_chip.h"
#include "ui/main_window.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/settings_page.h"

namespace {
// Pinned time of every test: it appears in suggested file names such as
// "Kronlist_Backup_2025-03-31_0930" and in shown dates such as "31.03.2025 09:30".
const QDateTime NOW(QDate(2025, 3, 31), QTime(9, 30));
// The message expected whenever a chosen file is not accepted as a backup at all.
const QString NOT_OURS = QStringLiteral(
    "Не удалось загрузить резервную копию. Выбранный файл поврежден или не относится к "
    "приложению «Кронлист».");

// A QVERIFY failure here returns from this helper only; the failure is recorded, and the calling
// test goes on to its later checks.
void write(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty QByteArray.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Refuses every file-system step below a folder.
class BrokenFolder : public FileSystem {
public:
    explicit BrokenFolder(const QString& prefix) : prefix_(prefix) {}
    // The operation is ignored, so every kind of step is refused for any path that begins with the
    // prefix, and allowed everywhere else.
    bool allow(Op, const QString& path) override { return !path.startsWith(prefix_); }

private:
    QString prefix_;
};

// Keeps only the texts of message boxes and drops file dialogs, folder dialogs and text inputs, so
// tests can compare the sequence of boxes alone.
QStringList message_texts(const prompt::Script& script) {
    QStringList texts;
    for (const prompt::Asked& a : script.asked())
        if (a.kind == prompt::Kind::Message) texts << a.text;
    return texts;
}
}  // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    // Temporary folder for the backup and import files the tests create, apart from the data root.
    std::unique_ptr<QTemporaryDir> files;

    Storage& storage() { return window->storage(); }
    SettingsPage* page() { return window->settings_page; }
    QString file(const QString& name) { return QDir(files->path()).filePath(name); }
    // Sorted, so comparisons do not depend on the order in which storage returns clients.
    QStringList client_names() {
        QStringList names;
        for (const Row& c : storage().clients()) names << c.text("name");
        names.sort();
        return names;
    }
    // Chip texts in the grid layout's item order; each item is taken to hold a QPushButton.
    QStringList chip_texts() {
        QStringList texts;
        for (int i = 0; i < page()->work_type_chips->count(); ++i)
            texts
                << qobject_cast<QPushButton*>(page()->work_type_chips->itemAt(i)->widget())->text();
        return texts;
    }
    QStringList category_texts() {
        QStringList texts;
        for (int i = 0; i < page()->expense_categories_list->count(); ++i)
            texts << page()->expense_categories_list->item(i)->text();
        return texts;
    }
    // Exact match or null, so the same call finds a category and proves that it is gone.
    QListWidgetItem* category_item(const QString& name) {
        const auto found = page()->expense_categories_list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    void add_client(const QString& name, const QString& phone) {
        storage().add_client({{"name", name}, {"phone", phone}});
    }
    // A web-edition file with the given clients (JSON objects) and no jobs.
    QString web_file(const QString& name, const QString& clients) {
        const QString path = file(name);
        // The clients text goes between the brackets as it is, so callers pass comma-separated
        // JSON objects.
        write(path, (QStringLiteral(R"({"clients": [)") + clients +
                     QStringLiteral(R"(], "jobs": [], "workTypes": []})"))
                        .toUtf8());
        return path;
    }

private Q_SLOTS:
    // Every test starts with exactly two known clients and the settings page refreshed from
    // storage. The window is not shown here; only the tests that need focus or layout show it.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        files = std::make_unique<QTemporaryDir>();
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        for (const Row& c : storage().clients()) storage().delete_client(c.integer("id"));
        add_client("Анна Петрова", "+7 900 111-22-33");
        add_client("Борис Орлов", "+7 900 444-55-66");
        window->show_page(Navigator::SETTINGS);
        window->refresh_all();
    }
    // Reverse order of creation: the window goes before the files, the clock and the data root.
    void cleanup() {
        window.reset();
        files.reset();
        clock.reset();
        root.reset();
    }

    void settings_are_saved_and_kept_while_typing() {
        // The script collects every prompt shown while it exists and answers them from the answers
        // queued on it.
        prompt::Script script;
        // A name of blanks is saved as empty; reading it with the default "x" still yields an
        // empty string.
        page()->arborist_name->setText("  ");
        // Surrounding spaces are trimmed on save: " Сад & Ко " is stored as "Сад & Ко".
        page()->arborist_company->setText(" Сад & Ко ");
        page()->call_message_template->setPlainText(" Здравствуйте, {Имя}! ");
        QTest::mouseClick(page()->save_button, Qt::LeftButton);
        QCOMPARE(script.last().text, QStringLiteral("Личные данные сохранены."));
        QCOMPARE(storage().setting("arborist_name", "x"), QString());  // emptied stays empty
        QCOMPARE(storage().setting("arborist_company"), QStringLiteral("Сад & Ко"));
        QCOMPARE(storage().setting("call_message_template"),
                 QStringLiteral("Здравствуйте, {Имя}!"));

        // A refresh while the user types keeps the typed text; without focus the stored one.
        window->show();
        // Focus only sticks in an active window, so the test waits until the window is active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        page()->arborist_city->setFocus();
        QVERIFY(page()->arborist_city->hasFocus());
        page()->arborist_city->setText("Гатчина");
        // While the field has focus, a refresh keeps the text being typed.
        page()->refresh_settings();
        QCOMPARE(page()->arborist_city->text(), QStringLiteral("Гатчина"));
        page()->save_button->setFocus();
        // Once focus has moved to the save button, the next refresh puts the stored value back.
        page()->refresh_settings();
        QCOMPARE(page()->arborist_city->text(), storage().setting("arborist_city"));
        QCOMPARE(page()->about_info->text(), APP_TAGLINE + "\nВерсия: " + APP_VERSION);
    }

    // The card's switch and folder are settings of their own; the worker's outcome reaches the
    // card's last line through the context's news (nobody refreshes the card by hand); switched
    // off, no copy is started.
    void auto_copies_card() {
        // Path of today's copy in the default folder, named from NOW's date.
        const QString today_copy =
            QDir(auto_copies::default_folder()).filePath(auto_copies::file_name(NOW.date()));
        // Fresh state: the switch is on, the default folder is shown with native separators, and
        // no copy has been made yet.
        QVERIFY(page()->auto_copies_enabled->isChecked());
        QCOMPARE(
            page()->auto_copies_folder->text(),
            QStringLiteral("Папка: ") + QDir::toNativeSeparators(auto_copies::default_folder()));
        QCOMPARE(page()->auto_copies_last->text(), QStringLiteral("Автокопий ещё не было."));

        // The runner works with the window's context, through which the card hears the outcome.
        AutoCopyRunner runner(window->context(), window.get());
        QVERIFY(runner.start_if_due());
        QVERIFY(!runner.start_if_due());  // one at a time
        // Blocks until the worker ends; the card's last line has changed by the time of the next
        // check, without a manual refresh.
        runner.wait();
        QVERIFY(QFileInfo::exists(today_copy));
        QCOMPARE(page()->auto_copies_last->text(),
                 QStringLiteral("Последняя автокопия: 31.03.2025 09:30"));
        QVERIFY(!runner.start_if_due());  // made today already

        // Today's copy is deleted, then the switch is turned off: the setting reads "0" and no
        // copy starts; turned back on, it reads "1".
        QVERIFY(QFile::remove(today_copy));
        page()->auto_copies_enabled->click();
        QCOMPARE(storage().setting(auto_copies::ENABLED_KEY), QStringLiteral("0"));
        QVERIFY(!runner.start_if_due());
        page()->auto_copies_enabled->click();
        QCOMPARE(storage().setting(auto_copies::ENABLED_KEY), QStringLiteral("1"));

        prompt::Script script;
        // The folder dialog opens at the default folder, and the chosen path is stored as the
        // setting and shown on the card.
        script.choose_file(files->path());
        page()->choose_auto_copies_folder_button->click();
        QCOMPARE(script.last().kind, prompt::Kind::Folder);
        QCOMPARE(script.last().directory, auto_copies::default_folder());
        QCOMPARE(storage().setting(auto_copies::FOLDER_KEY), files->path());
        QCOMPARE(page()->auto_copies_folder->text(),
                 QStringLiteral("Папка: ") + QDir::toNativeSeparators(files->path()));
        // The next copy is written to the chosen folder; none is made again in the default one.
        QVERIFY(runner.start_if_due());
        runner.wait();
        QVERIFY(
            QFileInfo::exists(QDir(files->path()).filePath(auto_copies::file_name(NOW.date()))));
        QVERIFY(!QFileInfo::exists(today_copy));

        // Choosing the default folder again stores no choice; cancelling changes nothing.
        script.choose_file(auto_copies::default_folder());
        page()->choose_auto_copies_folder_button->click();
        QCOMPARE(storage().setting(auto_copies::FOLDER_KEY), QString());
        // An empty selection answers the dialog as a cancel, and the setting stays empty.
        script.choose_files({});
        page()->choose_auto_copies_folder_button->click();
        QCOMPARE(storage().setting(auto_copies::FOLDER_KEY), QString());
        // Zero unanswered means every queued answer was used by a prompt.
        QCOMPARE(script.unanswered(), 0);
    }

    // In both three-word rows the expected split is the one with the shorter longer line: 16
    // letters against 19, and 16 against 18. The 21-character name and the single long word stay
    // on one line.
    void chip_text_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three words") << "Вывоз порубочных остатков"
                                     << "Вывоз порубочных\nостатков";
        QTest::newRow("tie goes to the earlier split") << "Удаление аварийных ветвей"
                                                       << "Удаление\nаварийных ветвей";
        QTest::newRow("21 characters") << "Омолаживающая обрезка"
                                       << "Омолаживающая обрезка";
        QTest::newRow("one long word") << "Аааааааааааааааааааааааа"
                                       << "Аааааааааааааааааааааааа";
    }
    void chip_text() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(work_type_chip_text(name), shown);
    }

    // However narrow the column, a chip shows its name whole (on one or two lines) or cut with
    // "…", never cut off by its edge.
    void chips_fit_their_width_data() {
        // One row per window width.
        QTest::addColumn<int>("width");
        for (int width : {1280, 1366, 1920}) QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void chips_fit_their_width() {
        QFETCH(int, width);
        // The last name is one long run of letters with few spaces, too wide for any column, so it
        // has to be cut with "…".
        for (const QString& name :
             {QStringLiteral("Обследование деревьев"), QStringLiteral("Омолаживающая обрезка"),
              QStringLiteral("Стрижка живой изгороди"), QStringLiteral("Санитарная обрезка"),
              QStringLiteral("Кронированиеплодовыхдеревьевиягодныхкустарниковнаучасткеклиентавесной и сада")})
            QVERIFY(storage().add_work_type(name));
        // Refresh, resize and show, then wait for the width to be applied and for layout events,
        // so the chip widths are final before they are measured.
        window->refresh_all();
        window->resize(width, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(window->width(), width);
        QApplication::processEvents();
        bool cut = false;
        for (int i = 0; i < page()->work_type_chips->count(); ++i) {
            auto* chip = qobject_cast<QPushButton*>(page()->work_type_chips->itemAt(i)->widget());
            const QString name = chip->toolTip();
            // Chip text shows "&" doubled so it is not read as a mnemonic; undoing that allows
            // comparing it with the name in the tooltip.
            const QString shown = QString(chip->text()).replace("&&", "&");
            const QString at = name + " → " + shown + QStringLiteral(" in %1").arg(chip->width());
            // At most two lines; the chip's size hint fits its width; a chip that is not cut shows
            // the whole name, with the line break standing for a space.
            QVERIFY2(shown.count('\n') <= 1, qPrintable(at));
            QVERIFY2(chip->sizeHint().width() <= chip->width(), qPrintable(at));
            if (shown.contains("…"))
                cut = true;
            else
                QVERIFY2(QString(shown).replace('\n', ' ') == name, qPrintable(at));
        }
        QVERIFY(cut);  // the longest name has to give way at every width
    }

    void work_types_are_added_and_deleted() {
        prompt::Script script;
        const int before = storage().work_types().size();
        // Adding an existing name or blanks adds nothing and shows no prompt.
        for (const QString& existing : {storage().work_types().first(), QStringLiteral("   ")}) {
            page()->new_work_type->setText(existing);
            QTest::mouseClick(page()->add_work_type_button, Qt::LeftButton);
        }
        QCOMPARE(storage().work_types().size(), before);
        // Only the blanks, the last text tried, are still in the field, which is left as it was.
        QCOMPARE(page()->new_work_type->text(), QStringLiteral("   "));  // blanks stay
        QVERIFY(script.asked().isEmpty());

        page()->new_work_type->setText("Полив & уход");
        QTest::mouseClick(page()->add_work_type_button, Qt::LeftButton);
        // A successful add empties the field.
        QVERIFY(page()->new_work_type->text().isEmpty());
        QVERIFY(storage().work_types().contains("Полив & уход"));
        const QStringList types = storage().work_types();
        QCOMPARE(page()->work_type_chips->count(), types.size());
        // Chips fill two columns, so type i sits at row i / 2, column i % 2; for example, index 5
        // is at row 2, column 1. The grid is searched for that position.
        const int i = types.indexOf("Полив & уход");
        int row, column, rs, cs;
        QPushButton* chip = nullptr;
        for (int k = 0; k < page()->work_type_chips->count(); ++k) {
            page()->work_type_chips->getItemPosition(k, &row, &column, &rs, &cs);
            if (row == i / 2 && column == i % 2)
                chip = qobject_cast<QPushButton*>(page()->work_type_chips->itemAt(k)->widget());
        }
        QVERIFY(chip);
        QCOMPARE(chip->text(), QStringLiteral("Полив && уход"));  // shown as "&", not a mnemonic
        QCOMPARE(chip->toolTip(), QStringLiteral("Полив & уход"));

        // Answering no keeps the type; answering yes deletes it after a question naming it.
        script.press_no();
        chip->click();
        QVERIFY(storage().work_types().contains("Полив & уход"));
        script.press_yes();
        chip->click();
        QCOMPARE(script.last().text, QStringLiteral("Удалить вид работы «Полив & уход»?"));
        QVERIFY(!storage().work_types().contains("Полив & уход"));
        QVERIFY(!chip_texts().contains("Полив && уход"));
        QCOMPARE(script.unanswered(), 0);
    }

    void expense_categories_are_edited_and_deleted_by_archiving() {
        prompt::Script script;
        page()->new_expense_category->setText("Топливо");
        // Two categories are added; adding "Топливо" a second time shows the uniqueness message
        // instead.
        QTest::mouseClick(page()->add_category_button, Qt::LeftButton);
        page()->new_expense_category->setText("Аренда");
        QTest::mouseClick(page()->add_category_button, Qt::LeftButton);
        QVERIFY(category_texts().contains("Топливо"));
        page()->new_expense_category->setText("Топливо");
        QTest::mouseClick(page()->add_category_button, Qt::LeftButton);
        QCOMPARE(script.last().text,
                 QStringLiteral("Введите новое, уникальное название категории."));

        // Renaming by a double click, then to a name that is taken.
        script.enter_text("Бензин");
        Q_EMIT page()->expense_categories_list->itemDoubleClicked(category_item("Топливо"));
        QCOMPARE(script.last().initial_text, QStringLiteral("Топливо"));
        QCOMPARE(script.last().text, QStringLiteral("Название категории"));
        QVERIFY(category_item("Бензин"));
        // Renaming through the button to the taken name "Аренда" fails with a message, and
        // "Бензин" stays.
        script.enter_text("Аренда");
        page()->expense_categories_list->setCurrentItem(category_item("Бензин"));
        QTest::mouseClick(page()->rename_category_button, Qt::LeftButton);
        QCOMPARE(script.last().text,
                 QStringLiteral("Не удалось переименовать категорию. Проверьте название."));
        QVERIFY(category_item("Бензин"));

        // Deleting archives: a line filed under it keeps its name.
        const long long id = category_item("Бензин")->data(Qt::UserRole).toLongLong();
        const long long client = storage().clients().first().integer("id");
        // A job with a 5 000 expense filed under the category, so the effect of deleting it on
        // existing lines can be checked.
        const long long job =
            storage().add_job({{"client_id", client}, {"job_date", "2025-03-01"}});
        storage().add_work_expense(job, 5000, id);
        script.press_yes();
        page()->expense_categories_list->setCurrentItem(category_item("Бензин"));
        QTest::mouseClick(page()->delete_category_button, Qt::LeftButton);
        QCOMPARE(script.last().text, QStringLiteral("Удалить категорию «Бензин»?"));
        QVERIFY(!category_item("Бензин"));
        // The expense line still carries the category's name after the deletion.
        QCOMPARE(storage().work_expenses(job).first().text("category_name"),
                 QStringLiteral("Бензин"));
        bool archived = false;
        // The category stays in the list that includes archived ones, with archived set to 1.
        for (const Row& c : storage().expense_categories(true))
            if (c.integer("id") == id) archived = c.integer("archived") == 1;
        QVERIFY(archived);
        QCOMPARE(script.unanswered(), 0);
    }

    // Where the backup flow stops and how many prompts were shown by then: photos question, save
    // dialog, replace question. The progress stop comes after two prompts, since no file exists to
    // replace.
    void backup_cancel_paths_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("asked");
        QTest::newRow("photos question cancelled") << "first" << 1;
        QTest::newRow("photos question closed") << "escape" << 1;
        QTest::newRow("save dialog cancelled") << "dialog" << 2;
        QTest::newRow("replace refused") << "replace" << 3;
        QTest::newRow("stopped while writing") << "progress" << 2;
    }
    void backup_cancel_paths() {
        QFETCH(QString, where);
        QFETCH(int, asked);
        prompt::Script script;
        const QString target = file("copy.klbackup");
        // Only the replace row has an earlier file, so only there is the replace question reached.
        if (where == "replace") write(target, "earlier");
        if (where == "first")
            script.press("Отмена");
        else if (where == "escape")
            script.press_escape();
        else
            script.press("С фотографиями");
        // An empty path answers the save dialog as a cancel.
        script.choose_file(where == "dialog" ? QString() : target);
        script.press_no();
        // Stops the write while it is in progress.
        if (where == "progress") script.cancel_progress();
        create_backup(page(), window->context());
        QCOMPARE(script.asked().size(), asked);
        QCOMPARE(script.asked().first().text,
                 QStringLiteral("Включить фотографии в резервную копию?"));
        // Hidden files are listed too: a stopped or refused backup leaves nothing in the folder
        // but the earlier file, and that file keeps its content.
        QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden),
                 where == "replace" ? QStringList{"copy.klbackup"} : QStringList());
        if (where == "replace") QCOMPARE(read(target), QByteArray("earlier"));
    }

    void backup_typed_as_zip_is_saved_as_klbackup_after_the_replace_question() {
        prompt::Script script;
        const QString target = file("copy.klbackup");
        write(target, "earlier");
        script.press("Без фотографий");
        script.choose_file(file("copy.zip"));
        script.press_yes();
        QTest::mouseClick(page()->create_backup_button, Qt::LeftButton);
        // The second prompt is the save dialog; its suggested path ends with a name built from
        // NOW, and its filter offers only .klbackup.
        QVERIFY(script.asked()[1].directory.endsWith("Kronlist_Backup_2025-03-31_0930.klbackup"));
        QCOMPARE(script.asked()[1].filter, QStringLiteral("Резервная копия Кронлист (*.klbackup)"));
        QCOMPARE(script.asked()[2].text,
                 QStringLiteral("Файл с таким именем уже существует. Заменить его?"));
        // The replace question defaults to No.
        QCOMPARE(script.asked()[2].default_button, prompt::NO);
        QCOMPARE(script.last().text,
                 QStringLiteral("Универсальная резервная копия успешно сохранена."));
        // The typed .zip name is not used; the file is written as copy.klbackup, replacing the
        // earlier one.
        QVERIFY(!QFile::exists(file("copy.zip")));
        const QVariantMap info = inspect_universal_backup(target);
        // The saved file holds the two init clients and no photos, as chosen.
        QCOMPARE(info.value("counts").toMap().value("clients").toLongLong(), 2);
        QCOMPARE(info.value("withPhotos").toBool(), false);
    }

    void backup_failure_keeps_the_earlier_file() {
        prompt::Script script;
        const QString target = file("copy.klbackup");
        write(target, "earlier");
        // Every file-system step in the temporary folder is refused for as long as scoped exists.
        BrokenFolder broken(files->path());
        ScopedFileSystem scoped(broken);
        script.press("С фотографиями");
        script.choose_file(target);
        script.press_yes();
        create_backup(page(), window->context());
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
#ifdef Q_OS_WIN
        const QString who = "Windows";
#else
        const QString who = "Система";
#endif
        // The critical message names the operating system.
        QCOMPARE(script.last().text,
                 "Не удалось сохранить резервную копию.\n\n" + who +
                     " не позволила создать файл. Проверьте свободное место и выберите другую "
                     "папку.");
        // Four prompts: photos question, save dialog, replace question and the failure.
        QCOMPARE(script.asked().size(), 4);  // no success message after it
        QCOMPARE(read(target), QByteArray("earlier"));
        // The earlier file keeps its content and no other file, hidden ones included, is left
        // beside it.
        QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"copy.klbackup"});
    }

    void portable_backup_restores_the_saved_data_and_shows_its_origin() {
        const QString saved = file("saved.klbackup");
        // Written with photos included.
        create_universal_backup(storage(), saved, true);
        // The same file as another edition writes it: only the manifest's platform differs.
        QVector<QPair<QString, QByteArray>> entries;
        {
            ZipReader reader(saved);
            reader.visit([&](const ZipEntryInfo& e, ZipEntryStream& s) {
                // Each entry is read whole, up to 1 << 30 bytes, which is 1 GiB.
                entries.append({e.name, s.read(1 << 30)});
            });
        }
        const QString android = file("android.klbackup");
        {
            ZipWriter zip(android);
            for (auto& [name, data] : entries)
                zip.add_bytes(name, name == "manifest.json"
                                        ? QByteArray(data)
                                              .replace("\"linux\"", "\"android\"")
                                              .replace("\"windows\"", "\"android\"")
                                        : data);
            zip.commit();
        }
        const QStringList before = client_names();
        // The added client and an open client make the current state differ from the backup, so
        // the restore can be seen to replace both.
        add_client("Вера Новая", "");
        window->open_today_client_id(storage().clients().first().integer("id"));
        window->show_page(Navigator::SETTINGS);

        prompt::Script script;
        script.choose_file(android);
        script.press("Отмена");
        // Cancelling at the summary leaves all three clients.
        QTest::mouseClick(page()->restore_backup_button, Qt::LeftButton);
        QCOMPARE(client_names().size(), 3);
        script.choose_file(android);
        script.press("Восстановить");
        QTest::mouseClick(page()->restore_backup_button, Qt::LeftButton);
        // The second prompt is the summary: origin, creation time from NOW and counts.
        QCOMPARE(script.asked()[1].title, QStringLiteral("Резервная копия Кронлиста"));
        QCOMPARE(script.asked()[1].text,
                 QStringLiteral("Источник: Android\nСоздана: 31.03.2025 09:30\nКлиентов: 2\n"
                                "Работ: 0\nФотографий: 0\n\nДанные на этом устройстве будут "
                                "заменены данными из выбранной резервной копии."));
        // Five prompts: file dialog and summary of the cancelled try, then file dialog, summary
        // and result.
        QCOMPARE(script.asked().size(), 5);
        QCOMPARE(script.last().text,
                 QStringLiteral("Перенос базы завершён. Клиентов: 2. Работ: 0."));
        QCOMPARE(client_names(), before);
        // The restore clears the client selection.
        QVERIFY(!window->clients_page->selected_client_id);
        // backup_origin maps manifest platform keys to display names.
        QCOMPARE(backup_origin("linux"), QStringLiteral("Linux"));
        QCOMPARE(backup_origin("macos"), QStringLiteral("macOS"));
        QCOMPARE(backup_origin("windows"), QStringLiteral("Windows"));
    }

    void archive_and_database_restores_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("archive") << "old.zip"
                                 << "Продолжить"
                                 << "Резервная копия восстановлена. Клиентов: 2. Фотографий: 0.";
        QTest::newRow("archive, cancelled") << "old.zip"
                                            << "Отмена"
                                            << "";
        // A plain database copy restores without photos and says so.
        QTest::newRow("database")
            << "old.sqlite3"
            << "Продолжить"
            << "Данные восстановлены. Эта резервная копия не содержит файлов фотографий.";
        // A database copy with an unlisted suffix still reaches the question, as asked()[1] shows.
        QTest::newRow("database of any suffix, cancelled") << "old.backup"
                                                           << "Отмена"
                                                           << "";
    }
    void archive_and_database_restores() {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        const QString path = file(name);
        // The backup is made before "Вера Новая" is added, so a restore brings back the two init
        // clients.
        if (name.endsWith(".zip"))
            create_full_backup(storage(), path);
        else
            copy_database_to(storage(), path);
        const QStringList before = client_names();
        add_client("Вера Новая", "");
        const QStringList changed = client_names();
        prompt::Script script;
        script.choose_file(path);
        script.press(answer);
        restore_backup(page(), window->context(), *window);
        QCOMPARE(script.asked()[1].text,
                 QStringLiteral("Загрузка резервной копии заменит текущие данные приложения. "
                                "Продолжить?"));
        // File dialog and question, plus a result box unless cancelled; a cancel keeps the changed
        // client list.
        QCOMPARE(script.asked().size(), result.isEmpty() ? 2 : 3);
        if (!result.isEmpty()) QCOMPARE(script.last().text, result);
        QCOMPARE(client_names(), result.isEmpty() ? changed : before);
    }

    void a_restore_that_cannot_put_the_data_back_says_so_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("archive") << "old.zip";
        QTest::newRow("database") << "old.sqlite3";
        QTest::newRow("portable backup") << "old.klbackup";
    }
    // Nothing may be renamed onto the database's name, so neither the restored data nor the
    // previous data get there: the box says so and asks for a restart instead of telling that
    // the data are unchanged, and no empty database is opened in their place.
    void a_restore_that_cannot_put_the_data_back_says_so() {
        QFETCH(QString, name);
        const QString path = file(name);
        if (name.endsWith(".zip"))
            create_full_backup(storage(), path);
        else if (name.endsWith(".klbackup"))
            create_universal_backup(storage(), path, false);
        else
            copy_database_to(storage(), path);
        // The database's path is fixed before the restore closes the connection.
        const QString db = storage().db_path;
        // Refuses only a rename whose target is the database's path; every other step is allowed.
        struct RefuseRenameOnto : FileSystem {
            QString target;
            bool allow(Op op, const QString& path) override {
                return !(op == Op::Rename && path == target);
            }
        } refuse;
        refuse.target = db;
        ScopedFileSystem scoped(refuse);
        prompt::Script script;
        script.choose_file(path);
        // A portable backup's summary is answered "Восстановить", and the other kinds' question
        // "Продолжить", the labels seen in the tests above.
        script.press(name.endsWith(".klbackup") ? "Восстановить" : "Продолжить");
        QTest::mouseClick(page()->restore_backup_button, Qt::LeftButton);
        // The question, then the failure alone.
        const QStringList texts = message_texts(script);
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.last().startsWith(QStringLiteral("Не удалось вернуть прежние данные")),
                 qPrintable(texts.last()));
        QVERIFY2(texts.last().contains(QStringLiteral("Закройте Кронлист и запустите его снова")),
                 qPrintable(texts.last()));
        // The failure box is critical; afterwards the connection stays closed and no file exists
        // at the database's path.
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QVERIFY(!storage().conn.isOpen());
        QVERIFY(!QFileInfo::exists(db));
    }

    void a_file_that_is_no_database_is_refused_before_any_question() {
        prompt::Script script;
        const QString path = file("notes.txt");
        // Plain text, neither a database nor a backup.
        write(path, "просто текст");
        script.choose_file(path);
        script.press("Продолжить");
        restore_backup(page(), window->context(), *window);
        // Only the open dialog and the refusal are shown; the queued "Продолжить" is never used.
        QCOMPARE(script.asked().size(), 2);
        QCOMPARE(script.asked()[0].title, QStringLiteral("Загрузить резервную копию"));
        // The filter offers .klbackup first and the older kinds as a second choice.
        QCOMPARE(script.asked()[0].filter,
                 QStringLiteral("Резервная копия Кронлист (*.klbackup);;Старые копии (*.zip "
                                "*.sqlite3 *.sqlite *.db *.json)"));
        QCOMPARE(script.last().text, NOT_OURS);
        QCOMPARE(script.last().icon, prompt::Icon::Critical);

        // Cancelling the open dialog asks nothing more.
        script.clear_asked();
        script.choose_files({});
        restore_backup(page(), window->context(), *window);
        QCOMPARE(script.asked().size(), 1);
    }

    // Web-edition imports: the answers queued in order, the opening words of each box, the
    // expected skipped count, and how many clients get added.
    void web_import_data() {
        QTest::addColumn<QString>("clients");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("boxes");  // the first words of each box shown
        QTest::addColumn<QString>("skipped");    // "" when nothing is imported
        QTest::addColumn<int>("added");
        const QString fresh = R"({"id": 1, "name": "Дарья Лесная", "phone": "+7 911 000-00-01"})";
        const QString duplicate =
            R"({"id": 2, "name": "Анна Петрова", "phone": "+7 900 111-22-33"})";
        // A card with a generic name, which brings up an extra box in the import-all row.
        const QString blank = R"({"id": 3, "name": "Новый клиент"})";
        QTest::newRow("clean file: two boxes")
            << fresh << QStringList{"Импортировать", "Открыть список клиентов"}
            << QStringList{"Выбран файл", "Импорт завершен"} << "0" << 1;
        QTest::newRow("blank card and duplicate, import all")
            << fresh + "," + duplicate + "," + blank
            << QStringList{"Импортировать", "Импортировать все", "Закрыть"}
            << QStringList{"Выбран файл", "В резервной копии", "Найдено похожих записей: 1.",
                           "Импорт завершен"}
            << "0" << 3;
        QTest::newRow("duplicate skipped")
            << fresh + "," + duplicate
            << QStringList{"Импортировать", "Не импортировать дубликаты", "Закрыть"}
            << QStringList{"Выбран файл", "Найдено похожих записей: 1.", "Импорт завершен"} << "1"
            << 1;
        QTest::newRow("duplicates question cancelled")
            << duplicate << QStringList{"Импортировать", "Отмена"}
            << QStringList{"Выбран файл", "Найдено похожих записей: 1."} << "" << 0;
        QTest::newRow("first question cancelled")
            << fresh << QStringList{"Отмена"} << QStringList{"Выбран файл"} << "" << 0;
    }
    // Zero unanswered at the end means each row lists exactly the answers its flow asks for.
    void web_import() {
        QFETCH(QString, clients);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QString, skipped);
        QFETCH(int, added);
        // A client is opened first, so the test can see that the import clears the selection.
        window->open_today_client_id(storage().clients().first().integer("id"));
        window->show_page(Navigator::SETTINGS);
        prompt::Script script;
        // The suffix in capitals still means the web edition's file.
        script.choose_file(web_file("web.JSON", clients));
        for (const QString& a : answers) script.press(a);
        QTest::mouseClick(page()->restore_backup_button, Qt::LeftButton);
        const QStringList texts = message_texts(script);
        QCOMPARE(texts.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(texts[i].startsWith(boxes[i]), qPrintable(texts[i]));
        // Two init clients plus the added ones.
        QCOMPARE(client_names().size(), 2 + added);
        QCOMPARE(script.unanswered(), 0);
        // Rows with nothing imported stop here.
        if (skipped.isEmpty()) return;
        // The final box reports the skipped duplicates and the added clients on lines of their
        // own.
        QVERIFY(texts.last().contains("\nПропущено дубликатов: " + skipped + "\n"));
        QVERIFY(texts.last().contains(QStringLiteral("Добавлено клиентов: %1\n").arg(added)));
        // The client selected before the import is forgotten.
        if (answers.last() == "Закрыть") QVERIFY(!window->clients_page->selected_client_id);
        // The clients page is visible only when the last answer asked for the client list.
        QCOMPARE(window->visible_page() == window->clients_page,
                 answers.last() == "Открыть список клиентов");
    }

    void a_damaged_web_file_is_refused() {
        prompt::Script script;
        // Queuing the answer before the file exists is fine: the answer is used only when the
        // dialog is shown.
        script.choose_file(file("broken.json"));
        // Cut-off JSON, which is refused with the general message as the only box.
        write(file("broken.json"), "{\"clients\": [");
        restore_backup(page(), window->context(), *window);
        QCOMPARE(message_texts(script), QStringList{NOT_OURS});
    }
};

// Builds main for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
