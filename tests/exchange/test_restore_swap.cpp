// The end of a restore: the database and the photos are exchanged by renames recorded in a
// journal. A process stopped after any step leaves what the next start completes or undoes, so
// that database and photo files always belong together; this computer's own settings survive a
// restore; the program's leftovers are removed and a file being written is never torn.
#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

#include "backup_fixture.h"
#include "exchange/auto_copies.h"
#include "exchange/database_file.h"
#include "exchange/full_backup.h"
#include "exchange/interrupted_work.h"
#include "exchange/restore_journal.h"
#include "exchange/universal_backup.h"
#include "exchange/write_lock.h"
#include "exchange/zip_archive.h"

using namespace backup_test;

namespace {

void run(const QString& op, Storage& store, const QString& source) {
    if (op == "full") restore_full_backup(store, source);
    if (op == "replace") replace_database(store, source);
    if (op == "universal") restore_universal_backup(store, source);
}

// The child: restores source and ends the process, without any unwinding, right after step.
int run_child(const QString& root, const QString& op, const QString& source, int step) {
    qputenv("LOCALAPPDATA", root.toUtf8());
    init_paths();
    Storage store;
    restore_swap::set_step_hook([step](int at) {
        if (at == step) std::_Exit(7);
    });
    run(op, store, source);
    return 0;
}

// Every file and folder below root that the program made for its own work.
QStringList work_leftovers(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    static const QRegularExpression own(QStringLiteral(
        "(\\.part|\\.tmp|\\.sqlite3\\.new|\\.before-restore|restore-journal|^restore_tmp_.*)$"));
    while (it.hasNext()) {
        it.next();
        if (own.match(it.fileName()).hasMatch()) out << it.filePath();
    }
    return out;
}

// Rewrites the size that a zip's central directory states for the entries whose names start
// with prefix.
void state_sizes(const QString& path, const QByteArray& prefix, quint32 stated) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open %s", qPrintable(path));
    QByteArray data = f.readAll();
    const QByteArray central("PK\x01\x02", 4);
    for (qsizetype at = data.indexOf(central); at >= 0; at = data.indexOf(central, at + 4)) {
        const int name_size = quint8(data[at + 28]) | quint8(data[at + 29]) << 8;
        if (!data.mid(at + 46, name_size).startsWith(prefix)) continue;
        for (int i = 0; i < 4; ++i) data[at + 24 + i] = char((stated >> (8 * i)) & 0xff);
    }
    f.seek(0);
    f.write(data);
}

// Refuses one kind of step on one path and allows everything else.
struct RefuseOne : FileSystem {
    Op op;
    QString path;
    RefuseOne(Op refused, const QString& on) : op(refused), path(on) {}
    bool allow(Op asked, const QString& on) override { return !(asked == op && on == path); }
};

// Clients in the database file at path: which data set lies there (-1: none).
long long clients_in(const QString& path) {
    return QFileInfo::exists(path) ? count_rows(path, "clients") : -1;
}

// Stands for a process killed in the middle of a swap: passes every catch in the restore code.
struct Killed {};

}  // namespace

class TestRestoreSwap : public QObject {
    Q_OBJECT

    QTemporaryDir sources;
    QString source_for(const QString& op) const {
        return QDir(sources.path())
            .filePath(op == "full"      ? "b.zip"
                      : op == "replace" ? "b.sqlite3"
                                        : "b.klbackup");
    }
    QStringList b_ids, b_photos;
    QString older() const { return QDir(sources.path()).filePath("older.sqlite3"); }

private Q_SLOTS:
    void initTestCase() {
        Fixture b(3, 2, QStringLiteral("Б"));
        b.store->set_setting(auto_copies::FOLDER_KEY, QStringLiteral("/там/автокопии"));
        b.store->set_setting(auto_copies::ENABLED_KEY, QStringLiteral("1"));
        create_full_backup(*b.store, source_for("full"));
        copy_database_to(*b.store, source_for("replace"));
        create_universal_backup(*b.store, source_for("universal"));
        b_ids = identity(b.store->conn);
        b_photos = b.photos();
        Fixture o(1, 0, QStringLiteral("О"));
        copy_database_to(*o.store, older());
    }

