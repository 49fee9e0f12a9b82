#pragma once
// Database files as whole files: copies taken through SQLite and the usability check.
#include <QString>

// Copies the database at source to target through SQLite's online backup, so committed data
// still in the source's write-ahead log are included. Writes "<target>.part" and renames it
// onto target, leaving no journal files beside target. Throws StorageError. Durable::Yes waits
// until the copy is on the disk before its name is: a copy that may become the database in use
// or the safety copy of one about to be removed; a temporary copy read at once does without.
enum class Durable { No, Yes };
void snapshot_database(const QString& source, const QString& target,
                       Durable durable = Durable::Yes);

// The one test of "this database would restore": not empty, opens as SQLite, has the required
// tables and columns, passes the integrity check and holds no amount beyond
// MAX_AMOUNT_KOPECKS. Restores apply it before they replace anything, backups to the snapshot
// they are about to keep, inspect to the database inside a backup. Returns why the file fails
// (Russian, for the user), empty when it would restore. Never throws.
QString restore_refusal(const QString& path);
bool usable_database(const QString& path);  // restore_refusal(path) is empty

// Why the system will not let SQLite read the file now, though nothing says it is damaged: a
// full disk (no room for the shared-memory file beside it), no access, an I/O error, another
// program's lock. Empty when the file can be read, or when what fails is the file itself (not a
// database, damaged). Such a file must not be called damaged nor set aside as such.
QString unreadable_now(const QString& path);

// Rows of a table counted on a file opened read-only; -1 when it cannot be read.
long long count_rows(const QString& db_file, const char* table);
