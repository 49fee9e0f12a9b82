// Opening a database: the schema of a new file, the migration of an older one, settings.
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUuid>
#include <QtTest>
#include <functional>

#include "app/paths.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {

// Runs fn on a plain connection to path, outside Storage (to build or inspect files).
void with_db(const QString& path, const std::function<void(QSqlDatabase&)>& fn) {
    // A fresh random name gives every call its own registered connection, so nested or repeated
    // calls never collide with each other or with the connection Storage holds.
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // If the open fails, QVERIFY records the failure and returns from with_db, so fn never
        // sees an unopened connection.
        QVERIFY(db.open());
        fn(db);
        db.close();
    }
    // Removal comes after the inner block so the QSqlDatabase handle is already destroyed; Qt
    // expects no live handle when a connection is removed.
    QSqlDatabase::removeDatabase(name);
}

// Lists schema objects of one type ("table" or "index") by name, skipping SQLite's own objects
// such as the sqlite_sequence table that AUTOINCREMENT creates, and sorted so two lists can be
// compared directly.
QStringList names(const QSqlDatabase& db, const QString& type) {
    QStringList out;
    for (const Row& r : sql_rows(db,
                                 "SELECT name FROM sqlite_master WHERE type = ?"
                                 " AND name NOT LIKE 'sqlite_%' ORDER BY name",
                                 {type}))
        out << r.text("name");
    return out;
}

// Gives the bare file names, not paths, of the backup folder's files that start with prefix.
QStringList backups(const QString& prefix) {
    return QDir(app_paths().BACKUP_DIR).entryList({prefix + "*"}, QDir::Files);
}

// Every row of every table as text, to compare a database before and after a step.
QStringList dump(const QSqlDatabase& db) {
    QStringList out;
    // Each row becomes "table|col=value|...", with tables in name order and rows in rowid order,
    // so two dumps are equal only if every table holds the same values in the same order.
    for (const QString& table : names(db, "table"))
        for (const Row& r :
             sql_rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
            QStringList cells{table};
            for (const QString& c : r.columns()) cells << c + "=" + r.text(c);
            out << cells.join('|');
        }
    return out;
}

