/*
 * Every failure goes through fail, which reports the native error code to database_damage and
 * throws StorageError. Results become Rows that share one column index per result. Transaction
 * rolls back on destruction unless commit succeeded. copy_database_file flushes pending and logged
 * changes before it copies the file.
 */
#include "storage/sql.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <memory>

#include "app/file_system.h"
#include "storage/database_damage.h"

namespace {
// The statement is collapsed to single spaces and cut to 160 characters so the message stays
// readable. The native SQLite code is handed over before the throw.
[[noreturn]] void fail(const QString& sql, const QSqlError& err) {
    database_damage::note(err.nativeErrorCode().toInt(), err.text());
    throw StorageError(QStringLiteral("Ошибка базы данных: ") + err.text() + QStringLiteral(" (") +
                       sql.simplified().left(160) + QStringLiteral(")"));
}
}  // namespace

QSqlQuery sql_prepare(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    // A forward-only query can only be stepped from first row to last, which lets the driver skip
    // caching rows already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(sql, q.lastError());
    return q;
}

void sql_run(QSqlQuery& q, const QVariantList& params) {
    // Index i binds the i-th placeholder, so params must follow the order of the ? marks in the
    // statement.
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params.at(i));
    if (!q.exec()) fail(q.lastQuery(), q.lastError());
}

QSqlQuery sql_exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = sql_prepare(db, sql);
    sql_run(q, params);
    return q;
}

void sql_exec_plain(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) fail(sql, q.lastError());
}

Rows sql_collect(QSqlQuery& q) {
    Rows out;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    // One column map is built per result and shared by every Row, so a thousand rows cost one
    // hash, not a thousand.
    auto cols = std::make_shared<Row::Columns>();
    cols->reserve(n);
    for (int i = 0; i < n; ++i) cols->insert(rec.fieldName(i), i);
    std::shared_ptr<const Row::Columns> shared = cols;
    while (q.next()) {
        QVector<QVariant> values(n);
        for (int i = 0; i < n; ++i) values[i] = q.value(i);
        out.append(Row(shared, std::move(values)));
    }
    return out;
}

Rows sql_rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = sql_exec(db, sql, params);
    return sql_collect(q);
}

OptRow sql_row(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = sql_exec(db, sql, params);
    const QSqlRecord rec = q.record();
    if (!q.next()) return std::nullopt;
    const int n = rec.count();
    auto cols = std::make_shared<Row::Columns>();
    QVector<QVariant> values(n);
    for (int i = 0; i < n; ++i) {
        cols->insert(rec.fieldName(i), i);
        values[i] = q.value(i);
    }
    return Row(std::move(cols), std::move(values));
}

QVariant sql_scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = sql_exec(db, sql, params);
    // With no row the result is an invalid QVariant. table_exists relies on this: a missing table
    // yields no row.
    return q.next() ? q.value(0) : QVariant();
}

bool table_exists(const QSqlDatabase& db, const QString& table) {
    return sql_scalar(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", {table})
        .isValid();
}

QStringList table_columns(const QSqlDatabase& db, const QString& table) {
    QStringList names;
    // Table names here are our own constants, never user input.
    for (const Row& r : sql_rows(db, "SELECT name FROM pragma_table_info(?)", {table}))
        names << r.text("name");
    return names;
}

QVariant sql_null() {
    // The QVariant is null but typed as QString, so the driver still has a type to bind with the
    // NULL.
    return QVariant(QMetaType::fromType<QString>());
}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db)) {
    if (!db_.transaction()) fail(QStringLiteral("BEGIN"), db_.lastError());
}

Transaction::~Transaction() {
    // Also reached when commit itself threw, since done_ is set only after a successful COMMIT.
    if (!done_) db_.rollback();
}

void Transaction::commit() {
    if (!db_.commit()) fail(QStringLiteral("COMMIT"), db_.lastError());
    done_ = true;
}

void copy_database_file(const QSqlDatabase& db, const QString& db_path, const QString& target) {
    // Nothing may stay pending: the copy must hold every committed change.
    QSqlDatabase handle = db;
    handle.commit();
    // TRUNCATE writes every logged page back into the main file and empties the -wal file, so
    // copying the main file alone captures the committed data.
    sql_exec_plain(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The copy goes through a ".part" file and a rename, keeping the modification time.
    if (!file_system().copy_file(db_path, target))
        throw StorageError(QStringLiteral("Не удалось скопировать базу данных в ") + target);
}
