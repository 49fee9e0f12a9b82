/*
 * Works on SQLite database files as whole files through the C API. It copies one with the online
 * backup, judges whether a file would restore, tells a damaged file from one the system will not
 * let be read now, and counts rows. Each function opens its own Handle, whose destructor closes
 * the connection on every path, and reads results through each_row, which turns any prepare or
 * step error into false. restore_refusal collects every table's columns once, then checks them
 * against REQUIRED, then runs the integrity check, then checks the amount limits; usable_database
 * is its empty-result test.
 */
#include "exchange/database_file.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "app/file_system.h"
#include "app/platform.h"
#include "app/values.h"
#include "storage/storage_error.h"

namespace {

// One sqlite3 handle, closed whatever happens.
class Handle {
public:
    // Paths go to SQLite as UTF-8 with native separators. On success, a 2000 ms busy timeout lets
    // a lock held briefly by another connection be waited out instead of failing at once.
    Handle(const QString& path, int flags) {
        const QByteArray name = QDir::toNativeSeparators(path).toUtf8();
        rc_ = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
        if (rc_ == SQLITE_OK) sqlite3_busy_timeout(db_, 2000);
    }
    // Called even when the open failed, because SQLite may still return a handle that must be
    // freed; a null handle is a no-op for sqlite3_close_v2.
    ~Handle() { sqlite3_close_v2(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3* get() const { return db_; }
    // Empty only when SQLite returned no handle at all.
    QString error() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString(); }

private:
    sqlite3* db_ = nullptr;
    // Starts as an error, so ok() stays false until an open succeeds.
    int rc_ = SQLITE_ERROR;
};

// Calls row for each result row of a statement without parameters; false on any error.
template <typename F>
bool each_row(sqlite3* db, const char* sql, F&& row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

QString text_at(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // A NULL value comes back as a null QString.
    return text ? QString::fromUtf8(text) : QString();
}

struct Required {
    const char* table;
    QStringList columns;
};

// Tables the file must have, each with the columns it must hold; photos must exist as a table, but
// none of its columns is checked.
const Required REQUIRED[] = {
    {"clients", {"id", "name", "town", "phone", "address", "next_contact"}},
    {"jobs", {"id", "client_id", "job_date", "status", "work_type", "price", "paid"}},
    {"photos", {}},
    {"settings", {"key", "value"}},
    {"work_types", {"id", "name"}},
};

// Every amount column a database may hold, as (table, column); a column the file lacks is
// passed over (older files keep roubles only).
const std::pair<const char*, const char*> AMOUNT_COLUMNS[] = {
    {"jobs", "price"},          {"jobs", "paid"},          {"jobs", "expenses"},
    {"jobs", "price_kopecks"},  {"jobs", "paid_kopecks"},  {"jobs", "expenses_kopecks"},
    {"work_expenses", "amount_kopecks"},
};

}  // namespace

void snapshot_database(const QString& source, const QString& target, Durable durable) {
    FileSystem& fs = file_system();
    // Written under .part, so target is only ever replaced by a whole copy.
    const QString part = target + QStringLiteral(".part");
    // Every failure removes the partial copy and throws StorageError naming the target and the
    // reason.
    const auto fail = [&](const QString& why) {
        QFile::remove(part);
        throw StorageError(QStringLiteral("Не удалось скопировать базу данных в ") +
                           QDir::toNativeSeparators(target) + QStringLiteral(": ") + why);
    };
    if (!fs.allow(FileSystem::Op::Copy, target)) fail(QStringLiteral("отказ файловой системы"));
    if (!QFileInfo(source).isFile()) fail(QStringLiteral("нет файла ") + source);
    // A .part left by an earlier crash, and its companion files, are cleared so SQLite starts on
    // an empty file instead of the stale one.
    QFile::remove(part);
    fs.remove_database_companions(part);
    {
        Handle from(source, SQLITE_OPEN_READONLY);
        if (!from.ok()) fail(from.error());
        Handle to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!to.ok()) fail(to.error());
        // The copy is written under a name of its own and renamed only when whole (and, when
        // it must last, flushed), so waiting for the disk after each of its pages buys nothing;
        // a crash leaves only a ".part".
        if (sqlite3_exec(to.get(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            fail(to.error());
        sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!copy) fail(to.error());
        // -1 copies all pages in one step; any result other than SQLITE_DONE, such as a busy
        // source, fails the copy.
        const int rc = sqlite3_backup_step(copy, -1);
        // Finished before rc is checked, so the backup object is released on both outcomes.
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errstr(rc)));
        // The copy is a plain file on its own: no write-ahead log to carry along.
        if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            fail(to.error());
    }
    // The inner scope has closed both handles by now, so the copy is complete in the file before
    // it is flushed or renamed.
    if (durable == Durable::Yes && !platform::flush_file(part))
        fail(QStringLiteral("не удалось записать файл на диск"));
    // Journal files beside target are removed before the rename, so SQLite never pairs the new
    // file with an old write-ahead log.
    if (!fs.remove_database_companions(target) || !fs.rename(part, target))
        fail(QStringLiteral("не удалось заменить файл"));
    // Flushing the folder makes the rename itself last, not only the file's contents.
    if (durable == Durable::Yes) platform::flush_folder(QFileInfo(target).absolutePath());
}

QString restore_refusal(const QString& path) {
    const QFileInfo info(path);
    // A missing file and an empty one get the same answer.
    if (!info.isFile() || info.size() == 0) return QStringLiteral("нет данных (файл пуст)");
    Handle db(path, SQLITE_OPEN_READONLY);
    const QString not_database = QStringLiteral("файл не читается как база данных");
    if (!db.ok()) return not_database;
    QHash<QString, QSet<QString>> columns;
    // Every table gets its column set, not just the required ones, so both the required check and
    // the amount check look columns up in this one map.
    if (!each_row(db.get(), "SELECT name FROM sqlite_master WHERE type='table'",
                  [&](sqlite3_stmt* s) { columns.insert(text_at(s, 0), {}); }))
        return not_database;
    // Values are filled through the iterator; no key is added while looping.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        // The names come from the file's own catalogue; quoted as SQL strings, never as code.
        const QByteArray sql = "SELECT name FROM pragma_table_info('" +
                               it.key().toUtf8().replace("'", "''") + "')";
        if (!each_row(db.get(), sql.constData(),
                      [&](sqlite3_stmt* s) { it.value().insert(text_at(s, 0)); }))
            return not_database;
    }
    for (const Required& required : REQUIRED) {
        const QString table = QString::fromLatin1(required.table);
        if (!columns.contains(table)) return QStringLiteral("нет таблицы ") + table;
        for (const QString& column : required.columns)
            if (!columns.value(table).contains(column))
                return QStringLiteral("нет столбца ") + table + QLatin1Char('.') + column;
    }
    QString answer;
    bool first = true;
    // integrity_check returns a single row "ok" when all is well, or one row per problem; only the
    // first row is kept, for the message.
    if (!each_row(db.get(), "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
            if (first) answer = text_at(s, 0);
            first = false;
        }))
        return QStringLiteral("проверка целостности не выполнена");
    if (answer != QLatin1String("ok")) return QStringLiteral("повреждена: ") + answer;
    // A figure beyond the largest amount would turn into nonsense or overflow in every sum.
    for (const auto& [table, column] : AMOUNT_COLUMNS) {
        // Only columns the file has are queried, so an older file without kopeck columns still
        // passes.
        if (!columns.value(QString::fromLatin1(table)).contains(QString::fromLatin1(column)))
            continue;
        // Constant names; abs() of the smallest integer fails, which refuses it as well.
        const QByteArray sql = QByteArray("SELECT EXISTS (SELECT 1 FROM ") + table + " WHERE abs(" +
                               column + ") > " + QByteArray::number(MAX_AMOUNT_KOPECKS) +
                               (QByteArray(column).endsWith("_kopecks") ? "" : " / 100.0") + ")";
        // Starts at 1, so a query that returns no row is taken as over the limit.
        long long over = 1;
        if (!each_row(db.get(), sql.constData(),
                      [&](sqlite3_stmt* s) { over = sqlite3_column_int64(s, 0); }) ||
            over != 0)
            return QStringLiteral("сумма больше 999 999 999,99 ₽ (") + QString::fromLatin1(table) +
                   QLatin1Char('.') + QString::fromLatin1(column) + QLatin1Char(')');
    }
    return QString();
}

