#pragma once
// Safety copies of the database, taken before anything changes its schema or replaces it.
#include <QSqlDatabase>
#include <QString>

// Copies the database (the copy rule of copy_database_file) to
// dir/<prefix><yyyymmdd_hhmmss>.sqlite3 and returns the copy's path. An existing copy is never
// overwritten: a second copy within the same second gets "_2", "_3", ... before the extension.
// Throws StorageError.
QString make_safety_copy(const QSqlDatabase& conn, const QString& db_path, const QString& dir,
                         const QString& prefix);
