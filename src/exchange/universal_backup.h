#pragma once
// The portable backup file (".klbackup"): a zip holding the database, the photos unless left
// out, and a JSON manifest that lists every entry with its size and SHA-256, so a file can be
// checked whole before anything is replaced.
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/file_system.h"

class Storage;

// A failure the module can explain; message() is a complete Russian text for the user.
class UniversalBackupError : public std::runtime_error {
public:
    explicit UniversalBackupError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

namespace universal_backup {

// Writes the backup file at target (through a temporary file; an earlier file of that name stays
// until the new one is complete). Returns the manifest's counts and the file's size.
// File-system refusals reach the caller as FileSystemError.
QVariantMap create(Storage& storage, const QString& target, bool with_photos,
                   const QString& data_dir, const QString& app_version,
                   const Progress& progress = {});

// The same file without photos, written from a database file rather than an open store, so
// that a worker thread can make it over its own connection while the window goes on writing.
QVariantMap create_without_photos(const QString& db_path, const QString& target,
                                  const QString& app_version, const Progress& progress = {});

// Writes the file's database entry to target, checked against the manifest (an entry that does
// not match is removed again), without opening it. Returns the manifest's information as
// inspect() does. Whether the database is usable is the caller's test (usable_database).
QVariantMap extract_database(const QString& source, const QString& target);

// Reads the file without changing anything and checks every entry against the manifest.
// first: sourcePlatform, createdAt, counts {clients, works, photos}, appVersion, withPhotos;
// second: the entries checked (files) and their total size (bytes).
std::pair<QVariantMap, QVariantMap> inspect(const QString& source, const Progress& progress = {});

// Replaces the database (and the photo folder, when the file holds photos) with the file's
// content, with the same safety copies and roll-back as a full restore. Returns clients and
// works of the restored data.
QVariantMap restore(Storage& storage, const QString& source, const QString& data_dir,
                    const QString& photo_dir, const QString& backup_dir,
                    const Progress& progress = {});

// Extracts the file into work as a restore does (work/kronlist.sqlite3, work/Photos), every entry
// checked against the manifest and the database checked usable, without touching any store.
// Returns the photo folder when the file holds photos.
std::optional<QString> extract_for_restore(const QString& source, const QString& work,
                                           const Progress& progress = {});

// The operating system's id as written to sourcePlatform: "windows", "linux", "macos".
QString platform_id();

}  // namespace universal_backup

// The portable backup file of the program's own store: written from DATA_DIR with this
// version's number, inspected without changing anything, restored with every safety copy.
QVariantMap create_universal_backup(Storage& storage, const QString& target,
                                    bool with_photos = true, const Progress& progress = {});
QVariantMap inspect_universal_backup(const QString& source);
QVariantMap restore_universal_backup(Storage& storage, const QString& source,
                                     const Progress& progress = {});

// The origin as the user reads it: "Windows", "Linux" or "macOS" for the platform ids a backup
// records, else "Android" (the mobile edition).
QString backup_origin(const QString& platform_id);
