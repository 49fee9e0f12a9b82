// Start-up over a data file that is no database: the user is told what happened, where the
// data file and the safety copies are and what to do; the technical text stays in the details
// and the log.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

#include "app/file_system.h"
#include "app/log.h"
#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "exchange/interrupted_work.h"
#include "exchange/universal_backup.h"
#include "storage/database_damage.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "ui/flows/auto_copy.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/startup.h"

namespace {

// 3000 clients with long notes (so their pages fill the middle of the file), the automatic
// copy of 14.09.2026, one client added after it, and a newer "copy" that does not load.
// Returns the clients in the copy.
long long database_with_copy() {
    long long in_copy = 0;
    Storage storage;
    if (!storage.conn.transaction()) qFatal("no transaction");
    for (int i = 0; i < 3000; ++i)
        sql_exec(storage.conn, QStringLiteral("INSERT INTO clients (name, note) VALUES (?, ?)"),
                 {QStringLiteral("Клиент %1").arg(i), QString(400, QChar(u'д'))});
    storage.conn.commit();
    {
        PinnedClock clock(QDateTime(QDate(2026, 9, 14), QTime(18, 0)));
        auto_copies::run_if_due(storage);
    }
    in_copy = storage.client_count();
    storage.add_client({{"name", "После копии"}});
    QFile newer(
        QDir(auto_copies::default_folder()).filePath(auto_copies::file_name(QDate(2026, 9, 15))));
    if (newer.open(QIODevice::WriteOnly)) newer.write("not a backup");
    return in_copy;
}

// The middle third of the database's pages overwritten with noise; returns the file's bytes.
QByteArray overwrite_middle_pages() {
    QFile db(app_paths().DB_PATH);
    if (!db.open(QIODevice::ReadWrite)) qFatal("cannot open the database file");
    const qint64 pages = db.size() / 4096;
    QRandomGenerator generator(20260915);
    QByteArray noise(int(pages / 3) * 4096, '\0');
    for (char& byte : noise) byte = char(generator.bounded(256));
    db.seek(pages / 3 * 4096);
    db.write(noise);
    db.seek(0);
    return db.readAll();
}

// The database file (and what SQLite kept beside it) replaced by 16 KB that no reader takes for
// a database; returns those bytes.
QByteArray replace_database_by_noise() {
    QByteArray noise(16384, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    QFile db(app_paths().DB_PATH);
    if (!db.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the database");
    db.write(noise);
    db.close();
    QFile::remove(app_paths().DB_PATH + "-wal");
    QFile::remove(app_paths().DB_PATH + "-shm");
    return noise;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damaged_database_is_explained() {
        TestDataRoot root;
        prepare_database_location();
        const AppPaths& paths = app_paths();
        {
            QFile db(paths.DB_PATH);
            QVERIFY(db.open(QIODevice::WriteOnly));
            QByteArray noise(16384, '\0');
            QRandomGenerator generator(20251216);
            for (char& byte : noise) byte = char(generator.bounded(256));
            db.write(noise);
        }

        prompt::Script script;
        script.press(QStringLiteral("Закрыть"));
        const std::unique_ptr<MainWindow> window = open_main_window();
        QVERIFY(!window);
        // Without automatic copies any backup file may still be chosen; closing explains.
        QCOMPARE(script.asked().size(), 2);
        QCOMPARE(script.asked().first().buttons,
                 (QStringList{QStringLiteral("Выбрать файл копии…"), QStringLiteral("Закрыть")}));
        const prompt::Asked& box = script.last();
        QCOMPARE(box.icon, prompt::Icon::Critical);
        QCOMPARE(box.title, APP_NAME);
        QVERIFY(box.text.startsWith(QStringLiteral("Не удалось открыть базу данных Кронлиста")));
        QVERIFY(box.text.contains(QDir::toNativeSeparators(paths.DB_PATH)));
        QVERIFY(box.text.contains(QStringLiteral("«07 резервные копии»")));
        QVERIFY(box.text.contains(QDir::toNativeSeparators(paths.BACKUP_DIR)));
        QVERIFY(box.text.contains(QStringLiteral("Что сделать:")));
        // SQLite's English text is behind "Подробнее" and in the log, not in the main text.
        QVERIFY(box.details.contains(QStringLiteral("not a database")));
        QVERIFY(!box.text.contains(QStringLiteral("not a database")));
        QFile log(paths.LOG_PATH);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("Storage start failed: db=") + paths.DB_PATH +
                              QStringLiteral("; error=") + box.details));
        // The damaged file is left as it was, for the user to move and keep.
        QCOMPARE(QFileInfo(paths.DB_PATH).size(), 16384);
    }

    void damaged_pages_offer_the_newest_copy_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restore") << true;
        QTest::newRow("close") << false;
    }
    // Pages in the middle of the file overwritten: the start offers the newest copy that loads
    // (a newer one that does not is passed over); restoring it shows the copy's data and keeps
    // the damaged file beside it.
    void damaged_pages_offer_the_newest_copy() {
        QFETCH(bool, restore);
        TestDataRoot root;
        prepare_database_location();
        const AppPaths& paths = app_paths();
        const long long in_copy = database_with_copy();
        const QByteArray damaged = overwrite_middle_pages();

        PinnedClock clock(QDateTime(QDate(2026, 9, 16), QTime(9, 5, 7)));
        prompt::Script script;
        const QString button = QStringLiteral("Восстановить из автокопии от 14.09.2026");
        if (restore)
            script.press(button);
        else
            script.press(QStringLiteral("Закрыть"));
        std::unique_ptr<MainWindow> window = open_main_window();
        QCOMPARE(script.asked().first().buttons,
                 (QStringList{button, QStringLiteral("Выбрать файл копии…"),
                              QStringLiteral("Закрыть")}));
        QCOMPARE(script.asked().first().icon, prompt::Icon::Critical);
        QVERIFY(script.asked().first().text.contains(
            QStringLiteral("14.09.2026 — клиентов: %1, работ: ").arg(in_copy)));
        const QString aside =
            QDir(paths.DATA_DIR)
                .filePath(QStringLiteral("kronlist повреждён 2026-09-16 09-05-07.sqlite3"));
        if (!restore) {
            QVERIFY(!window);
            QCOMPARE(script.asked().size(), 2);
            QVERIFY(!QFileInfo::exists(aside));
            QFile db(paths.DB_PATH);
            QVERIFY(db.open(QIODevice::ReadOnly));
            QCOMPARE(db.readAll(), damaged);
            return;
        }
        QVERIFY(window);
        window->show();
        QTRY_COMPARE(script.asked().size(), 2);
        QCOMPARE(script.last().icon, prompt::Icon::Information);
        QVERIFY(script.last().text.startsWith(
            QStringLiteral("Данные восстановлены из автокопии от 14.09.2026.")));
        QVERIFY(script.last().text.contains(QDir::toNativeSeparators(aside)));
        QCOMPARE(window->storage().client_count(), in_copy);
        // The card names the copy now in use, not the older last copy it carries.
        const QString copy = QDir(auto_copies::default_folder())
                                 .filePath(auto_copies::file_name(QDate(2026, 9, 14)));
        QCOMPARE(auto_copies::status_text(window->storage().setting(auto_copies::LAST_KEY)),
                 QStringLiteral("Последняя автокопия: ") +
                     QFileInfo(copy).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
    }

    void a_damaged_start_offers_every_copy_and_any_backup_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("an older automatic copy") << "older";
        QTest::newRow("a backup file") << "file";
    }
    // Every automatic copy that loads is offered, newest first with its counts, and any backup
    // file can be chosen instead; either way the damaged file is kept aside.
    void a_damaged_start_offers_every_copy_and_any_backup() {
        QFETCH(QString, choice);
        TestDataRoot root;
        prepare_database_location();
        const AppPaths& paths = app_paths();
        const QString file = QDir(root.path()).filePath(QStringLiteral("с флешки.klbackup"));
        long long jobs = 0;
        {
            Storage storage;
            jobs = sql_scalar(storage.conn, QStringLiteral("SELECT COUNT(*) FROM jobs")).toLongLong();
            {
                PinnedClock clock(QDateTime(QDate(2026, 9, 10), QTime(18, 0)));
                auto_copies::run_if_due(storage);
            }
            storage.add_client({{"name", "Третий"}});
            {
                PinnedClock clock(QDateTime(QDate(2026, 9, 12), QTime(18, 0)));
                auto_copies::run_if_due(storage);
            }
            storage.add_client({{"name", "Четвёртый"}});
            create_universal_backup(storage, file);
        }
        const QByteArray noise = replace_database_by_noise();

        PinnedClock clock(QDateTime(QDate(2026, 9, 16), QTime(9, 5, 7)));
        prompt::Script script;
        const QString older = QStringLiteral("10.09.2026 — клиентов: 2, работ: %1").arg(jobs);
        const QString newer = QStringLiteral("12.09.2026 — клиентов: 3, работ: %1").arg(jobs);
        if (choice == "older") {
            script.press(QStringLiteral("Другая автокопия…"));
            script.enter_text(older);
        } else {
            script.press(QStringLiteral("Выбрать файл копии…"));
            script.choose_file(file);
        }
        std::unique_ptr<MainWindow> window = open_main_window();
        QVERIFY(window);
        const prompt::Asked& offer = script.asked().first();
        QCOMPARE(offer.buttons, (QStringList{QStringLiteral("Восстановить из автокопии от 12.09.2026"),
                                             QStringLiteral("Другая автокопия…"),
                                             QStringLiteral("Выбрать файл копии…"),
                                             QStringLiteral("Закрыть")}));
        QVERIFY(offer.text.indexOf(newer) >= 0);
        QVERIFY(offer.text.indexOf(older) > offer.text.indexOf(newer));
        if (choice == "older") QCOMPARE(script.asked().at(1).items, (QStringList{newer, older}));
        window->show();
        QTRY_VERIFY(script.last().icon == prompt::Icon::Information);
        QCOMPARE(window->storage().client_count(), choice == "older" ? 2 : 4);
        const QString aside = QDir(paths.DATA_DIR)
                                  .filePath(QStringLiteral("kronlist повреждён 2026-09-16 09-05-07.sqlite3"));
        QVERIFY(script.last().text.contains(QDir::toNativeSeparators(aside)));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), noise);
    }

    // The restore over the damaged file fails and cannot put that file back either (nothing may
    // be renamed onto its name): the start says so, asks for a restart and ends, offering no
    // other restore and opening no empty database; the next start puts the damaged file back.
    void a_restore_that_cannot_put_the_damaged_file_back_ends_the_start() {
        TestDataRoot root;
        prepare_database_location();
        const AppPaths& paths = app_paths();
        const QString file = QDir(root.path()).filePath(QStringLiteral("копия.klbackup"));
        {
            Storage storage;
            create_universal_backup(storage, file);
        }
        const QByteArray noise = replace_database_by_noise();
        struct RefuseRenameOnto : FileSystem {
            QString target;
            bool allow(Op op, const QString& path) override {
                return !(op == Op::Rename && path == target);
            }
        } refuse;
        refuse.target = paths.DB_PATH;
        {
            ScopedFileSystem scoped(refuse);
            prompt::Script script;
            script.press(QStringLiteral("Выбрать файл копии…"));
            script.choose_file(file);
            const std::unique_ptr<MainWindow> window = open_main_window();
            QVERIFY(!window);
            QCOMPARE(script.asked().size(), 3);
            QCOMPARE(script.last().icon, prompt::Icon::Critical);
            QVERIFY2(script.last().text.startsWith(QStringLiteral("Не удалось вернуть прежние данные.")),
                     qPrintable(script.last().text));
            QVERIFY(script.last().text.contains(QStringLiteral("Закройте Кронлист и запустите его снова")));
            QVERIFY(!QFileInfo::exists(paths.DB_PATH));
        }
        const std::optional<restore_swap::Finished> settled = settle_interrupted_work();
        QVERIFY(settled && settled->ok);
        QFile db(paths.DB_PATH);
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), noise);
    }

    void damage_found_during_work_offers_the_copy_data() {
        QTest::addColumn<bool>("by_query");
        QTest::newRow("a page's query") << true;
        QTest::newRow("the daily copy's check") << false;
    }
    // The window is open when the damage is found, by a page's query or by the daily copy
    // reading every page: it is told at once with the offer, and restoring swaps the data under
    // the running window.
    void damage_found_during_work_offers_the_copy() {
        QFETCH(bool, by_query);
        TestDataRoot root;
        prepare_database_location();
        const long long in_copy = database_with_copy();
        MainWindow window;
        AutoCopyRunner runner(window.context(), &window);
        watch_for_damage(&window, window.context(), &runner);
        window.show();
        // Everything in the main file, so that the noise hits live pages.
        window.storage().rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        overwrite_middle_pages();

        PinnedClock clock(QDateTime(QDate(2026, 9, 16), QTime(10, 0)));
        prompt::Script script;
        const QString button = QStringLiteral("Восстановить из автокопии от 14.09.2026");
        script.press(button);
        if (by_query) {
            // The start read these pages; a fresh connection reads them again from the file, as
            // pages not used for a while are.
            window.storage().close_connection();
            window.storage().open_connection();
            window.show_page(Navigator::CLIENTS);
        } else {
            QVERIFY(runner.start_if_due());
            runner.wait();
        }
        QTRY_VERIFY(!script.asked().isEmpty() &&
                    script.last().text.startsWith(QStringLiteral("Данные восстановлены")));
        QStringList buttons;
        for (const prompt::Asked& a : script.asked()) buttons << a.buttons.join('|');
        QVERIFY2(buttons.contains(button + QStringLiteral("|Продолжить без восстановления")),
                 qPrintable(buttons.join(", ")));
        QCOMPARE(window.storage().client_count(), in_copy);
        QVERIFY(QFileInfo::exists(
            QDir(app_paths().DATA_DIR)
                .filePath(QStringLiteral("kronlist повреждён 2026-09-16 10-00-00.sqlite3"))));
        QCOMPARE(window.storage()
                     .row(QStringLiteral("PRAGMA integrity_check"))
                     ->text(QStringLiteral("integrity_check")),
                 QStringLiteral("ok"));
        // The day's copy was not made from the damaged file.
        QVERIFY(!QFileInfo::exists(QDir(auto_copies::default_folder())
                                       .filePath(auto_copies::file_name(QDate(2026, 9, 16)))));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