// Matches a lowercase version-4 UUID: the version digit must be 4 and the variant digit one of 8,
// 9, a or b.
const QRegularExpression UUID_V4(
    "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// The shape an older version left: no contact_details, no hidden, none of the model's tables
// or columns, a job with an expenses figure and no lines, and a job whose client is gone.
void write_old_database(const QString& path) {
    // SQLite creates a missing file but not a missing folder, so the data folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    with_db(path, [](QSqlDatabase& db) {
        // The rows give the migration cases: client 1 with a next contact, job 1 with price 1500,
        // paid 1000, expenses 500 and a next contact, job 2 with only price 700, job 3 whose
        // client 99 does not exist, an emptied arborist_name and one call status.
        for (const char* s : {
                 "CREATE TABLE clients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL "
                 "DEFAULT '',"
                 " phone TEXT DEFAULT '', phone2 TEXT DEFAULT '', town TEXT DEFAULT '', address "
                 "TEXT DEFAULT '',"
                 " contact_method TEXT DEFAULT 'Звонок', next_contact TEXT DEFAULT '', note TEXT "
                 "DEFAULT '',"
                 " trees TEXT DEFAULT '', tree_count TEXT DEFAULT '', height TEXT DEFAULT '',"
                 " site_access TEXT DEFAULT '', created_at TEXT DEFAULT CURRENT_TIMESTAMP)",
                 "CREATE TABLE jobs (id INTEGER PRIMARY KEY AUTOINCREMENT, client_id INTEGER NOT "
                 "NULL,"
                 " job_date TEXT NOT NULL, status TEXT DEFAULT 'Запланировано', season TEXT "
                 "DEFAULT 'Лето',"
                 " work_type TEXT DEFAULT '', repeat_rule TEXT DEFAULT 'Однократно', details TEXT "
                 "DEFAULT '',"
                 " price INTEGER DEFAULT 0, paid INTEGER DEFAULT 0, expenses INTEGER DEFAULT 0,"
                 " payment_method TEXT DEFAULT 'Наличные', next_contact TEXT DEFAULT '',"
                 " comment TEXT DEFAULT '', created_at TEXT DEFAULT CURRENT_TIMESTAMP)",
                 "CREATE TABLE photos (id INTEGER PRIMARY KEY AUTOINCREMENT, client_id INTEGER NOT "
                 "NULL,"
                 " file_path TEXT NOT NULL, caption TEXT DEFAULT '')",
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT DEFAULT '')",
                 "CREATE TABLE work_types (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT "
                 "NULL UNIQUE)",
                 "CREATE TABLE call_statuses (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT "
                 "NULL DEFAULT '',"
                 " client_id INTEGER NOT NULL, job_id INTEGER NOT NULL DEFAULT 0,"
                 " call_date TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '',"
                 " processed_at TEXT DEFAULT '', last_call_at TEXT DEFAULT '', result TEXT DEFAULT "
                 "'',"
                 " comment TEXT DEFAULT '', UNIQUE (kind, client_id, job_id, call_date))",
                 "INSERT INTO clients (name, phone, next_contact) VALUES ('Анна', '123', "
                 "'2024-05-01')",
                 "INSERT INTO work_types (name) VALUES ('Кронирование')",
                 "INSERT INTO jobs (client_id, job_date, work_type, price, paid, expenses, "
                 "next_contact)"
                 " VALUES (1, '2024-04-01', 'Кронирование', 1500, 1000, 500, '2024-06-01')",
                 "INSERT INTO jobs (client_id, job_date, price) VALUES (1, '2024-04-02', 700)",
                 "INSERT INTO jobs (client_id, job_date, expenses, next_contact)"
                 " VALUES (99, '2024-04-03', 100, '2024-07-01')",
                 "INSERT INTO settings (key, value) VALUES ('arborist_name', '')",
                 "INSERT INTO call_statuses (kind, client_id, job_id, call_date, status)"
                 " VALUES ('Работа', 1, 1, '2024-06-01', 'Работа назначена')",
             })
            sql_exec_plain(db, QString::fromUtf8(s));
    });
}

}  // namespace

// Each private slot is one test case; every case opens its own TestDataRoot first, so no files
// carry over from one case to the next.
class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void new_database_gets_whole_schema();
    void deletions_cascade_and_ids_are_not_reused();
    void settings_read_write_and_defaults();
    void old_database_migrates_once_with_safety_copies();
    void migrate_is_idempotent();
    void file_without_the_sum_indexes_gains_them();
    void rows_written_by_others_are_completed_at_next_start();
    void upsert_reminder_keeps_one_row_per_owner();
    void unopenable_database_throws();
    void mapped_reads_last_only_while_asked();
};

