/*
 * Tests how the data location is derived from the environment and how an existing database in
 * older places is scored and adopted. Each test points HOME at a fresh temporary folder, builds
 * SQLite files with make_db at candidate paths, runs init_paths, database_score or
 * prepare_database_location, and checks the result with rows_in and the diagnostic log with
 * log_text. The tests run without a GUI.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

#include "app/paths.h"
#include "support/test_env.h"

namespace {
// Writes a small SQLite file with the given tables and row counts.
void make_db(const QString& path, int clients, int jobs, int photos, bool with_jobs_table = true,
             bool with_photos_table = true) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A unique connection name per call, so repeated calls never reuse or clash with another
    // connection.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT)"));
        // Without the table, the job count must be 0, or its inserts fail the test.
        if (with_jobs_table)
            QVERIFY(q.exec("CREATE TABLE jobs (id INTEGER PRIMARY KEY, client_id INTEGER)"));
        if (with_photos_table) QVERIFY(q.exec("CREATE TABLE photos (id INTEGER PRIMARY KEY)"));
        // All inserts go in one commit.
        db.transaction();
        for (int i = 0; i < clients; ++i) QVERIFY(q.exec("INSERT INTO clients(name) VALUES ('x')"));
        for (int i = 0; i < jobs; ++i) QVERIFY(q.exec("INSERT INTO jobs(client_id) VALUES (1)"));
        for (int i = 0; i < photos; ++i) QVERIFY(q.exec("INSERT INTO photos DEFAULT VALUES"));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int rows_in(const QString& path, const QString& table) {
    const QString name = QUuid::createUuid().toString();
    // -1 means the table is missing or the file could not be read; the tests use it to tell which
    // candidate file was copied.
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (q.exec("SELECT COUNT(*) FROM " + table) && q.next()) n = q.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

QString log_text() {
    QFile f(app_paths().LOG_PATH);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
}  // namespace

class TestDataLocation : public QObject {
    Q_OBJECT
    QByteArray old_home_;
    std::unique_ptr<QTemporaryDir> home_;

private Q_SLOTS:
    // Each test gets its own HOME, so the home-based candidates and data paths land in a temporary
    // folder; cleanup puts the old value back.
    void init() {
        old_home_ = qgetenv("HOME");
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home_->path().toUtf8());
    }
    void cleanup() { qputenv("HOME", old_home_); }

    // LOCALAPPDATA, when set, decides the data root, and every other path hangs below it.
    void data_root_from_environment() {
        qputenv("LOCALAPPDATA", "/tmp/somewhere");
        init_paths();
        QCOMPARE(app_paths().DATA_ROOT, QString("/tmp/somewhere/Kronlist"));
        QCOMPARE(app_paths().DB_PATH, QString("/tmp/somewhere/Kronlist/Data/kronlist.sqlite3"));
        QCOMPARE(app_paths().BACKUP_DIR, QString("/tmp/somewhere/Kronlist/07 резервные копии"));
        QCOMPARE(app_paths().EXPORT_DIR, QString("/tmp/somewhere/Kronlist/06 экспорт"));
        QCOMPARE(app_paths().LOG_PATH, QString("/tmp/somewhere/Kronlist/Logs/diagnostic.log"));
        // An empty LOCALAPPDATA counts as unset.
        qputenv("LOCALAPPDATA", "");
        // XDG_DATA_HOME comes next, and with both unset the root falls back to HOME/.local/share.
        qputenv("XDG_DATA_HOME", "/tmp/xdg");
        init_paths();
        QCOMPARE(app_paths().DATA_ROOT, QString("/tmp/xdg/Kronlist"));
        qunsetenv("XDG_DATA_HOME");
        init_paths();
        QCOMPARE(app_paths().DATA_ROOT, home_->path() + "/.local/share/Kronlist");
        // Unset so later tests do not see the made-up folder.
        qunsetenv("LOCALAPPDATA");
    }

    void score_data() {
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("photos");
        QTest::addColumn<bool>("jobs_table");
        QTest::addColumn<bool>("photos_table");
        QTest::addColumn<long long>("expected");
        // The expected scores fit clients × 10000 + jobs × 100 + photos: 2×10000 + 3×100 + 4 =
        // 20304.
        QTest::newRow("weights") << 2 << 3 << 4 << true << true << 20304LL;
        // A missing photos table counts as no photos: 10000 + 100 = 10100.
        QTest::newRow("no photos table") << 1 << 1 << 0 << true << false << 10100LL;
        // Without a jobs table the score is 0, however many clients there are.
        QTest::newRow("no jobs table") << 5 << 0 << 0 << false << true << 0LL;
        QTest::newRow("empty tables") << 0 << 0 << 0 << true << true << 0LL;
        // 1 client with 101 jobs scores 10000 + 10100 = 20100, above the 20000 of two clients with
        // no jobs.
        QTest::newRow("101 jobs beat a client") << 1 << 101 << 0 << true << true << 20100LL;
    }
    void score() {
        QFETCH(int, clients);
        QFETCH(int, jobs);
        QFETCH(int, photos);
        QFETCH(bool, jobs_table);
        QFETCH(bool, photos_table);
        QFETCH(long long, expected);
        TestDataRoot root;
        const QString path = root.path() + "/c.sqlite3";
        make_db(path, clients, jobs, photos, jobs_table, photos_table);
        QCOMPARE(database_score(path), expected);
    }

    // A missing file, an empty file and a file of plain text each score 0 instead of failing.
    void score_of_files_that_are_no_database() {
        TestDataRoot root;
        QCOMPARE(database_score(root.path() + "/missing.sqlite3"), 0LL);
        QFile empty(root.path() + "/empty.sqlite3");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(database_score(empty.fileName()), 0LL);
        QFile text(root.path() + "/text.sqlite3");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is no database, just some words that fill more than a header would\n");
        text.close();
        QCOMPARE(database_score(text.fileName()), 0LL);
    }

    void adopts_best_candidate_earliest_on_tie() {
        TestDataRoot root;
        const QStringList c = legacy_database_candidates();
        // Six candidate paths, in the order that breaks ties; c[0] lies under the data root and
        // c[2] under the home's Documents folder.
        QCOMPARE(c.size(), 6);
        QCOMPARE(c[0], app_paths().DATA_ROOT + "/04 база данных/arborist_grigory.sqlite3");
        QCOMPARE(c[2], home_->path() +
                           "/Documents/Арборист Григорий/04 база данных/arborist_grigory.sqlite3");
        // c[0] stays absent; c[2] and c[3] tie at 20000, above c[1].
        make_db(c[1], 1, 1, 0);               // 10100
        make_db(c[2], 2, 0, 0, true, false);  // 20000, no photos table
        make_db(c[3], 2, 0, 0);               // 20000, tie: c[2] wins
        const QDateTime old_time(QDate(2020, 1, 2), QTime(3, 4, 5));
        {
            QFile f(c[2]);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old_time, QFileDevice::FileModificationTime));
        }
        prepare_database_location();
        QVERIFY(QFileInfo(app_paths().BACKUP_DIR).isDir());
        QCOMPARE(rows_in(app_paths().DB_PATH, "clients"), 2);
        // Only c[2] lacks a photos table, so -1 shows the earlier of the tied candidates was
        // taken.
        QCOMPARE(rows_in(app_paths().DB_PATH, "photos"), -1);  // the c[2] file, not c[3]
        QCOMPARE(QFileInfo(app_paths().DB_PATH).lastModified(), old_time);
        QVERIFY(log_text().contains("Initial database migration from: " + c[2]));
        // Once the file exists it is never replaced.
        make_db(c[0], 9, 0, 0);
        prepare_database_location();
        QCOMPARE(rows_in(app_paths().DB_PATH, "clients"), 2);
        QVERIFY(log_text().contains("Database already exists, startup migration skipped"));
    }

    void existing_empty_database_stops_adoption() {
        TestDataRoot root;
        // A usable candidate scoring 30300.
        make_db(legacy_database_candidates()[0], 3, 3, 0);
        QDir().mkpath(app_paths().DATA_DIR);
        // A zero-byte file at the database path already counts as existing: its size stays 0 and
        // nothing is copied over it.
        QFile f(app_paths().DB_PATH);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        prepare_database_location();
        QCOMPARE(QFileInfo(app_paths().DB_PATH).size(), 0);
    }

    void nothing_usable_leaves_no_file() {
        TestDataRoot root;
        make_db(legacy_database_candidates()[0], 4, 0, 0, false, true);  // clients only: score 0
        prepare_database_location();
        // A candidate scoring 0 is not copied, and no file is made in its place.
        QVERIFY(!QFileInfo::exists(app_paths().DB_PATH));
        QVERIFY(log_text().contains("No existing database found, a new database will be created"));
    }

    void unwritable_data_root_fails_with_message() {
        TestDataRoot root;
        // A file where the data folder should be: the folders cannot be created.
        QFile blocker(app_paths().DATA_ROOT);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool failed = false;
        try {
            prepare_database_location();
        } catch (const std::exception& e) {
            // Passes only when the thrown text names the data root; no exception leaves failed
            // false.
            failed = QString::fromStdString(e.what()).contains(app_paths().DATA_ROOT);
        }
        QVERIFY(failed);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDataLocation)
#include "test_data_location.moc"
