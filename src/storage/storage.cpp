// Opening the database, the base schema, its column migrations, generic rows and settings.
#include "storage/storage.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>
#include <utility>

#include "app/clock.h"
#include "app/log.h"
#include "storage/papers.h"
#include "storage/portable_model.h"
#include "storage/safety_copy.h"
#include "storage/sql.h"
#include "storage/store_util.h"

namespace {

// These run in this order on every start inside one transaction. IF NOT EXISTS makes each one a
// no-op on an existing database, so a column changed here never reaches an old file.
// migrate_schema adds columns there.
const char* const BASE_TABLES[] = {
    "CREATE TABLE IF NOT EXISTS clients ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL DEFAULT '',"
    " phone TEXT DEFAULT '',"
    " phone2 TEXT DEFAULT '',"
    " town TEXT DEFAULT '',"
    " address TEXT DEFAULT '',"
    " contact_method TEXT DEFAULT 'Звонок',"
    " contact_details TEXT DEFAULT '',"
    " next_contact TEXT DEFAULT '',"
    " note TEXT DEFAULT '',"
    " trees TEXT DEFAULT '',"
    " tree_count TEXT DEFAULT '',"
    " height TEXT DEFAULT '',"
    " site_access TEXT DEFAULT '',"
    " created_at TEXT DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS jobs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " client_id INTEGER NOT NULL REFERENCES clients(id) ON DELETE CASCADE,"
    " job_date TEXT NOT NULL,"
    " status TEXT DEFAULT 'Запланировано',"
    " season TEXT DEFAULT 'Лето',"
    " work_type TEXT DEFAULT '',"
    " repeat_rule TEXT DEFAULT 'Однократно',"
    " details TEXT DEFAULT '',"
    " price INTEGER DEFAULT 0,"
    " paid INTEGER DEFAULT 0,"
    " expenses INTEGER DEFAULT 0,"
    " payment_method TEXT DEFAULT 'Наличные',"
    " next_contact TEXT DEFAULT '',"
    " comment TEXT DEFAULT '',"
    " created_at TEXT DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS photos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " client_id INTEGER NOT NULL REFERENCES clients(id) ON DELETE CASCADE,"
    " file_path TEXT NOT NULL,"
    " caption TEXT DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY,"
    " value TEXT DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS work_types ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS call_statuses ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " kind TEXT NOT NULL DEFAULT '',"
    " client_id INTEGER NOT NULL REFERENCES clients(id) ON DELETE CASCADE,"
    " job_id INTEGER NOT NULL DEFAULT 0,"
    " call_date TEXT NOT NULL DEFAULT '',"
    " status TEXT NOT NULL DEFAULT '',"
    " processed_at TEXT DEFAULT '',"
    " last_call_at TEXT DEFAULT '',"
    " result TEXT DEFAULT '',"
    " comment TEXT DEFAULT '',"
    " hidden INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (kind, client_id, job_id, call_date))",
    "CREATE INDEX IF NOT EXISTS idx_jobs_client ON jobs(client_id)",
    "CREATE INDEX IF NOT EXISTS idx_jobs_date ON jobs(job_date)",
    "CREATE INDEX IF NOT EXISTS idx_jobs_next_contact ON jobs(next_contact)",
    // Open jobs only (few, where most are done): the Today page's overdue count reads this
    // instead of every job of every year.
    "CREATE INDEX IF NOT EXISTS idx_jobs_open ON jobs(job_date, client_id)"
    " WHERE ifnull(status, '') NOT IN ('Отменено', 'Выполнено')",
    // The reports' sums read only these, so a year of jobs is summed from the indexes alone:
    // by date for the period and the months, by client for the first and the completed jobs.
    "CREATE INDEX IF NOT EXISTS idx_jobs_date_sums ON jobs(job_date, status, work_type, paid,"
    " client_id)",
    "CREATE INDEX IF NOT EXISTS idx_jobs_client_sums ON jobs(client_id, job_date, status, paid)",
    "CREATE INDEX IF NOT EXISTS idx_clients_next_contact ON clients(next_contact)",
    "CREATE INDEX IF NOT EXISTS idx_call_statuses_lookup"
    " ON call_statuses(kind, client_id, job_id, call_date)",
};

// Each one is inserted only when its key is absent, so values the user changed survive every
// start.
const std::pair<const char*, const char*> DEFAULT_SETTINGS[] = {
    {"arborist_name", "Григорий"},
    {"arborist_specialization", "Арборист"},
    {"arborist_phone", ""},
    {"arborist_city", ""},
    {"arborist_company", ""},
    {"arborist_note", ""},
    {"call_message_template",
     "Здравствуйте, {Имя}! Напоминаю о сезонных работах в саду. {Описание}. Если актуально, "
     "можем подобрать удобную дату."},
};

}  // namespace

