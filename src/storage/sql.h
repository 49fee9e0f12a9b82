#pragma once
// Thin helpers over Qt Sql: parameterised statements that throw StorageError, rows by name,
// and an RAII transaction that rolls back unless committed.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "storage/row.h"
#include "storage/storage_error.h"

// Prepares and runs a statement with positional parameters; throws StorageError on failure.
QSqlQuery sql_exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
// Runs a statement without parameters (DDL, PRAGMA); throws StorageError on failure.
void sql_exec_plain(const QSqlDatabase& db, const QString& sql);
// A statement prepared once and run many times (bulk writes); throws StorageError on failure.
QSqlQuery sql_prepare(const QSqlDatabase& db, const QString& sql);
// Binds the parameters positionally and runs a statement made by sql_prepare.
void sql_run(QSqlQuery& query, const QVariantList& params);
// All rows of an executed query; the rows share one column index.
Rows sql_collect(QSqlQuery& query);
Rows sql_rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
OptRow sql_row(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
// First column of the first row, or an invalid QVariant.
QVariant sql_scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
bool table_exists(const QSqlDatabase& db, const QString& table);
QStringList table_columns(const QSqlDatabase& db, const QString& table);
// A null QVariant for SQL NULL.
QVariant sql_null();

class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase db_;
    bool done_ = false;
};

// The database copy rule: commit what is pending, fold the write-ahead log into the file,
// then copy the file byte for byte keeping its modification time (through a temporary file
// and a rename, so a failed copy never leaves a half-written target). Throws StorageError.
void copy_database_file(const QSqlDatabase& db, const QString& db_path, const QString& target);