void TestSchema::new_database_gets_whole_schema() {
    TestDataRoot root;
    Storage s;
    // The exact table set, in the alphabetical order that names() returns, so an extra or missing
    // table fails the case.
    QCOMPARE(names(s.conn, "table"),
             QStringList({"call_statuses", "client_papers", "clients", "expense_categories", "jobs",
                          "paper_numbers", "photos", "reminders", "settings", "work_expenses",
                          "work_types"}));
    const QStringList indexes = names(s.conn, "index");
    // Indexes are checked by containment only, so indexes other than these do not fail it.
    for (const char* idx :
         {"idx_jobs_client", "idx_jobs_date", "idx_jobs_next_contact", "idx_jobs_date_sums",
          "idx_jobs_client_sums", "idx_clients_next_contact", "idx_call_statuses_lookup"})
        QVERIFY2(indexes.contains(idx), idx);
    // Foreign keys must be on for the cascades that deletions_cascade_and_ids_are_not_reused
    // relies on.
    QCOMPARE(sql_scalar(s.conn, "PRAGMA foreign_keys").toInt(), 1);
    QCOMPARE(sql_scalar(s.conn, "PRAGMA journal_mode").toString(), QString("wal"));

    QStringList types;
    // The work types are seeded in WORK_TYPES order by id, each with its own version-4 uuid and a
    // creation stamp.
    for (const Row& r : s.rows("SELECT name, uuid, created_at FROM work_types ORDER BY id")) {
        types << r.text("name");
        QVERIFY(UUID_V4.match(r.text("uuid")).hasMatch());
        QVERIFY(!r.text("created_at").isEmpty());
    }
    QCOMPARE(types, WORK_TYPES);

    // The defaults, beside the marks of how far the rows have been completed.
    QCOMPARE(s.rows("SELECT key FROM settings WHERE key <> 'model_filled_through'").size(), 7);
    // Defaults are seeded values: arborist_phone exists with an empty value, so the fallback "x"
    // is not used; setting() returns the fallback only for a key that is missing altogether.
    QCOMPARE(s.setting("arborist_name"), QString("Григорий"));
    QCOMPARE(s.setting("arborist_specialization"), QString("Арборист"));
    QCOMPARE(s.setting("arborist_phone", "x"), QString(""));
    QCOMPARE(s.setting("call_message_template"),
             QString("Здравствуйте, {Имя}! Напоминаю о сезонных работах в саду. {Описание}. "
                     "Если актуально, можем подобрать удобную дату."));
    // Exactly one "Другое" category is seeded; migrated expense figures are filed under it.
    QCOMPARE(s.rows("SELECT id FROM expense_categories WHERE name = 'Другое'").size(), 1);
    // A file without any data gets no safety copy.
    QVERIFY(QDir(app_paths().BACKUP_DIR).entryList(QDir::Files).isEmpty());
}

void TestSchema::deletions_cascade_and_ids_are_not_reused() {
    TestDataRoot root;
    Storage s;
    // add_client and add_job return the new row ids; the expenses and next_contact values give
    // each job an expense line and a reminder for the deletions below to remove.
    const long long client = s.add_client({{"name", "Пётр"}, {"next_contact", "2025-01-01"}});
    const long long job = s.add_job({{"client_id", client},
                                     {"job_date", "2025-01-02"},
                                     {"expenses", 10},
                                     {"next_contact", "2025-02-01"}});
    const long long other = s.add_job({{"client_id", client},
                                       {"job_date", "2025-01-03"},
                                       {"expenses", 5},
                                       {"next_contact", "2025-03-01"}});
    // The photo and the call status point at both the client and the job, so either deletion path
    // could reach them.
    sql_exec(s.conn, "INSERT INTO photos (client_id, job_id, file_path) VALUES (?, ?, 'x.jpg')",
             {client, job});
    sql_exec(s.conn,
             "INSERT INTO call_statuses (kind, client_id, job_id, call_date) VALUES ('Работа', ?, "
             "?, '')",
             {client, job});
    auto count = [&s](const QString& sql, long long id) {
        return sql_scalar(s.conn, sql, {id}).toLongLong();
    };
    // Deleting a job takes its lines and reminder with it; nothing refuses the deletion.
    sql_exec(s.conn, "DELETE FROM jobs WHERE id = ?", {other});
    QCOMPARE(count("SELECT COUNT(*) FROM work_expenses WHERE job_id = ?", other), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM reminders WHERE job_id = ?", other), 0);
    // Deleting the client must reach its jobs, photos, call statuses and reminders, and through
    // the deleted job the lines of job as well.
    sql_exec(s.conn, "DELETE FROM clients WHERE id = ?", {client});
    for (const char* table : {"jobs", "photos", "call_statuses", "reminders"})
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE client_id = ?").arg(table), client),
            0);
    QCOMPARE(count("SELECT COUNT(*) FROM work_expenses WHERE job_id = ?", job), 0);
    // The clients table is empty again at this point; a plain rowid would hand out the next id
    // after the largest one left, which could repeat the deleted client's id, whereas this one
    // must be larger.
    QVERIFY(s.add_client({{"name", "Новый"}}) > client);
}

