#pragma once
// Loading a backup when the database in use is damaged: the damaged file cannot be copied into
// a safety archive, so it is kept aside under its own name instead (never deleted), the photo
// folder is moved to a safety folder as in every restore, and the backup's data take their
// place by the same journalled swap.
#include <QString>
#include <QVariantMap>

namespace damaged_restore {

// True when db_path is a non-empty file that is not a usable database of the program; not when
// the system only refuses to let it be read now (a full disk, no access).
bool is_damaged(const QString& db_path);

struct Outcome {
    QVariantMap result;  // clients, works, photos (photo rows) of the restored data
    QString aside;       // where the damaged database was kept
};

// Restores source (a .klbackup, a full .zip or a database file) in place of the database at
// DB_PATH without opening it. The caller holds the data lock and has no store open. Throws
// (UniversalBackupError or StorageError, "backup has no database" / "invalid database" as the
// restores do) with the damaged file and the photos as they were.
Outcome restore(const QString& source);

}  // namespace damaged_restore
