#include "storage/portable_model.h"

#include <QUuid>

#include "app/clock.h"
#include "app/log.h"
#include "storage/safety_copy.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

namespace portable_model {
namespace {

// A version-4 UUID built by SQLite per row, so filling thousands of rows is one statement.
const QString UUID_SQL = QStringLiteral(
    "(lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
    "substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) || "
    "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))");

struct ModelTable {
    const char* name;
    const char* create;
};

const ModelTable MODEL_TABLES[] = {
    {"reminders",
     "CREATE TABLE IF NOT EXISTS reminders ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " uuid TEXT,"
     " client_id INTEGER NOT NULL REFERENCES clients(id) ON DELETE CASCADE,"
     " job_id INTEGER REFERENCES jobs(id) ON DELETE CASCADE,"
     " due_date TEXT NOT NULL DEFAULT '',"
     " reason TEXT NOT NULL DEFAULT '',"
     " status TEXT NOT NULL DEFAULT '',"
     " processed_at TEXT NOT NULL DEFAULT '',"
     " last_call_at TEXT NOT NULL DEFAULT '',"
     " result TEXT NOT NULL DEFAULT '',"
     " hidden INTEGER NOT NULL DEFAULT 0,"
     " created_at TEXT,"
     " updated_at TEXT)"},
    {"expense_categories",
     "CREATE TABLE IF NOT EXISTS expense_categories ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " uuid TEXT,"
     " name TEXT NOT NULL UNIQUE,"
     " sort_order INTEGER NOT NULL DEFAULT 0,"
     " archived INTEGER NOT NULL DEFAULT 0,"
     " created_at TEXT,"
     " updated_at TEXT)"},
    // category_id carries no foreign key: a line keeps its category id even when a restore or
    // import brings lines without their category, and readers show "Другое" then.
    {"work_expenses",
     "CREATE TABLE IF NOT EXISTS work_expenses ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " uuid TEXT,"
     " job_id INTEGER NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,"
     " category_id INTEGER,"
     " amount_kopecks INTEGER NOT NULL DEFAULT 0,"
     " comment TEXT NOT NULL DEFAULT '',"
     " created_at TEXT,"
     " updated_at TEXT)"},
};

struct ModelColumn {
    const char* table;
    const char* column;
    const char* declaration;
};

// Added to tables of the base schema. Kopeck amounts have no default on purpose: a row
// inserted with rouble figures only is recognisable and gets its kopecks filled here.
const ModelColumn MODEL_COLUMNS[] = {
    {"clients", "uuid", "TEXT"},
    {"clients", "updated_at", "TEXT"},
    {"clients", "archived_at", "TEXT"},
    {"jobs", "uuid", "TEXT"},
    {"jobs", "price_kopecks", "INTEGER"},
    {"jobs", "paid_kopecks", "INTEGER"},
    {"jobs", "expenses_kopecks", "INTEGER"},
    {"jobs", "next_contact_reason", "TEXT DEFAULT ''"},
    {"jobs", "work_type_uuid", "TEXT"},
    {"jobs", "updated_at", "TEXT"},
    {"photos", "job_id", "INTEGER REFERENCES jobs(id) ON DELETE CASCADE"},
    {"photos", "uuid", "TEXT"},
    {"photos", "category", "TEXT"},
    {"photos", "created_at", "TEXT"},
    {"photos", "updated_at", "TEXT"},
    {"settings", "created_at", "TEXT"},
    {"settings", "updated_at", "TEXT"},
    {"work_types", "uuid", "TEXT"},
    {"work_types", "created_at", "TEXT"},
    {"work_types", "updated_at", "TEXT"},
    {"call_statuses", "uuid", "TEXT"},
    {"call_statuses", "created_at", "TEXT"},
    {"call_statuses", "updated_at", "TEXT"},
};

struct ModelIndex {
    const char* name;
    const char* create;
};

// Foreign-key columns are indexed so that deleting a client or a job cascades without scans.
// SQLite treats NULLs as distinct in UNIQUE, so a client's own reminder (no job) is keyed as 0.
const ModelIndex MODEL_INDEXES[] = {
    {"idx_reminders_owner",
     "CREATE UNIQUE INDEX IF NOT EXISTS idx_reminders_owner ON reminders(client_id, ifnull(job_id, "
     "0))"},
    {"idx_reminders_job", "CREATE INDEX IF NOT EXISTS idx_reminders_job ON reminders(job_id)"},
    {"idx_work_expenses_job",
     "CREATE INDEX IF NOT EXISTS idx_work_expenses_job ON work_expenses(job_id)"},
    {"idx_photos_job", "CREATE INDEX IF NOT EXISTS idx_photos_job ON photos(job_id)"},
    {"idx_photos_client", "CREATE INDEX IF NOT EXISTS idx_photos_client ON photos(client_id)"},
};

// Tables whose rows carry uuid / created_at / updated_at once the model is complete.
const char* const UUID_TABLES[] = {"clients",
                                   "jobs",
                                   "photos",
                                   "work_types",
                                   "call_statuses",
                                   "reminders",
                                   "expense_categories",
                                   "work_expenses"};
const char* const STAMPED_TABLES[] = {
    "work_types",   "clients",       "jobs",      "photos",
    "settings",     "call_statuses", "reminders", "expense_categories",
    "work_expenses"};

bool index_exists(const QSqlDatabase& conn, const QString& name) {
    return sql_scalar(conn, "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?", {name})
        .isValid();
}

bool has_user_data(const QSqlDatabase& conn) {
    static const char* const tables[] = {
        "clients",      "jobs",          "photos",    "settings",
        "work_types",   "call_statuses", "reminders", "expense_categories",
        "work_expenses"};
    for (const char* t : tables) {
        const QString table = QString::fromLatin1(t);
        // Names from the fixed list above only.
        if (table_exists(conn, table) &&
            sql_scalar(conn, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table))
                    .toLongLong() != 0)
            return true;
    }
    return false;
}

bool contains(const char* const* begin, const char* const* end, const QString& name) {
    for (auto it = begin; it != end; ++it)
        if (name == QLatin1String(*it)) return true;
    return false;
}

void complete_schema(const QSqlDatabase& conn) {
    for (const ModelTable& t : MODEL_TABLES) sql_exec_plain(conn, QString::fromLatin1(t.create));
    QHash<QString, QStringList> columns;
    for (const ModelColumn& c : MODEL_COLUMNS) {
        const QString table = QString::fromLatin1(c.table);
        if (!columns.contains(table)) columns.insert(table, table_columns(conn, table));
        if (columns[table].contains(QLatin1String(c.column))) continue;
        sql_exec_plain(conn,
                       QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(table, QLatin1String(c.column), QLatin1String(c.declaration)));
        columns[table] << QString::fromLatin1(c.column);
    }
    for (const ModelIndex& i : MODEL_INDEXES) sql_exec_plain(conn, QString::fromLatin1(i.create));
}

// How far each table's rows have been completed, kept in the database itself (so a restored or
// loaded file brings its own): "jobs=50000;clients=5000;…". Rows are only ever added above a
// table's mark (the tables count their keys up without reuse), so a start looks at the rows added
// since the last one instead of reading the whole file. A missing or unreadable mark means "none".
const QString FILL_MARKS_KEY = QStringLiteral("model_filled_through");

using FillMarks = QHash<QString, long long>;

FillMarks read_fill_marks(const QSqlDatabase& conn) {
    FillMarks marks;
    const QVariant stored =
        sql_scalar(conn, "SELECT value FROM settings WHERE key = ?", {FILL_MARKS_KEY});
    for (const QString& part : stored.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString table = part.section(QLatin1Char('='), 0, 0);
        bool ok = false;
        const long long through = part.section(QLatin1Char('='), 1).toLongLong(&ok);
        if (ok && through >= 0 && table != QLatin1String("settings")) marks.insert(table, through);
    }
    return marks;
}

// Each table's last row as it stands (the settings left out).
FillMarks rows_through(const QSqlDatabase& conn) {
    FillMarks through;
    for (const char* t : STAMPED_TABLES) {
        const QString table = QString::fromLatin1(t);
        // The settings hold the marks themselves and are a handful of rows: always read whole.
        if (table == QLatin1String("settings")) continue;
        through.insert(
            table,
            sql_scalar(conn, QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(table))
                .toLongLong());
    }
    return through;
}

void write_fill_marks(const QSqlDatabase& conn, const FillMarks& before, const QString& now) {
    const FillMarks after = rows_through(conn);
    if (after == before) return;
    // In the tables' own order, as the marks were always written.
    QStringList parts;
    for (const char* t : STAMPED_TABLES) {
        const QString table = QString::fromLatin1(t);
        if (const auto mark = after.constFind(table); mark != after.constEnd())
            parts << table + QLatin1Char('=') + QString::number(*mark);
    }
    sql_exec(conn,
             "INSERT INTO settings (key, value, created_at, updated_at) VALUES (?, ?, ?, ?)"
             " ON CONFLICT (key) DO UPDATE SET value = excluded.value,"
             " updated_at = excluded.updated_at",
             {FILL_MARKS_KEY, parts.join(QLatin1Char(';')), now, now});
}

// uuid, time stamps and (for jobs) kopeck amounts and work-type identifiers of rows that lack
// them, among the rows above the table's mark: one statement, so one pass, per table.
void fill_rows(const QSqlDatabase& conn, const QString& now, const FillMarks& marks,
               bool settings_only) {
    for (const char* t : STAMPED_TABLES) {
        const QString table = QString::fromLatin1(t);
        if (settings_only && table != QLatin1String("settings")) continue;
        QStringList sets, missing;
        QVariantList params;
        if (contains(std::begin(UUID_TABLES), std::end(UUID_TABLES), table)) {
            sets << QStringLiteral("uuid = CASE WHEN ifnull(uuid, '') = '' THEN %1 ELSE uuid END")
                        .arg(UUID_SQL);
            missing << QStringLiteral("ifnull(uuid, '') = ''");
        }
        for (const char* stamp : {"created_at", "updated_at"}) {
            sets << QStringLiteral("%1 = CASE WHEN ifnull(%1, '') = '' THEN ? ELSE %1 END")
                        .arg(QLatin1String(stamp));
            missing << QStringLiteral("ifnull(%1, '') = ''").arg(QLatin1String(stamp));
            params << now;
        }
        if (table == QLatin1String("jobs")) {
            // Rouble figures are whole numbers; CAST cuts a fraction toward zero.
            for (const char* money : {"price", "paid", "expenses"}) {
                sets << QStringLiteral(
                            "%1_kopecks = ifnull(%1_kopecks, CAST(ifnull(%1, 0) AS INTEGER) * 100)")
                            .arg(QLatin1String(money));
                missing << QStringLiteral("%1_kopecks IS NULL").arg(QLatin1String(money));
            }
            // work_types was filled above (it comes earlier in the list), so its uuids exist.
            sets << QStringLiteral(
                "work_type_uuid = ifnull(work_type_uuid,"
                " (SELECT w.uuid FROM work_types w WHERE w.name = jobs.work_type))");
            missing << QStringLiteral(
                "(work_type_uuid IS NULL AND ifnull(work_type, '') <> ''"
                " AND EXISTS (SELECT 1 FROM work_types w WHERE w.name = jobs.work_type))");
        }
        params << marks.value(table, 0);
        sql_exec(
            conn,
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid > ? AND (%3)")
                .arg(table, sets.join(QStringLiteral(", ")), missing.join(QStringLiteral(" OR "))),
            params);
    }
}

void fill_expenses(const QSqlDatabase& conn, const QString& now, const FillMarks& marks) {
    sql_exec(
        conn,
        QStringLiteral(
            "INSERT INTO expense_categories (uuid, name, sort_order, archived, created_at, "
            "updated_at)"
            " SELECT %1, ?, (SELECT COUNT(*) FROM expense_categories WHERE archived = 0), 0, ?, ?"
            " WHERE NOT EXISTS (SELECT 1 FROM expense_categories WHERE name = ?)")
            .arg(UUID_SQL),
        {OTHER_EXPENSE_CATEGORY, now, now, OTHER_EXPENSE_CATEGORY});
    // A job's figure without lines becomes its legacy line. The precise kopeck figure is
    // taken when it agrees with the roubles, so an amount with kopecks is not rounded away.
    sql_exec(
        conn,
        QStringLiteral(
            "INSERT INTO work_expenses (uuid, job_id, category_id, amount_kopecks, comment,"
            " created_at, updated_at)"
            " SELECT %1, id, (SELECT id FROM expense_categories WHERE name = ?), amount, ?, ?, ?"
            " FROM (SELECT j.id AS id,"
            "   CASE WHEN ifnull(j.expenses_kopecks, 0) > 0"
            "     AND j.expenses_kopecks / 100 = CAST(j.expenses AS INTEGER)"
            "   THEN j.expenses_kopecks ELSE CAST(j.expenses AS INTEGER) * 100 END AS amount"
            "   FROM jobs j WHERE j.rowid > ? AND j.expenses > 0"
            "   AND NOT EXISTS (SELECT 1 FROM work_expenses e WHERE e.job_id = j.id))"
            " WHERE amount > 0")
            .arg(UUID_SQL),
        {OTHER_EXPENSE_CATEGORY, LEGACY_EXPENSE_COMMENT, now, now,
         marks.value(QStringLiteral("jobs"), 0)});
}

void fill_reminders(const QSqlDatabase& conn, const QString& now, const FillMarks& marks) {
    // "> ''" rather than "<> ''" lets the next_contact indexes serve the scan.
    // Jobs of a client that no longer exists (older files kept no foreign keys) are skipped:
    // a reminder for them would break the foreign key.
    sql_exec(
        conn,
        QStringLiteral(
            "INSERT INTO reminders (uuid, client_id, job_id, due_date, reason, created_at, "
            "updated_at)"
            " SELECT %1, j.client_id, j.id, j.next_contact, ifnull(j.next_contact_reason, ''), ?, ?"
            " FROM jobs j WHERE j.next_contact > '' AND j.rowid > ?"
            " AND EXISTS (SELECT 1 FROM clients c WHERE c.id = j.client_id)"
            " AND NOT EXISTS (SELECT 1 FROM reminders r"
            "   WHERE r.client_id = j.client_id AND ifnull(r.job_id, 0) = j.id)")
            .arg(UUID_SQL),
        {now, now, marks.value(QStringLiteral("jobs"), 0)});
    sql_exec(conn,
             QStringLiteral("INSERT INTO reminders (uuid, client_id, job_id, due_date, reason, "
                            "created_at, updated_at)"
                            " SELECT %1, c.id, NULL, c.next_contact, '', ?, ?"
                            " FROM clients c WHERE c.next_contact > '' AND c.rowid > ?"
                            " AND NOT EXISTS (SELECT 1 FROM reminders r"
                            "   WHERE r.client_id = c.id AND ifnull(r.job_id, 0) = 0)")
                 .arg(UUID_SQL),
             {now, now, marks.value(QStringLiteral("clients"), 0)});
}

}  // namespace