QString unreadable_now(const QString& path) {
    Handle db(path, SQLITE_OPEN_READONLY);
    int code = SQLITE_OK;
    QString error;
    if (!db.ok()) {
        // When SQLite returned no handle at all, the failure is treated as cannot-open.
        code = db.get() ? sqlite3_errcode(db.get()) : SQLITE_CANTOPEN;
        error = db.error();
    } else if (!each_row(db.get(), "SELECT COUNT(*) FROM sqlite_master", [](sqlite3_stmt*) {})) {
        code = sqlite3_errcode(db.get());
        error = db.error();
    }
    // The low byte reduces an extended code to its primary code, so SQLITE_IOERR_SHORT_READ counts
    // as SQLITE_IOERR.
    switch (code & 0xff) {
        // These mean either the file opened and read, or its contents are at fault, which is the
        // damaged case rather than a system refusal; nothing is reported.
        case SQLITE_OK:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_EMPTY:
            return QString();
        default:
            // SQLite's message for this connection is preferred; the generic text for the code is
            // used only when there is none.
            return error.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : error;
    }
}

bool usable_database(const QString& path) {
    return restore_refusal(path).isEmpty();
}

long long count_rows(const QString& db_file, const char* table) {
    Handle db(db_file, SQLITE_OPEN_READONLY);
    // -1 covers both an open failure and a failed count, so 0 always means an empty table.
    if (!db.ok()) return -1;
    long long n = -1;
    const QByteArray sql = "SELECT COUNT(*) FROM " + QByteArray(table);
    if (!each_row(db.get(), sql.constData(),
                  [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); }))
        return -1;
    return n;
}
