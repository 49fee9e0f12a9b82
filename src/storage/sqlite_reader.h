#pragma once
// Reads query results straight from the sqlite3 handle of a Qt connection: UTF-8 text and
// integers into typed records, without a QVariant per cell. For the lists that are read
// whole (every job, every client); everything else goes through sql.h.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class SqliteReader {
public:
    // Prepares sql on the connection's handle; throws StorageError when it cannot.
    SqliteReader(const QSqlDatabase& db, const char* sql);
    ~SqliteReader();
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    void bind(int index, long long value);  // 1-based, as in SQL
    void bind(int index, const QString& value);
    // The next row; false at the end. Throws StorageError on a failed step.
    bool next();
    QString text(int column) const;  // NULL gives empty text
    // The column's UTF-8 bytes, valid until the next step; NULL gives an empty view.
    QByteArrayView bytes(int column) const;
    // The same text as text(), one shared copy per distinct value in `seen`: for columns whose
    // values repeat across many rows (dates, names, statuses), one allocation per value.
    QString shared_text(int column, QHash<QByteArray, QString>& seen) const;
    bool is_null(int column) const;
    long long integer(int column) const;
    // A rouble figure as a whole number: a fraction is cut toward zero (1500.7 → 1500), NULL
    // or text that is not a number gives 0.
    long long whole(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};
