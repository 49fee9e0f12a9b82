/*
 * Runs one prepared statement directly on the sqlite3 handle taken from the Qt driver. The caller
 * constructs it with SQL, binds parameters, calls next until it returns false, and reads columns
 * by 0-based index between steps. The destructor finalizes the statement. Every failing SQLite
 * call is reported to database_damage and thrown as StorageError.
 */
#include "storage/sqlite_reader.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>
#include <cmath>

#include "storage/database_damage.h"
#include "storage/storage_error.h"

namespace {
sqlite3* handle_of(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands the handle back inside a QVariant. Its type name is checked before the
    // cast, so a handle of any other driver is refused rather than misread.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw StorageError(QStringLiteral("Соединение с базой данных недоступно"));
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle) throw StorageError(QStringLiteral("Соединение с базой данных недоступно"));
    return handle;
}

StorageError sqlite_error(sqlite3* db) {
    database_damage::note(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    return StorageError(QStringLiteral("Ошибка чтения базы данных: ") +
                        QString::fromUtf8(sqlite3_errmsg(db)));
}
}  // namespace

SqliteReader::SqliteReader(const QSqlDatabase& db, const char* sql) : db_(handle_of(db)) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        // The message is read before finalize runs, so it still describes the failed prepare.
        const StorageError error = sqlite_error(db_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw error;
    }
}

SqliteReader::~SqliteReader() {
    sqlite3_finalize(stmt_);
}

void SqliteReader::bind(int index, long long value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw sqlite_error(db_);
}

void SqliteReader::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is freed when
    // this call returns.
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw sqlite_error(db_);
}

bool SqliteReader::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw sqlite_error(db_);
}

QString SqliteReader::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return QString();
    // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so the text is
    // taken at its full byte length, embedded NUL bytes included.
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

QByteArrayView SqliteReader::bytes(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return QByteArrayView(data, sqlite3_column_bytes(stmt_, column));
}

QString SqliteReader::shared_text(int column, QHash<QByteArray, QString>& seen) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return QString();
    // fromRawData wraps SQLite's buffer without copying, so the lookup allocates nothing, and a
    // hit returns the pooled string.
    const QByteArray key = QByteArray::fromRawData(data, sqlite3_column_bytes(stmt_, column));
    const auto it = seen.constFind(key);
    if (it != seen.constEnd()) return *it;
    const QString value = QString::fromUtf8(key);
    // The key is deep-copied for storage, since the raw buffer is only valid until the next step.
    seen.insert(QByteArray(key.constData(), key.size()), value);
    return value;
}

bool SqliteReader::is_null(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

long long SqliteReader::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

long long SqliteReader::whole(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(stmt_, column);
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt_, column);
            // For example, 1500.7 gives 1500 and -2.9 gives -2. Infinity or NaN gives 0 instead of
            // an undefined conversion.
            return std::isfinite(d) ? static_cast<long long>(std::trunc(d)) : 0;
        }
        case SQLITE_TEXT: {
            bool ok = false;
            const QString t = text(column).trimmed();
            // Text such as " 2500 " is taken as an exact integer after trimming. Only when that
            // fails is it read as a decimal, so "99.5" gives 99.
            const long long n = t.toLongLong(&ok);
            if (ok) return n;
            const double d = t.toDouble(&ok);
            return ok && std::isfinite(d) ? static_cast<long long>(std::trunc(d)) : 0;
        }
        default:
            // NULL and BLOB values give 0.
            return 0;
    }
}