    void a_restore_stopped_after_any_step_is_finished_or_undone_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("step");
        for (const char* op : {"full", "universal", "replace"})
            for (int step = 1; step <= 11; ++step)
                QTest::addRow("%s, after step %d", op, step) << QString(op) << step;
    }
    // The next start finds the journal: before the swap was marked done it puts the previous
    // data back, after that it completes the restore, and says which.
    void a_restore_stopped_after_any_step_is_finished_or_undone() {
        QFETCH(QString, op);
        QFETCH(int, step);
        Fixture a(2, 2, QStringLiteral("А"));
        const QStringList a_ids = identity(a.store->conn), a_photos = a.photos();
        a.store.reset();

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--stop-child", a.root->path(), op, source_for(op), QString::number(step)});
        QVERIFY(child.waitForFinished(60000));
        const bool stopped = child.exitCode() == 7;
        // A restore without photos has no photo steps, yet every step number is reported.
        QVERIFY2(stopped, child.readAllStandardError().constData());

        const std::optional<restore_swap::Finished> settled = settle_interrupted_work();
        const bool completed = step >= 8;
        // After the last step the journal is gone: there is nothing to settle.
        QCOMPARE(settled.has_value(), step < 11);
        if (settled) {
            QVERIFY(settled->ok);
            QVERIFY2(settled->message.contains(completed ? QStringLiteral("завершено")
                                                         : QStringLiteral("отменено")),
                     qPrintable(settled->message));
            QVERIFY(settled->message.contains(QFileInfo(source_for(op)).fileName()));
        }

        Storage next;
        QCOMPARE(sql_scalar(next.conn, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(identity(next.conn), completed ? b_ids : a_ids);
        // The photos belong to the database beside them: a replaced database keeps the photos.
        const QStringList photos = folder_state(app_paths().PHOTO_DIR);
        QCOMPARE(photos, completed && op != "replace" ? b_photos : a_photos);
        QCOMPARE(work_leftovers(a.root->path()), QStringList());
        // Nothing left to settle.
        QVERIFY(!settle_interrupted_work().has_value());
        // A completed restore keeps the photos it moved aside as the safety folder.
        if (completed && op != "replace") {
            const QStringList saved = QDir(app_paths().BACKUP_DIR)
                                          .entryList({"before_restore_photos_*"}, QDir::Dirs);
            QCOMPARE(saved.size(), 1);
            QCOMPARE(folder_state(QDir(app_paths().BACKUP_DIR).filePath(saved.first())),
                     a_photos);
        }
    }

    // Every step refused from one point on, the roll-back included: the message names the
    // copies, and the next start puts the previous data back from the journal.
    void a_failed_roll_back_is_finished_at_the_next_start() {
        Fixture a(2, 1, QStringLiteral("А"));
        const QStringList ids = identity(a.store->conn), photos = a.photos();
        // Refuses every step from the move of the photo folder on: the database is swapped, the
        // photos are not, and nothing can be put back.
        struct RefuseLater : FileSystem {
            bool broken = false;
            bool allow(Op, const QString& path) override {
                broken = broken || path.contains(QStringLiteral("before_restore_photos_"));
                return !broken;
            }
        } refuse;
        {
            ScopedFileSystem use(refuse);
            try {
                restore_full_backup(*a.store, source_for("full"));
                QFAIL("restored");
            } catch (const StorageError& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось вернуть прежние данные")),
                         qPrintable(e.message()));
                const QStringList copies = a.backup_files().filter(
                    QRegularExpression("^before_restore_[-_\\d]+\\.sqlite3$"));
                QCOMPARE(copies.size(), 1);
                QVERIFY(e.message().contains(copies.first()));
            }
        }
        a.store.reset();
        const std::optional<restore_swap::Finished> settled = settle_interrupted_work();
        QVERIFY(settled && settled->ok);
        QVERIFY(settled->message.contains(QStringLiteral("отменено")));
        Storage next;
        QCOMPARE(identity(next.conn), ids);
        QCOMPARE(folder_state(app_paths().PHOTO_DIR), photos);
    }

    void a_swap_never_puts_older_data_in_place_of_those_in_use_data() {
        QTest::addColumn<QString>("left");  // what an earlier swap left in the data folder
        QTest::addColumn<int>("step");      // the step after which this swap fails or is killed
        QTest::addColumn<bool>("killed");
        for (const char* left : {"nothing", "set-aside file", "set-aside file made after the journal",
                                 "finished journal", "journal of a failed roll-back"})
            for (int step = 1; step <= 4; ++step)
                for (const bool killed : {false, true})
                    QTest::addRow("%s, %s after step %d", left, killed ? "killed" : "failed",
                                  step)
                        << QString(left) << step << killed;
    }
    // An earlier swap's set-aside database is never taken for this swap's: whether this swap fails and rolls back at once or is killed and settled at the
    // next start, the data in use before it are in use after it.
    void a_swap_never_puts_older_data_in_place_of_those_in_use() {
        QFETCH(QString, left);
        QFETCH(int, step);
        QFETCH(bool, killed);
        Fixture a(2, 0);
        a.store.reset();
        const QString db = app_paths().DB_PATH;
        const QString aside = db + QStringLiteral(".before-restore");
        const QString journal = restore_swap::journal_path(app_paths().DATA_DIR);
        const auto plan_for = [&](const QString& source, const QString& name) {
            restore_swap::Plan plan;
            plan.db = db;
            plan.db_new = QDir(app_paths().DATA_DIR).filePath(name);
            QFile::copy(source, plan.db_new);
            plan.db_aside = aside;
            plan.thumb_dir = app_paths().THUMB_DIR;
            plan.source = source;
            return plan;
        };
        long long in_use = clients_in(db);
        // Three data sets told apart by their client counts.
        QCOMPARE(QSet<long long>({in_use, clients_in(older()), clients_in(source_for("replace"))})
                     .size(),
                 3);
        if (left == "set-aside file") {
            QVERIFY(QFile::copy(older(), aside));
        } else if (left == "finished journal") {
            // The older data came in; the set-aside database could not be removed (a lock on
            // Windows), so the journal stays at its last phase.
            RefuseOne locked(FileSystem::Op::Remove, aside);
            ScopedFileSystem use(locked);
            restore_swap::commit(restore_swap::swap_in(plan_for(older(), "one.new"), journal),
                                 journal);
            in_use = clients_in(older());
        } else if (left == "journal of a failed roll-back") {
            // The previous database could not be put back: it still lies at the set-aside name,
            // and the next start (or the next swap) must put it back.
            const restore_swap::Plan plan =
                restore_swap::swap_in(plan_for(older(), "one.new"), journal);
            RefuseOne refuse(FileSystem::Op::Rename, db);
            ScopedFileSystem use(refuse);
            QVERIFY(!restore_swap::roll_back(plan, journal));
            QVERIFY(!QFileInfo::exists(db));
        }
        const bool late = left == "set-aside file made after the journal";
        QCOMPARE(QFileInfo::exists(aside), left != "nothing" && !late);

        const restore_swap::Plan plan = plan_for(source_for("replace"), "two.new");
        struct Unhook {
            ~Unhook() { restore_swap::set_step_hook(nullptr); }
        } unhook;
        restore_swap::set_step_hook([&](int at) {
            // Not this swap's, though it lies at its set-aside name.
            if (at == 1 && late) QFile::copy(older(), aside);
            if (at != step) return;
            if (killed) throw Killed{};
            throw StorageError(QStringLiteral("отказ"));
        });
        bool blocked = false;
        try {
            restore_swap::swap_in(plan, journal);
            QFAIL("swapped");
        } catch (const Killed&) {
        } catch (const restore_swap::Blocked& e) {
            blocked = true;
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(aside)), qPrintable(e.message()));
        } catch (const StorageError&) {
            // As the restore does when anything after the renames fails.
            restore_swap::roll_back(plan, journal);
        }
        restore_swap::set_step_hook(nullptr);
        // A file there before the swap stops it before anything is written.
        QCOMPARE(blocked, left == "set-aside file");
        if (!killed) QCOMPARE(clients_in(db), in_use);
        const std::optional<restore_swap::Finished> settled = settle_interrupted_work();
        if (settled) QVERIFY2(settled->ok, qPrintable(settled->message));
        QCOMPARE(clients_in(db), in_use);
        QVERIFY(!QFileInfo::exists(journal));
    }

    void a_restore_that_cannot_put_the_data_back_leaves_them_closed_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("full backup") << "full";
        QTest::newRow("portable backup") << "universal";
        QTest::newRow("database file") << "replace";
    }
    // Nothing may be renamed onto the database's name: the restored database cannot come in, nor
    // the previous one go back. The store stays closed, so no empty database takes the name
    // (SQLite would make one) to be removed with what was entered there by the next start,
    // which puts the previous data back.
    void a_restore_that_cannot_put_the_data_back_leaves_them_closed() {
        QFETCH(QString, op);
        Fixture a(2, 1);
        const QStringList ids = identity(a.store->conn);
        const QString db = app_paths().DB_PATH;
        {
            RefuseOne refuse(FileSystem::Op::Rename, db);
            ScopedFileSystem use(refuse);
            try {
                run(op, *a.store, source_for(op));
                QFAIL("restored");
            } catch (const restore_swap::RollBackFailed& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось вернуть прежние данные")),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(QStringLiteral("Закройте Кронлист и запустите его снова")),
                         qPrintable(e.message()));
            }
        }
        QVERIFY(!a.store->conn.isOpen());
        QVERIFY(!QFileInfo::exists(db));
        a.store.reset();
        QVERIFY(!QFileInfo::exists(db));
        const std::optional<restore_swap::Finished> settled = settle_interrupted_work();
        QVERIFY(settled && settled->ok);
        QVERIFY2(settled->message.contains(QStringLiteral("отменено")), qPrintable(settled->message));
        Storage next;
        QCOMPARE(identity(next.conn), ids);
    }

    void this_computers_copy_settings_survive_a_restore_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("full backup") << "full";
        QTest::newRow("portable backup") << "universal";
        QTest::newRow("database file") << "replace";
    }
    void this_computers_copy_settings_survive_a_restore() {
        QFETCH(QString, op);
        Fixture a(1, 0);
        a.store->set_setting(auto_copies::ENABLED_KEY, QStringLiteral("0"));
        a.store->set_setting(auto_copies::LAST_KEY, QStringLiteral("{\"ok\":\"здесь\"}"));
        // This computer never chose a folder: the other computer's must not come in.
        run(op, *a.store, source_for(op));
        QCOMPARE(identity(a.store->conn), b_ids);
        QCOMPARE(a.store->setting(auto_copies::ENABLED_KEY), QStringLiteral("0"));
        QCOMPARE(a.store->setting(auto_copies::LAST_KEY), QStringLiteral("{\"ok\":\"здесь\"}"));
        QCOMPARE(sql_scalar(a.store->conn, "SELECT COUNT(*) FROM settings WHERE key = ?",
                            {auto_copies::FOLDER_KEY})
                     .toInt(),
                 0);
        QCOMPARE(auto_copies::read_settings(*a.store).folder, auto_copies::default_folder());
    }

    // Leftovers of killed runs, by their own names only, go at the next start; a user's files
    // of similar names stay.
    void the_start_removes_only_the_programs_own_leftovers() {
        Fixture a(1, 0);
        a.store.reset();
        const QDir backups(app_paths().BACKUP_DIR);
        const QDir data(app_paths().DATA_DIR);
        const QStringList own = {
            backups.filePath(".before_restore_2026-01-02_03-04-05.zip.0123456789ab.tmp"),
            backups.filePath(".before_restore_2026-01-02_03-04-05.zip.0123456789ab.db.tmp"),
            backups.filePath(
                ".before_restore_2026-01-02_03-04-05.zip.0123456789ab.db.tmp.part-journal"),
            backups.filePath("before_restore_2026-01-02_03-04-05.sqlite3.part"),
            backups.filePath("before_restore_2026-01-02_03-04-05.sqlite3.part-journal"),
            backups.filePath("Kronlist_Backup_2026-01-02_03-04-05.zip.db.tmp.part-journal"),
            backups.filePath("restore_tmp_20260102_030405_123456/Photos/1/a.jpg"),
            data.filePath("kronlist.sqlite3.new"),
            data.filePath("kronlist.sqlite3.restore.tmp-journal")};
        const QStringList users = {backups.filePath("заметки.tmp"),
                                   backups.filePath("restore_tmp_мои"),
                                   backups.filePath(".hidden.zip.tmp"),
                                   backups.filePath("before_restore_2026-01-02_03-04-05.sqlite3"),
                                   data.filePath("kronlist.sqlite3.part")};
        for (const QString& path : own + users) write_file(path, "x");
        // A backup being written by a live process keeps its files.
        const QString live = backups.filePath("ночь.klbackup");
        const QString live_temp = backups.filePath(".ночь.klbackup.ba9876543210.tmp");
        write_file(live_temp, "x");
        TargetWriteLock writing(live);

        QVERIFY(!settle_interrupted_work().has_value());
        for (const QString& path : own) QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(!QFileInfo::exists(backups.filePath("restore_tmp_20260102_030405_123456")));
        for (const QString& path : users) QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo::exists(live_temp));
    }

    // A second writer of the same file is told so and touches nothing of the first one's; once
    // the first is gone, the next backup there removes what it left.
    void a_file_being_written_is_not_torn_by_a_second_backup_data() {
        QTest::addColumn<bool>("portable");
        QTest::newRow("portable backup") << true;
        QTest::newRow("full backup") << false;
    }
    void a_file_being_written_is_not_torn_by_a_second_backup() {
        QFETCH(bool, portable);
        Fixture a(2, 1);
        const QString target = QDir(a.root->path()).filePath(portable ? "out/ночь.klbackup"
                                                                       : "out/ночь.zip");
        write_file(target, "earlier");
        const QString first_temp =
            QDir(a.root->path())
                .filePath(portable ? "out/.ночь.klbackup.0123456789ab.tmp"
                                   : "out/.ночь.zip.0123456789ab.db.tmp.part-journal");
        write_file(first_temp, "first writer");
        const auto write = [&] {
            if (portable)
                create_universal_backup(*a.store, target);
            else
                create_full_backup(*a.store, target);
        };
        {
            const TargetWriteLock first(target);
            try {
                write();
                QFAIL("written");
            } catch (const UniversalBackupError& e) {
                QCOMPARE(e.message(), QStringLiteral("Файл ") + QDir::toNativeSeparators(target) +
                                          QStringLiteral(" сейчас записывает другая команда."));
            }
            QCOMPARE(read_file(target), QByteArray("earlier"));
            QCOMPARE(read_file(first_temp), QByteArray("first writer"));
        }
        write();
        QVERIFY(read_file(target).startsWith("PK"));
        QVERIFY(!QFileInfo::exists(first_temp));
        QCOMPARE(work_leftovers(QFileInfo(target).absolutePath()), QStringList());
    }

    // An archive that states more than the disk can hold is refused before anything is written,
    // the safety copies included; a portable backup whose entry is larger than its manifest
    // says is refused without inflating it.
    void archives_stating_too_much_are_refused_first_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("full backup") << "full";
        QTest::newRow("portable backup") << "universal";
    }
    void archives_stating_too_much_are_refused_first() {
        QFETCH(QString, op);
        Fixture a(2, 1);
        const QStringList ids = identity(a.store->conn), photos = a.photos();
        const QString bomb = QDir(a.root->path()).filePath(op == "full" ? "bomb.zip" : "bomb.klbackup");
        QString expected;
        if (op == "full") {
            // Forty entries of about 4 GB each: more than this disk has free.
            ZipWriter zip(bomb);
            zip.add_file("database/kronlist.sqlite3", source_for("replace"));
            for (int i = 0; i < 40; ++i)
                zip.add_bytes(QStringLiteral("photos/1/%1.jpg").arg(i), "x");
            zip.commit();
            state_sizes(bomb, "photos/", 0xFFFFFFF0u);
            expected = QStringLiteral("Недостаточно места на диске");
        } else {
            QFile::copy(source_for("universal"), bomb);
            QFile::setPermissions(bomb, QFile::ReadOwner | QFile::WriteOwner);
            state_sizes(bomb, "database/", 1234);
            expected = QStringLiteral("размер файла «database/kronlist.sqlite3» не совпадает");
        }
        try {
            run(op, *a.store, bomb);
            QFAIL("restored");
        } catch (const StorageError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        } catch (const UniversalBackupError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        QCOMPARE(identity(a.store->conn), ids);
        QCOMPARE(a.photos(), photos);
        if (op == "full") QCOMPARE(a.backup_files().filter("before_restore"), QStringList());
    }

    // An entry that inflates past the size its archive states stops there: no more than that
    // size is written and is removed, and the archive is refused as
    // damaged. This is what keeps inspect's temporary copy of a database entry within the space
    // checked for it.
    void an_entry_inflating_past_its_stated_size_stops_there() {
        QTemporaryDir dir;
        const QString bomb = dir.filePath("bomb.zip");
        {
            ZipWriter zip(bomb);
            zip.add_bytes("database/kronlist.sqlite3", QByteArray(8 << 20, '\0'));
            zip.commit();
        }
        state_sizes(bomb, "database/", 4096);
        ZipReader reader(bomb);
        QCOMPARE(reader.entries().first().size, 4096);
        const QString target = dir.filePath("copy.sqlite3");
        qint64 largest = 0;
        // The meter counts what went to the file.
        const Progress watch = [&](qint64 written, qint64) {
            largest = std::max(largest, written);
            return true;
        };
        ProgressMeter meter(watch, 0);
        QString refusal;
        reader.visit([&](const ZipEntryInfo&, ZipEntryStream& stream) {
            try {
                stream.extract(target, &meter);
            } catch (const StorageError& e) {
                refusal = e.message();
            }
        });
        QVERIFY2(refusal.startsWith(QStringLiteral("Архив повреждён")), qPrintable(refusal));
        QVERIFY(largest > 0);
        QVERIFY2(largest <= 4096, qPrintable(QString::number(largest)));
        QVERIFY(!QFileInfo::exists(target));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--stop-child") == 0)
        return run_child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]).toInt());
    TestRestoreSwap test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_restore_swap.moc"
