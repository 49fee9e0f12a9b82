#pragma once
// Full backup archives of a store, restore with safety copies and roll-back, and replacing the
// database by another file. Long work reports through progress and may be stopped there until
// the current data start to change.
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app/file_system.h"

class Storage;

// For work that begins with a backup: the backup's own (done, total) reported as the first
// `share` of `whole` steps of the caller's progress. Empty when progress is.
Progress progress_part(const Progress& progress, qint64 share, qint64 whole);

// A full backup in BACKUP_DIR named Kronlist_Backup_<stamp>.zip; returns its path.
QString backup(Storage& storage, const Progress& progress = {});
// Safety copies take the data as they are; a backup the user keeps (must_restore) is refused
// when its database would not restore.
void create_full_backup(Storage& storage, const QString& target, const Progress& progress = {},
                        bool must_restore = false);
QVariantMap restore_full_backup(Storage& storage, const QString& source,
                                const Progress& progress = {});
// True when path opens read-only as a Kronlist database that passes its integrity check.
bool validate_database(const QString& path);
void replace_database(Storage& storage, const QString& source);
// A consistent copy of the current database (SQLite's own backup), the folder made if needed.
void copy_database_to(Storage& storage, const QString& target);

// The copies a restore leaves in BACKUP_DIR before it changes anything: the archive and the
// database copy are made at once; the photo folder is moved to its name by the restore itself.
struct RestoreSafetyCopies {
    QString archive;
    QString database;
    QString photos;  // empty when there was no photo folder
};
RestoreSafetyCopies make_restore_safety_copies(Storage& storage, ProgressMeter* meter = nullptr);
// Puts new_database in place of the current one and, when new_photos is given, the folder
// there (a missing folder meaning none) in place of photo_dir, by renames recorded in a journal
// (so a kill is finished or undone at the next start); then reopens, brings the schema up to date
// and keeps this computer's own settings. Any failure puts the previous data back before it is
// passed on. work (may be empty) is removed once the swap is done; source names the backup.
void put_restored_data(Storage& storage, const QString& new_database,
                       const std::optional<QString>& new_photos, const QString& photo_dir,
                       const RestoreSafetyCopies& safety, const QString& work,
                       const QString& source);