void TestSchema::settings_read_write_and_defaults() {
    TestDataRoot root;
    {
        // The pinned time is what Storage writes into created_at and updated_at, which the last
        // checks read back.
        PinnedClock clock(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0)));
        Storage s;
        QCOMPARE(s.setting("no_such_key", "запасное"), QString("запасное"));
        // With no fallback, a missing key gives an empty QString.
        QCOMPARE(s.setting("no_such_key"), QString());
        s.set_setting("print_export_maximized", "1");
        // An empty value is still a stored row, so the next start must not replace it with a
        // default.
        s.set_setting("arborist_city", "");
        // The default row is removed behind Storage's back; the closing brace then closes this
        // Storage before the next one opens the same file.
        sql_exec(s.conn, "DELETE FROM settings WHERE key = 'arborist_name'");
    }
    PinnedClock later(QDateTime(QDate(2025, 3, 2), QTime(11, 0, 0)));
    Storage s;
    // Defaults fill only keys that are missing: the emptied city stays "", the deleted name is
    // seeded again.
    QCOMPARE(s.setting("arborist_city", "x"), QString(""));     // emptied stays empty
    QCOMPARE(s.setting("arborist_name"), QString("Григорий"));  // deleted comes back
    // Overwriting an existing key keeps its first created_at (the 10:00 clock) and moves only
    // updated_at to the new clock.
    s.set_setting("print_export_maximized", "0");
    const OptRow r = s.row("SELECT * FROM settings WHERE key = 'print_export_maximized'");
    QVERIFY(r);
    QCOMPARE(r->text("value"), QString("0"));
    QCOMPARE(r->text("created_at"), QString("2025-03-01T10:00:00"));
    QCOMPARE(r->text("updated_at"), QString("2025-03-02T11:00:00"));
}