QString new_uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool schema_change_pending(const QSqlDatabase& conn) {
    for (const ModelTable& t : MODEL_TABLES)
        if (!table_exists(conn, QString::fromLatin1(t.name))) return true;
    QHash<QString, QStringList> columns;
    for (const ModelColumn& c : MODEL_COLUMNS) {
        const QString table = QString::fromLatin1(c.table);
        if (!columns.contains(table)) columns.insert(table, table_columns(conn, table));
        if (!columns[table].contains(QLatin1String(c.column))) return true;
    }
    for (const ModelIndex& i : MODEL_INDEXES)
        if (!index_exists(conn, QString::fromLatin1(i.name))) return true;
    return false;
}

void migrate_in_transaction(const QSqlDatabase& conn) {
    const QString now = now_iso();
    complete_schema(conn);
    const FillMarks marks = read_fill_marks(conn);
    // No row added since the last fill (every start after the first): only the settings, read
    // whole, can lack a stamp, and no job or client can lack its expense line or reminder.
    if (rows_through(conn) == marks) {
        fill_rows(conn, now, marks, true);
        return;
    }
    fill_rows(conn, now, marks, false);
    fill_expenses(conn, now, marks);
    fill_reminders(conn, now, marks);
    write_fill_marks(conn, marks, now);
}

