#pragma once
// Database files as whole files: copies taken through SQLite and the usability check.
#include <QString>

// Copies the database at source to target through SQLite's online backup, so committed data
// still in the source's write-ahead log are included. Writes "<target>.part" and renames it
// onto target, leaving no journal files beside target. Throws StorageError.
void snapshot_database(const QString& source, const QString& target);

// True when path is a usable database of the program: not empty, opens as SQLite, has the
// required tables and columns and passes the integrity check. Never throws.
bool usable_database(const QString& path);

// Rows of a table counted on a file opened read-only; -1 when it cannot be read.
long long count_rows(const QString& db_file, const char* table);