void TestSchema::old_database_migrates_once_with_safety_copies() {
    TestDataRoot root;
    const QString path = app_paths().DB_PATH;
    write_old_database(path);
    {
        // Opening a file with the old shape runs every pending migration step before the
        // constructor returns.
        Storage s(path);
        QVERIFY(table_columns(s.conn, "clients").contains("contact_details"));
        QVERIFY(table_columns(s.conn, "call_statuses").contains("hidden"));
        QCOMPARE(s.rows("SELECT name FROM work_types").size(), 1);  // its own list is kept
        QCOMPARE(s.rows("SELECT id FROM clients").size(), 1);       // no demo data
        // The old file's empty arborist_name is kept rather than replaced by the default.
        QCOMPARE(s.setting("arborist_name", "x"), QString(""));

        const OptRow job = s.row("SELECT * FROM jobs WHERE id = 1");
        QVERIFY(job);
        // Money moves to kopecks at 100 per unit: 1500 becomes 150000, 1000 becomes 100000, 500
        // becomes 50000.
        QCOMPARE(job->integer("price_kopecks"), 150000);
        QCOMPARE(job->integer("paid_kopecks"), 100000);
        QCOMPARE(job->integer("expenses_kopecks"), 50000);
        // The job's work_type text "Кронирование" is matched to the one work type row, and that
        // row's uuid is stored on the job.
        QCOMPARE(job->text("work_type_uuid"), s.row("SELECT uuid FROM work_types")->text("uuid"));
        // An old expenses figure becomes one line under "Другое" with LEGACY_EXPENSE_COMMENT; job
        // 2 had the default expenses of 0 and gets no line.
        const Rows lines = s.rows(
            "SELECT e.amount_kopecks, e.comment, c.name FROM work_expenses e"
            " LEFT JOIN expense_categories c ON c.id = e.category_id WHERE e.job_id = 1");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].integer("amount_kopecks"), 50000);
        QCOMPARE(lines[0].text("comment"), LEGACY_EXPENSE_COMMENT);
        QCOMPARE(lines[0].text("name"), QString("Другое"));
        QCOMPARE(s.rows("SELECT id FROM work_expenses WHERE job_id = 2").size(), 0);

        // A job's next_contact becomes a reminder tied to that job (2024-06-01); the client's own
        // next_contact becomes one with a null job_id (2024-05-01).
        QCOMPARE(s.rows("SELECT id FROM reminders WHERE client_id = 1 AND job_id = 1"
                        " AND due_date = '2024-06-01'")
                     .size(),
                 1);
        QCOMPARE(s.rows("SELECT id FROM reminders WHERE client_id = 1 AND job_id IS NULL"
                        " AND due_date = '2024-05-01'")
                     .size(),
                 1);
        // Job 3 has a next_contact too, but its client 99 does not exist, so the total stays at 2.
        QCOMPARE(s.rows("SELECT id FROM reminders").size(), 2);  // the orphan job gets none
        // Every job, the orphan one included, and every call status must end up with a version-4
        // uuid; QVERIFY2 prints the value that fails.
        for (const Row& r :
             s.rows("SELECT uuid FROM jobs UNION ALL SELECT uuid FROM call_statuses"))
            QVERIFY2(UUID_V4.match(r.text("uuid")).hasMatch(), qPrintable(r.text("uuid")));
    }
    // Each of the three steps leaves exactly one safety copy under its own prefix.
    const QStringList model = backups("before_portable_model_");
    const QStringList v102 = backups("before_schema_1_0_2_");
    const QStringList v103 = backups("before_schema_1_0_3_");
    QCOMPARE(model.size(), 1);
    QCOMPARE(v102.size(), 1);
    QCOMPARE(v103.size(), 1);
    // A copy's name is its prefix, eight digits, an underscore, six digits and ".sqlite3".
    QVERIFY(QRegularExpression("^before_schema_1_0_2_\\d{8}_\\d{6}\\.sqlite3$")
                .match(v102[0])
                .hasMatch());
    // Each copy holds the database as it was before its own step.
    with_db(QDir(app_paths().BACKUP_DIR).filePath(model[0]), [](QSqlDatabase& db) {
        QVERIFY(!table_exists(db, "reminders"));
        QCOMPARE(sql_scalar(db, "SELECT COUNT(*) FROM jobs").toInt(), 3);
    });
    // The 1_0_2 copy was taken after the model step, since reminders exists, but before
    // contact_details was added.
    with_db(QDir(app_paths().BACKUP_DIR).filePath(v102[0]), [](QSqlDatabase& db) {
        QVERIFY(table_exists(db, "reminders"));
        QVERIFY(!table_columns(db, "clients").contains("contact_details"));
    });

    // A second opening finds nothing pending, so the count of backup files must not change.
    const int files = QDir(app_paths().BACKUP_DIR).entryList(QDir::Files).size();
    { Storage again(path); }
    QCOMPARE(QDir(app_paths().BACKUP_DIR).entryList(QDir::Files).size(), files);
}

void TestSchema::migrate_is_idempotent() {
    TestDataRoot root;
    write_old_database(app_paths().DB_PATH);
    Storage s;
    const QStringList before = dump(s.conn);
    // Running the migration again on the migrated file must change no value in any table and leave
    // no step pending.
    portable_model::migrate(s.conn);
    QCOMPARE(dump(s.conn), before);
    QVERIFY(!portable_model::schema_change_pending(s.conn));
}

// A file written before the reports' indexes existed gets them at its next opening, with every
// row as it was, and the sums read from them.
void TestSchema::file_without_the_sum_indexes_gains_them() {
    TestDataRoot root;
    const QString path = app_paths().DB_PATH;
    write_old_database(path);
    ReportSums sums_before;
    {
        Storage first(path);
        // The sums read with the indexes in place are the baseline for the sums read after they
        // are rebuilt.
        sums_before = first.report_sums("2024-01-01", "2024-12-31", 12);
    }
    QStringList before;
    // The indexes are dropped through a plain connection so that Storage does not recreate them
    // before the dump is taken.
    with_db(path, [&before](QSqlDatabase& db) {
        sql_exec_plain(db, "DROP INDEX idx_jobs_date_sums");
        sql_exec_plain(db, "DROP INDEX idx_jobs_client_sums");
        before = dump(db);
    });
    // Opening again must add the two indexes back without touching any row, as the dump comparison
    // below checks.
    Storage again(path);
    const QStringList indexes = names(again.conn, "index");
    QVERIFY(indexes.contains("idx_jobs_date_sums"));
    QVERIFY(indexes.contains("idx_jobs_client_sums"));
    QCOMPARE(dump(again.conn), before);
    const ReportSums sums = again.report_sums("2024-01-01", "2024-12-31", 12);
    QCOMPARE(sums, sums_before);
    // Only job 1 paid anything (1000 in the old file); its job_date 2024-04-01 puts the whole sum
    // in the single month 2024-04.
    QCOMPARE(sums.income, 1000);  // the job of the client that is gone counts nowhere
    QCOMPARE(sums.months, (std::vector<std::pair<QString, long long>>{{"2024-04", 1000}}));
}