void migrate(QSqlDatabase conn) {
    Transaction tx(conn);
    migrate_in_transaction(conn);
    tx.commit();
}

void migrate_with_safety_copy(QSqlDatabase conn, const QString& db_path,
                              const QString& backup_dir) {
    // A complete schema needs nothing here: the start's own migrate call fills what is missing.
    if (!schema_change_pending(conn)) return;
    // A database that holds no rows yet (just created) has nothing worth a copy.
    if (has_user_data(conn))
        make_safety_copy(conn, db_path, backup_dir, QStringLiteral("before_portable_model_"));
    migrate(conn);
}

void upsert_reminder(QSqlDatabase conn, long long client_id, std::optional<long long> job_id,
                     const QString& date, const QString& reason, const QString& time) {
    const QString at = time.isEmpty() ? now_iso() : time;
    const QVariant job = job_id ? QVariant(*job_id) : sql_null();
    // One row per job: a job moved to another client leaves no row behind at the old client.
    if (job_id)
        sql_exec(conn, "DELETE FROM reminders WHERE job_id = ? AND client_id <> ?",
                 {*job_id, client_id});
    // A changed date is a new reminder: the previous outcome belonged to the old date.
    sql_exec(
        conn,
        "INSERT INTO reminders (uuid, client_id, job_id, due_date, reason, status, processed_at,"
        " last_call_at, result, hidden, created_at, updated_at)"
        " VALUES (?, ?, ?, ?, ?, '', '', '', '', 0, ?, ?)"
        " ON CONFLICT (client_id, ifnull(job_id, 0)) DO UPDATE SET"
        " reason = excluded.reason,"
        " status = CASE WHEN due_date = excluded.due_date THEN status ELSE '' END,"
        " processed_at = CASE WHEN due_date = excluded.due_date THEN processed_at ELSE '' END,"
        " last_call_at = CASE WHEN due_date = excluded.due_date THEN last_call_at ELSE '' END,"
        " result = CASE WHEN due_date = excluded.due_date THEN result ELSE '' END,"
        " hidden = CASE WHEN due_date = excluded.due_date THEN hidden ELSE 0 END,"
        " due_date = excluded.due_date,"
        " updated_at = excluded.updated_at",
        {new_uuid(), client_id, job, nonnull(date), nonnull(reason), at, at});
}

}  // namespace portable_model
