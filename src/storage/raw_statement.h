#pragma once
// A statement run straight through the sqlite3 handle of a Qt connection, reading typed
// values without a QVariant per cell: for the long lists whose reading time the user feels.
// Failures throw StorageError like the Qt Sql helpers of sql.h.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class RawStatement {
public:
    RawStatement(const QSqlDatabase& db, const QByteArray& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Parameters count from 1, as in the SQL text (?1, ?2 ...).
    void bind(int index, const QString& value);
    void bind(int index, long long value);
    // Moves to the next row; false when there is none. Throws on an error.
    bool step();
    // Columns count from 0. NULL gives empty text or 0.
    QString text(int column) const;
    long long integer(int column) const;

private:
    [[noreturn]] void fail(const char* what) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};