// A start looks only at rows added since the last one; rows that another program wrote with the
// base columns after it must still be completed, and without marks the whole file is.
void TestSchema::rows_written_by_others_are_completed_at_next_start() {
    TestDataRoot root;
    const QString path = app_paths().DB_PATH;
    write_old_database(path);
    { Storage first(path); }
    with_db(path, [](QSqlDatabase& db) {
        // These rows carry only the old columns: no uuid, no kopecks and no expense lines or
        // reminders.
        sql_exec_plain(db,
                       "INSERT INTO clients (name, next_contact) VALUES ('Борис', '2025-03-01')");
        sql_exec_plain(db,
                       "INSERT INTO jobs (client_id, job_date, price, expenses, next_contact)"
                       " SELECT id, '2025-02-01', 900, 300, '2025-04-01' FROM clients"
                       " WHERE name = 'Борис'");
    });
    {
        // The next start fills the new rows: price 900 becomes 90000, expenses 300 become one line
        // of 30000, and each next_contact becomes a reminder.
        Storage s(path);
        const OptRow job = s.row("SELECT * FROM jobs WHERE job_date = '2025-02-01'");
        QVERIFY(job);
        QVERIFY(UUID_V4.match(job->text("uuid")).hasMatch());
        QCOMPARE(job->integer("price_kopecks"), 90000);
        QCOMPARE(s.rows("SELECT id FROM work_expenses WHERE job_id = ? AND amount_kopecks = 30000",
                        {job->integer("id")})
                     .size(),
                 1);
        QCOMPARE(s.rows("SELECT id FROM reminders WHERE job_id = ? AND due_date = '2025-04-01'",
                        {job->integer("id")})
                     .size(),
                 1);
        QCOMPARE(s.rows("SELECT r.id FROM reminders r JOIN clients c ON c.id = r.client_id"
                        " WHERE c.name = 'Борис' AND r.job_id IS NULL")
                     .size(),
                 1);
        // The marks gone (a file from an older version): every row is looked at again.
        sql_exec_plain(s.conn, "DELETE FROM settings WHERE key = 'model_filled_through'");
        // Blanking job 2's uuid and price_kopecks shows whether a start without marks reaches an
        // old row; its price of 700 must come back as 70000.
        sql_exec_plain(s.conn, "UPDATE jobs SET uuid = NULL, price_kopecks = NULL WHERE id = 2");
    }
    {
        Storage again(path);
        const OptRow old_job = again.row("SELECT uuid, price_kopecks FROM jobs WHERE id = 2");
        QVERIFY(UUID_V4.match(old_job->text("uuid")).hasMatch());
        QCOMPARE(old_job->integer("price_kopecks"), 70000);
    }
    // Nothing added since: a setting written without its stamps still gets them.
    with_db(path, [](QSqlDatabase& db) {
        // Inserted with only key and value, so both stamp columns start out empty.
        sql_exec_plain(db, "INSERT INTO settings (key, value) VALUES ('written_elsewhere', '1')");
    });
    Storage last(path);
    const OptRow setting = last.row("SELECT * FROM settings WHERE key = 'written_elsewhere'");
    QVERIFY(setting);
    QVERIFY(!setting->text("created_at").isEmpty());
    QVERIFY(!setting->text("updated_at").isEmpty());
}