// ReadOnly also opens the file with QSQLITE_OPEN_READONLY and leaves its journal mode alone.
Storage::Storage(const QString& path, StartUp start_up)
    : db_path(path), read_only_(start_up == StartUp::ReadOnly) {
    // Any mode but Full only opens the connection: no folders are created, no schema is applied
    // and nothing is seeded.
    if (start_up != StartUp::Full) {
        // SQLite would create an empty file for a missing one; that is no database to read.
        if (!QFileInfo(db_path).isFile())
            throw StorageError(QStringLiteral("Файл базы данных не найден: ") + db_path);
        open_connection();
        return;
    }
    const AppPaths& p = app_paths();
    // The database's own folder is listed because db_path need not lie inside DB_DIR.
    const QStringList folders = {p.DB_DIR,     QFileInfo(db_path).absolutePath(),
                                 p.BACKUP_DIR, p.EXPORT_DIR,
                                 p.PHOTO_DIR,  p.THUMB_DIR};
    for (const QString& folder : folders)
        if (!QDir().mkpath(folder))
            throw StorageError(QStringLiteral("Не удалось создать папку: ") + folder);
    try {
        open_connection();
        const MappedReads mapped(*this);
        init_schema();
        seed();
        ensure_local_photos();
    } catch (...) {
        close_connection();
        throw;
    }
}

Storage::~Storage() {
    close_connection();
}

void Storage::open_connection() {
    close_connection();
    // A fresh UUID on each open makes the connection name unique, so several Storage objects, or a
    // reopen, never collide in Qt's global connection registry.
    connection_name_ =
        QStringLiteral("kronlist_storage_") + QUuid::createUuid().toString(QUuid::Id128);
    conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
    conn.setDatabaseName(db_path);
    if (read_only_) conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!conn.open())
        throw StorageError(QStringLiteral("Не удалось открыть базу данных ") + db_path +
                           QStringLiteral(": ") + conn.lastError().text());
    // SQLite leaves foreign keys off on each new connection, so this must run on every open for ON
    // DELETE CASCADE to remove a client's jobs, photos and call statuses.
    sql_exec_plain(conn, QStringLiteral("PRAGMA foreign_keys = ON"));
    // Switching the journal mode writes to the file; a reader takes the file's mode as it is.
    if (!read_only_) sql_exec_plain(conn, QStringLiteral("PRAGMA journal_mode = WAL"));
    // A negative cache_size counts kibibytes, so this sets about 8 MB of page cache.
    sql_exec_plain(conn, QStringLiteral("PRAGMA cache_size = -8000"));
    diagnostic_log(QStringLiteral("Storage opened database: ") + db_path);
}

void Storage::set_mapped_reads(bool on) noexcept {
    // More than any database this program keeps: the whole file is mapped.
    constexpr long long MAPPED_BYTES = 1LL << 30;
    try {
        // A value of zero turns memory mapping off again. A failure is only logged, so the caller
        // never sees it.
        sql_exec_plain(conn, QStringLiteral("PRAGMA mmap_size = ") +
                                 QString::number(on ? MAPPED_BYTES : 0));
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Mapped reads not switched: ") + QString::fromUtf8(e.what()));
    }
}

void Storage::close_connection() {
    // This is called from open_connection, from the destructor and from the start's catch. An
    // empty name means nothing is open.
    if (connection_name_.isEmpty()) return;
    conn.close();
    // The handle is dropped before removeDatabase, because Qt warns and keeps the connection alive
    // while a QSqlDatabase still refers to it.
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_name_);
    connection_name_.clear();
}

