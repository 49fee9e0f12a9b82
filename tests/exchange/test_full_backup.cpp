// Full backup archives, restore with safety copies, database checks and replacement.
#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>
#include <QRegularExpression>

#include "backup_fixture.h"
#include "exchange/full_backup.h"
#include "exchange/zip_archive.h"

using namespace backup_test;

namespace {
// One entry as the archive records it: name, compression method (0 stored, 8 deflate in the zip
// format), and the general-purpose flag bits.
struct ArchiveEntry {
    QString name;
    quint16 method;
    quint16 flags;
};

// Lists entries in archive order through QuaZip rather than the program's own reader. An archive
// that will not open gives an empty list.
QVector<ArchiveEntry> archive_entries(const QString& path) {
    QVector<ArchiveEntry> out;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        out.append({info.name, info.method, info.flags});
    }
    return out;
}

// Visits every entry with the program's ZipReader and keeps the bytes of the one whose name
// matches, reading at most 1 << 30 bytes (1 GiB). If no entry matches, the result is empty; if the
// name repeats, the last match wins.
QByteArray entry_data(const QString& archive, const QString& name) {
    QByteArray data;
    ZipReader reader(archive);
    reader.visit([&](const ZipEntryInfo& e, ZipEntryStream& s) {
        if (e.name == name) data = s.read(1 << 30);
    });
    return data;
}

// Writes an archive from (name, data) pairs in the given order.
void make_archive(const QString& path, const QVector<QPair<QString, QByteArray>>& entries) {
    // Entries are added in the order given, so tests can control which name comes first.
    ZipWriter zip(path);
    for (const auto& [name, data] : entries) zip.add_bytes(name, data);
    zip.commit();
}
}  // namespace

class TestFullBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The pinned clock fixes the name the backup gets, so the exact file name can be compared; the
    // archive must land in BACKUP_DIR.
    void archive_holds_database_photos_and_manifest_in_order() {
        Fixture f(2, 2);
        PinnedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // Saved just before the backup: must be in the archive's database.
        f.store->set_setting(QStringLiteral("arborist_name"), QStringLiteral("Пётр"));
        const QString path = backup(*f.store);
        QCOMPARE(QFileInfo(path).fileName(),
                 QStringLiteral("Kronlist_Backup_2026-03-04_05-06-07.zip"));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(app_paths().BACKUP_DIR).absolutePath());

        const QVector<ArchiveEntry> entries = archive_entries(path);
        QStringList names;
        for (const ArchiveEntry& e : entries) {
            names << e.name;
            // Pictures are stored as they are (JPEG does not compress), the rest deflated at
            // the default level (neither of Deflate's option bits).
            const bool picture = e.name.endsWith(QStringLiteral(".jpg"));
            QCOMPARE(e.method, picture ? quint16(0) : quint16(8));
            // Mask 6 keeps flag bits 1 and 2, which for deflate carry the level option; both zero
            // means the normal level.
            if (!picture) QCOMPARE(e.flags & 6, 0);
        }
        // Expected order: database first, then one photos/ entry per fixture photo, using the part
        // of each name=hash string before '=', then the manifest last.
        QStringList expected{QStringLiteral("database/kronlist.sqlite3")};
        for (const QString& photo : f.photos())
            expected << QStringLiteral("photos/") + photo.section(QLatin1Char('='), 0, 0);
        expected << QStringLiteral("backup_manifest.json");
        QCOMPARE(names, expected);

        const QByteArray manifest = entry_data(path, QStringLiteral("backup_manifest.json"));
        // The manifest is compared as exact text, including its two-space indent and key order;
        // only the client count comes from the store.
        QCOMPARE(QString::fromUtf8(manifest),
                 QStringLiteral("{\n  \"app\": \"Кронлист\",\n  \"version\": \"1.0.4\",\n"
                                "  \"created_at\": \"2026-03-04T05:06:07\",\n"
                                "  \"database\": \"database/kronlist.sqlite3\",\n"
                                "  \"clients\": %1,\n  \"photos\": 4,\n  \"photo_records\": 4\n}")
                     .arg(f.store->client_count()));

        // The stored database is written out and must pass validate_database, then it is opened on
        // its own "check" connection to read the setting saved just before the backup.
        const QString db = QDir(f.root->path()).filePath(QStringLiteral("from_archive.sqlite3"));
        write_file(db, entry_data(path, QStringLiteral("database/kronlist.sqlite3")));
        QVERIFY(::validate_database(db));
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
            check.setDatabaseName(db);
            QVERIFY(check.open());
            QCOMPARE(sql_scalar(check, "SELECT value FROM settings WHERE key='arborist_name'")
                         .toString(),
                     QStringLiteral("Пётр"));
            QCOMPARE(table_rows(check), f.rows());
        }
        // removeDatabase runs after the block closes, once the "check" handle has gone out of
        // scope; Qt warns about removing a connection that is still in use.
        QSqlDatabase::removeDatabase("check");
        // A second backup in the same second keeps the first.
        const QString second = backup(*f.store);
        QVERIFY(second != path);
        QVERIFY(QFileInfo::exists(path));
        // A second backup made within the same second gets a "_2" suffix rather than overwriting
        // the first.
        QVERIFY(second.endsWith(QStringLiteral("_2.zip")));
    }

    // Takes a backup, then changes data, photos and thumbnails; the restore must bring the rows
    // and photos back exactly.
    void restore_round_trip_puts_rows_and_photos_back() {
        Fixture f(3, 2);
        const QStringList rows = f.rows();
        const QStringList photos = f.photos();
        const QString archive = backup(*f.store);
        const long long clients = f.store->client_count();

        // Change everything the restore must undo.
        f.store->delete_client(f.store->clients().first().integer(QStringLiteral("id")));
        write_file(QDir(app_paths().PHOTO_DIR).filePath(QStringLiteral("99/new.jpg")), picture(99));
        // A .jpg thumbnail must be cleared by the restore, while keep.png must survive, so only
        // .jpg thumbnails are removed.
        write_file(QDir(app_paths().THUMB_DIR).filePath(QStringLiteral("t.jpg")), picture(1));
        write_file(QDir(app_paths().THUMB_DIR).filePath(QStringLiteral("keep.png")), "x");

        QVector<QPair<qint64, qint64>> reports;
        // The progress callback receives done and total and returns true every time; each pair is
        // recorded so the sequence can be checked afterwards.
        const QVariantMap result = restore_full_backup(*f.store, archive, [&](qint64 d, qint64 t) {
            reports.append({d, t});
            return true;
        });
        QCOMPARE(result.value("clients").toLongLong(), clients);
        QCOMPARE(result.value("photos").toLongLong(), 6);
        QCOMPARE(f.rows(), rows);
        QCOMPARE(f.photos(), photos);
        QCOMPARE(QDir(app_paths().THUMB_DIR).entryList({"*.jpg"}, QDir::Files), QStringList());
        QVERIFY(QFileInfo::exists(QDir(app_paths().THUMB_DIR).filePath("keep.png")));
        // The connection works on the restored file.
        QVERIFY(f.store->add_client({{"name", "После"}}) > 0);
        // Progress: at least start and end, never going back, ending at its total.
        QVERIFY(reports.size() >= 2);
        for (int i = 1; i < reports.size(); ++i) QVERIFY(reports[i].first >= reports[i - 1].first);
        QCOMPARE(reports.last().first, reports.last().second);

        // After a successful restore, BACKUP_DIR holds exactly one safety archive with a
        // time-stamped name, one safety database copy and one moved-aside photo folder, and no
        // restore_tmp_ item.
        const QStringList left = f.backup_files();
        QCOMPARE(
            left.filter(QRegularExpression(
                            "^before_restore_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip$"))
                .size(),
            1);
        QCOMPARE(left.filter(QRegularExpression("^before_restore_[-_\\d]+\\.sqlite3$")).size(), 1);
        QCOMPARE(left.filter(QRegularExpression("^before_restore_photos_[-_\\d]+$")).size(), 1);
        QCOMPARE(left.filter(QStringLiteral("restore_tmp_")), QStringList());
    }
    // Each row names a kind of bad archive and the message expected; an empty message accepts any
    // StorageError text.
    void refused_archives_change_nothing_but_leave_safety_copies_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("no database entry") << "no_db"
                                           << "backup has no database";
        QTest::newRow("database entry is text") << "text_db"
                                                << "invalid database";
        QTest::newRow("not a zip") << "not_zip"
                                   << "";
        QTest::newRow("0-byte file") << "empty"
                                     << "";
    }
    // Every kind must throw StorageError with rows and photos unchanged and the store still
    // writable. The safety archive and database copy exist even so, which gives the count of 2.
    void refused_archives_change_nothing_but_leave_safety_copies() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        Fixture f(2, 1);
        const QString archive = QDir(f.root->path()).filePath("in.zip");
        if (kind == "no_db") make_archive(archive, {{"photos/1/a.jpg", picture(1)}});
        if (kind == "text_db")
            make_archive(archive,
                         {{"database/kronlist.sqlite3", "не база"}, {"photos/1/a.jpg", "x"}});
        if (kind == "not_zip") write_file(archive, "PK but not really");
        if (kind == "empty") write_file(archive, "");
        const QStringList rows = f.rows(), photos = f.photos();
        try {
            restore_full_backup(*f.store, archive);
            QFAIL("restored");
        } catch (const StorageError& e) {
            if (!error.isEmpty()) QCOMPARE(e.message(), error);
        }
        QCOMPARE(f.rows(), rows);
        QCOMPARE(f.photos(), photos);
        QVERIFY(f.store->add_client({{"name", "Дальше"}}) > 0);
        const QStringList left = f.backup_files();
        QCOMPARE(
            left.filter(QRegularExpression("^before_restore_[-_\\d]+\\.(zip|sqlite3)$")).size(), 2);
        // The photo folder is moved aside only by the swap, which a refused archive never
        // reaches; the safety archive holds the photos.
        QCOMPARE(left.filter(QRegularExpression("^before_restore_photos_")).size(), 0);
        QCOMPARE(left.filter("restore_tmp_"), QStringList());
    }

    // The archive holds only a database, so after the restore PHOTO_DIR must exist but be empty.
    // The earlier photos are kept in a single before_restore_photos_ folder whose contents match
    // them exactly.
    void database_only_archive_empties_the_photo_folder() {
        Fixture f(2, 2);
        const QStringList photos = f.photos();
        const QString archive = QDir(f.root->path()).filePath("db_only.zip");
        // The live database is copied out and packed as the only entry.
        copy_database_to(*f.store, QDir(f.root->path()).filePath("db.sqlite3"));
        make_archive(archive, {{"database/kronlist.sqlite3",
                                read_file(QDir(f.root->path()).filePath("db.sqlite3"))}});
        restore_full_backup(*f.store, archive);
        QVERIFY(QFileInfo(app_paths().PHOTO_DIR).isDir());
        QCOMPARE(f.photos(), QStringList());
        const QStringList saved =
            f.backup_files().filter(QRegularExpression("^before_restore_photos_"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(folder_state(QDir(app_paths().BACKUP_DIR).filePath(saved.first())), photos);
    }

    // Each name tests one path rule: parent segments, absolute and drive paths, a colon stream
    // suffix, a control character, a dot segment, directory entries and a prefix other than
    // photos/. Photos are compared as name=SHA-1 hex of their contents. Only ok.jpg survives
    // unchanged, and 1\win.jpg comes back as 1/win.jpg, so a backslash is taken as a folder
    // separator.
    void unsafe_photo_names_are_skipped() {
        Fixture f(1, 0);
        const QString db = QDir(f.root->path()).filePath("db.sqlite3");
        copy_database_to(*f.store, db);
        const QString archive = QDir(f.root->path()).filePath("names.zip");
        make_archive(archive, {{"database/kronlist.sqlite3", read_file(db)},
                               {"photos/../escape.jpg", "1"},
                               {"photos/1/../../escape.jpg", "2"},
                               {"photos//abs.jpg", "3"},
                               {"photos/\\abs.jpg", "4"},
                               {"photos/C:/drive.jpg", "5"},
                               {"photos/1/stream.jpg:hidden", "6"},
                               {"photos/1/bell\a.jpg", "7"},
                               {"photos/./dot.jpg", "8"},
                               {"photos/", "9"},
                               {"photos/1/", ""},
                               {"other/ignored.jpg", "10"},
                               {"photos/1\\win.jpg", "11"},
                               {"photos/1/ok.jpg", "12"}});
        restore_full_backup(*f.store, archive);
        QCOMPARE(
            f.photos(),
            QStringList(
                {"1/ok.jpg=" + QCryptographicHash::hash("12", QCryptographicHash::Sha1).toHex(),
                 "1/win.jpg=" + QCryptographicHash::hash("11", QCryptographicHash::Sha1).toHex()}));
        // No entry may have been written outside the photo folder, in either the data or the
        // backup folder.
        QVERIFY(!QFileInfo::exists(QDir(app_paths().DATA_DIR).filePath("escape.jpg")));
        QVERIFY(!QFileInfo::exists(QDir(app_paths().BACKUP_DIR).filePath("escape.jpg")));
    }

    // Each row names how the checked file is built and whether validate_database must accept it;
    // extra tables and columns are allowed, while a missing column or table is refused.
    void validate_database_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::newRow("the program's database") << "ours" << true;
        QTest::newRow("extra tables and columns") << "extra" << true;
        QTest::newRow("jobs without paid") << "no_paid" << false;
        QTest::newRow("no work_types table") << "no_table" << false;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("size 0") << "empty" << false;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("damaged pages") << "damaged" << false;
    }
    // The "ours", "extra", "no_paid", "no_table" and "damaged" kinds all start from a copy of the
    // live database; "missing" writes nothing.
    void validate_database() {
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        Fixture f(3, 0);
        const QString path = QDir(f.root->path()).filePath("check.sqlite3");
        if (kind == "empty") write_file(path, "");
        if (kind == "text") write_file(path, "SQLite format 3 — нет, просто текст\n");
        if (kind != "empty" && kind != "text" && kind != "missing") {
            copy_database_to(*f.store, path);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                if (kind == "extra") {
                    sql_exec_plain(db, "CREATE TABLE later (x)");
                    sql_exec_plain(db, "ALTER TABLE clients ADD COLUMN later TEXT");
                }
                if (kind == "no_paid") {
                    // A column an index reads cannot be dropped: an older file had no such index.
                    for (const char* index : {"idx_jobs_date_sums", "idx_jobs_client_sums"})
                        sql_exec_plain(db, QString("DROP INDEX %1").arg(index));
                    sql_exec_plain(db, "ALTER TABLE jobs DROP COLUMN paid");
                }
                if (kind == "no_table") sql_exec_plain(db, "DROP TABLE work_types");
                db.close();
            }
            QSqlDatabase::removeDatabase("edit");
        }
        // Overwrites 200 bytes at offset 10 of every 4096-byte page after the first; the first
        // page is left as it was, so the file still starts like an SQLite database.
        if (kind == "damaged") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 page = 4096;
            for (qint64 at = page; at + page <= file.size(); at += page) {
                file.seek(at + 10);
                file.write(QByteArray(200, '\xAB'));
            }
        }
        QCOMPARE(::validate_database(path), usable);
        // The check keeps no handle open: the file can be removed at once.
        if (QFileInfo::exists(path)) QVERIFY(QFile::remove(path));
    }

    // The source runs in WAL mode with automatic checkpoints off, so the new client and job exist
    // only in its -wal file, which the size check confirms. The replace must carry them over, as
    // the matching id strings show.
    void replace_database_takes_the_whole_source_and_keeps_foreign_keys() {
        Fixture f(1, 0);
        // The source keeps its last commits in its own write-ahead log.
        const QString source = QDir(f.root->path()).filePath("other.sqlite3");
        copy_database_to(*f.store, source);
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(source);
        QVERIFY(other.open());
        sql_exec_plain(other, "PRAGMA journal_mode=WAL");
        sql_exec_plain(other, "PRAGMA wal_autocheckpoint=0");
        sql_exec(other, "INSERT INTO clients (name) VALUES (?)", {"Только в журнале"});
        const long long id =
            sql_scalar(other, "SELECT id FROM clients WHERE name='Только в журнале'").toLongLong();
        sql_exec(other, "INSERT INTO jobs (client_id, job_date) VALUES (?, '2026-01-01')", {id});
        QVERIFY(QFileInfo(source + "-wal").size() > 0);
        // Builds one key per row, "c" + id + name for clients and "j" + id + client_id for jobs,
        // so ids and links are compared together.
        const auto ids = [](const QSqlDatabase& db) {
            QStringList out;
            for (const Row& r : sql_rows(db,
                                         "SELECT 'c' || id || name AS k FROM clients UNION ALL "
                                         "SELECT 'j' || id || client_id FROM jobs"))
                out << r.text("k");
            return out;
        };
        const QStringList expected = ids(other);
        // The replace runs while the other connection still has the source open.
        replace_database(*f.store, source);
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");

        QCOMPARE(ids(f.store->conn), expected);
        // After delete_client, the client's job must be gone too, so the link to jobs still holds
        // in the replaced database.
        f.store->delete_client(id);
        QCOMPARE(
            sql_scalar(f.store->conn, "SELECT COUNT(*) FROM jobs WHERE client_id=?", {id}).toInt(),
            0);
        QCOMPARE(f.backup_files()
                     .filter(QRegularExpression("^before_restore_[-_\\d]+\\.sqlite3$"))
                     .size(),
                 1);
        // chopped(8) drops the 8 characters of ".sqlite3", so this checks that no
        // "<name>.sqlite3.new" side file is left next to the database.
        QVERIFY(!QFileInfo::exists(app_paths().DB_PATH.chopped(8) + ".sqlite3.new"));
    }

    // The replaced database lacks two columns, which must be added back while its data stays
    // readable.
    void replace_database_brings_an_older_database_up_to_date() {
        Fixture f(1, 0);
        const QString old = QDir(f.root->path()).filePath("old.sqlite3");
        copy_database_to(*f.store, old);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
            db.setDatabaseName(old);
            QVERIFY(db.open());
            // As a 1.0.1 database was: neither contact_details nor the hidden flag.
            sql_exec_plain(db, "ALTER TABLE clients DROP COLUMN contact_details");
            sql_exec_plain(db, "ALTER TABLE call_statuses DROP COLUMN hidden");
            sql_exec_plain(db, "UPDATE clients SET name = 'Старый клиент'");
            db.close();
        }
        QSqlDatabase::removeDatabase("old");
        replace_database(*f.store, old);
        QVERIFY(table_columns(f.store->conn, "clients").contains("contact_details"));
        QVERIFY(table_columns(f.store->conn, "call_statuses").contains("hidden"));
        QCOMPARE(f.store->jobs().first().text("client_name"), QStringLiteral("Старый клиент"));
    }

    void replace_database_rolls_back_when_the_schema_cannot_be_completed() {
        // Usable by the rule, yet the program's index on jobs.next_contact cannot be made.
        Fixture f(2, 0);
        const QString bare = QDir(f.root->path()).filePath("bare.sqlite3");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bare");
            db.setDatabaseName(bare);
            QVERIFY(db.open());
            for (const char* sql :
                 {"CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT, town TEXT, phone TEXT, "
                  "address TEXT, next_contact TEXT)",
                  "CREATE TABLE jobs (id INTEGER PRIMARY KEY, client_id INTEGER, job_date TEXT, "
                  "status TEXT, work_type TEXT, price INTEGER, paid INTEGER)",
                  "CREATE TABLE photos (id INTEGER PRIMARY KEY)",
                  "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)",
                  "CREATE TABLE work_types (id INTEGER PRIMARY KEY, name TEXT)"})
                sql_exec_plain(db, QString::fromUtf8(sql));
            db.close();
        }
        QSqlDatabase::removeDatabase("bare");
        QVERIFY(::validate_database(bare));
        const QStringList rows = f.rows();
        // The store must throw and keep its old rows, and its connection must still accept writes
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(StorageError, replace_database(*f.store, bare));
        QCOMPARE(f.rows(), rows);
        QVERIFY(f.store->add_client({{"name", "Дальше"}}) > 0);
    }

    // A text file is refused as "invalid database" before anything changes, and no .sqlite3.new
    // side file is left.
    void replace_database_refuses_an_unusable_file() {
        Fixture f(2, 0);
        const QString text = QDir(f.root->path()).filePath("note.txt");
        write_file(text, "не база");
        const QStringList rows = f.rows();
        try {
            replace_database(*f.store, text);
            QFAIL("replaced");
        } catch (const StorageError& e) {
            QCOMPARE(e.message(), QStringLiteral("invalid database"));
        }
        QCOMPARE(f.rows(), rows);
        QVERIFY(f.store->add_client({{"name", "Дальше"}}) > 0);
        QVERIFY(!QFileInfo::exists(app_paths().DB_PATH.chopped(8) + ".sqlite3.new"));
    }
};

// Builds a main around QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFullBackup)
#include "test_full_backup.moc"