void TestSchema::upsert_reminder_keeps_one_row_per_owner() {
    TestDataRoot root;
    Storage s;
    const long long client = s.add_client({{"name", "Вера"}});
    const long long job = s.add_job({{"client_id", client}, {"job_date", "2025-01-01"}});
    auto reminders = [&]() {
        // ifnull(job_id, 0) sorts the client's own reminder (null job) before the job's one, so
        // r[0] is the client row and r[1] the job row.
        return s.rows("SELECT * FROM reminders WHERE client_id = ? ORDER BY ifnull(job_id, 0)",
                      {client});
    };
    // A second upsert for the same owner replaces the date instead of adding a row: 2025-05-01
    // gives way to 2025-06-01.
    portable_model::upsert_reminder(s.conn, client, std::nullopt, "2025-05-01");
    portable_model::upsert_reminder(s.conn, client, std::nullopt, "2025-06-01");
    // The optional reason and stamp are stored as given.
    portable_model::upsert_reminder(s.conn, client, job, "2025-07-01", "обрезка",
                                    "2025-01-01T09:00:00");
    Rows r = reminders();
    QCOMPARE(r.size(), 2);
    QVERIFY(r[0].is_null("job_id"));
    QCOMPARE(r[0].text("due_date"), QString("2025-06-01"));
    QCOMPARE(r[1].text("reason"), QString("обрезка"));
    QCOMPARE(r[1].text("updated_at"), QString("2025-01-01T09:00:00"));

    // An outcome stays with its date and is cleared when the date moves.
    sql_exec(s.conn,
             "UPDATE reminders SET status = 'Работа назначена', hidden = 1 WHERE job_id = ?",
             {job});
    // Upserting the same date keeps the outcome written by the UPDATE above.
    portable_model::upsert_reminder(s.conn, client, job, "2025-07-01", "обрезка");
    QCOMPARE(reminders()[1].text("status"), QString("Работа назначена"));
    // Moving the date to 2025-08-01 clears the status and resets hidden to 0.
    portable_model::upsert_reminder(s.conn, client, job, "2025-08-01");
    r = reminders();
    QCOMPARE(r[1].text("status"), QString(""));
    QCOMPARE(r[1].integer("hidden"), 0);

    // An empty date keeps the row, with an empty due date.
    portable_model::upsert_reminder(s.conn, client, job, "");
    portable_model::upsert_reminder(s.conn, client, std::nullopt, "");
    r = reminders();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].text("due_date"), QString(""));
    QCOMPARE(r[1].text("due_date"), QString(""));
}

void TestSchema::unopenable_database_throws() {
    TestDataRoot root;
    // A folder at the database path cannot be opened as SQLite, so opening it must fail.
    const QString folder = QDir(root.path()).filePath("a_folder.sqlite3");
    QDir().mkpath(folder);
    const QStringList connections = QSqlDatabase::connectionNames();
    // The failure must surface as StorageError and leave no named connection registered, as the
    // comparison of connection names below shows.
    QVERIFY_THROWS_EXCEPTION(StorageError, Storage{folder});
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
}

void TestSchema::mapped_reads_last_only_while_asked() {
    TestDataRoot root;
    Storage storage;
    // mmap_size reports how many bytes of the file SQLite may read through memory mapping; 0 means
    // none.
    const auto mapped = [&storage] {
        return sql_scalar(storage.conn, QStringLiteral("PRAGMA mmap_size")).toLongLong();
    };
    // The start's own steps read through the map; the open store no longer maps the file.
    QCOMPARE(mapped(), 0);
    const long long id = storage.add_client({{"name", "Анна"}});
    {
        // While a MappedReads object lives, the store maps the file; once it is destroyed, the map
        // size drops back to 0.
        const MappedReads reads(storage);
        QVERIFY(mapped() > 0);
        QCOMPARE(storage.client(id)->text("name"), QStringLiteral("Анна"));
        // A write made while the map is on must still be visible after the map is gone.
        storage.update_client(id, {{"name", "Анна Петровна"}});
    }
    QCOMPARE(mapped(), 0);
    QCOMPARE(storage.client(id)->text("name"), QStringLiteral("Анна Петровна"));
}

// Builds a main without a GUI application; the moc include below is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