void Storage::init_schema() {
    // This is checked before the base tables run, since they create work_types. Its absence marks
    // a new database, which then gets the default work types.
    const bool had_work_types = table_exists(conn, QStringLiteral("work_types"));
    {
        Transaction tx(conn);
        for (const char* statement : BASE_TABLES)
            sql_exec_plain(conn, QString::fromUtf8(statement));
        tx.commit();
    }
    // The order matters: base tables first, then the portable model with its safety copy, then
    // column migrations and the papers table, then defaults, and portable_model::migrate again
    // after those inserts.
    portable_model::migrate_with_safety_copy(conn, db_path, app_paths().BACKUP_DIR);
    migrate_schema();
    ensure_papers_table(conn, db_path, app_paths().BACKUP_DIR, !had_work_types);
    {
        Transaction tx(conn);
        if (!had_work_types) {
            for (const QString& name : WORK_TYPES)
                sql_exec(conn, "INSERT INTO work_types (name) VALUES (?)", {name});
            diagnostic_log(QStringLiteral("Work types initialized for new database: %1")
                               .arg(WORK_TYPES.size()));
        }
        for (const auto& [key, value] : DEFAULT_SETTINGS)
            sql_exec(conn,
                     "INSERT INTO settings (key, value) SELECT ?, ?"
                     " WHERE NOT EXISTS (SELECT 1 FROM settings WHERE key = ?)",
                     {QString::fromUtf8(key), nonnull(QString::fromUtf8(value)),
                      QString::fromUtf8(key)});
        tx.commit();
    }
    portable_model::migrate(conn);
}

void Storage::migrate_schema() {
    const QString backup_dir = app_paths().BACKUP_DIR;
    // Each check reads the live columns, so a step already applied is skipped, and its safety copy
    // is taken only when the column is actually added.
    if (!table_columns(conn, QStringLiteral("clients"))
             .contains(QStringLiteral("contact_details"))) {
        // The copy is taken before the ALTER, so the file as it was before the change is kept in
        // BACKUP_DIR.
        make_safety_copy(conn, db_path, backup_dir, QStringLiteral("before_schema_1_0_2_"));
        sql_exec_plain(
            conn, QStringLiteral("ALTER TABLE clients ADD COLUMN contact_details TEXT DEFAULT ''"));
    }
    if (!table_columns(conn, QStringLiteral("call_statuses")).contains(QStringLiteral("hidden"))) {
        make_safety_copy(conn, db_path, backup_dir, QStringLiteral("before_schema_1_0_3_"));
        sql_exec_plain(conn, QStringLiteral("ALTER TABLE call_statuses ADD COLUMN hidden INTEGER "
                                            "NOT NULL DEFAULT 0"));
    }
}

Rows Storage::rows(const QString& sql, const QVariantList& params) const {
    return sql_rows(conn, sql, params);
}

OptRow Storage::row(const QString& sql, const QVariantList& params) const {
    return sql_row(conn, sql, params);
}

QString Storage::setting(const QString& key, const QString& default_value) const {
    const OptRow r = sql_row(conn, "SELECT value FROM settings WHERE key = ?", {key});
    // A missing key gives default_value, while a stored NULL value gives empty text, not the
    // default.
    return r ? r->text(QStringLiteral("value")) : default_value;
}

void Storage::set_setting(const QString& key, const QString& value) {
    // One timestamp serves as both created_at and updated_at of a new key.
    const QString now = now_iso();
    Transaction tx(conn);
    const QSqlQuery q =
        sql_exec(conn, "UPDATE settings SET value = ?, updated_at = ? WHERE key = ?",
                 {nonnull(value), now, key});
    // The update runs first and the insert only when no row matched, both in one transaction, so
    // the key ends with one row. SQLite counts a row whose value is unchanged as affected, so no
    // duplicate insert follows.
    if (q.numRowsAffected() == 0)
        sql_exec(conn,
                 "INSERT INTO settings (key, value, created_at, updated_at) VALUES (?, ?, ?, ?)",
                 {key, nonnull(value), now, now});
    tx.commit();
}
