/*
 * Runs one prepared SQLite statement on the sqlite3 handle beneath a Qt connection. The
 * constructor finds the handle and prepares the SQL, bind fills parameters, step advances through
 * the rows, and text and integer read the current row. The destructor finalizes the statement.
 * Each failure throws StorageError with SQLite's last message for the handle and the failing
 * stage.
 */
#include "storage/raw_statement.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

#include "storage/storage_error.h"

RawStatement::RawStatement(const QSqlDatabase& db, const QByteArray& sql) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle is taken only when the driver reports it as "sqlite3*"; any other driver leaves
    // db_ null, so the next line throws.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        db_ = *static_cast<sqlite3* const*>(handle.constData());
    if (!db_) throw StorageError(QStringLiteral("Ошибка базы данных: соединение не открыто"));
    // A null tail pointer means only the first statement in sql is compiled.
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        fail("prepare");
}

RawStatement::~RawStatement() {
    sqlite3_finalize(stmt_);
}

void RawStatement::fail(const char* what) const {
    throw StorageError(QStringLiteral("Ошибка базы данных: ") +
                       QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(" (") +
                       QLatin1String(what) + QLatin1Char(')'));
}

void RawStatement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when bind returns.
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail("bind");
}

void RawStatement::bind(int index, long long value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail("bind");
}

bool RawStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // fail never returns, so no value is needed after it.
    fail("step");
}

QString RawStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return QString();
    // The byte count is read after sqlite3_column_text, so it is the length of that UTF-8 text.
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

long long RawStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
