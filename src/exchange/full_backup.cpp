// Full backup archives, restore with safety copies and roll-back, database replacement.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "app/clock.h"
#include "app/file_system.h"
#include "app/log.h"
#include "app/paths.h"
#include "exchange/backup_files.h"
#include "exchange/database_file.h"
#include "exchange/full_backup.h"
#include "exchange/restorable.h"
#include "exchange/machine_settings.h"
#include "exchange/restore_journal.h"
#include "exchange/write_lock.h"
#include "exchange/zip_archive.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace {

// Entry names inside a full archive: the database, the prefix under which photo files keep their
// paths relative to the photo folder, and the manifest.
const QString DATABASE_ENTRY = QStringLiteral("database/kronlist.sqlite3");
const QString PHOTO_PREFIX = QStringLiteral("photos/");
const QString MANIFEST_ENTRY = QStringLiteral("backup_manifest.json");

// QFileInfo gives 0 for a missing file, so an absent file adds nothing to a total.
qint64 file_size(const QString& path) {
    return QFileInfo(path).size();
}

qint64 total_size(const QString& dir, const QStringList& files) {
    qint64 total = 0;
    for (const QString& f : files) total += file_size(QDir(dir).filePath(f));
    return total;
}

// Throws StorageError carrying the message followed by the path in native separators; never
// returns.
[[noreturn]] void fs_fail(const QString& what, const QString& path) {
    throw StorageError(what + QDir::toNativeSeparators(path));
}

}  // namespace

QString backup_stamp() {
    // The stamp has one-second resolution, so two backups within a second get the same stamp and
    // rely on unused_stamp to tell them apart.
    return clock_::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// Tries stamp, then stamp_2, stamp_3 and so on. A candidate is returned only when none of the
// names the callback builds from it exists in dir; for a .zip and a .sqlite3 name, both must be
// free.
QString unused_stamp(const QString& dir, const QString& stamp,
                     const std::function<QStringList(const QString&)>& names) {
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? stamp : stamp + QStringLiteral("_%1").arg(n);
        bool free = true;
        for (const QString& name : names(candidate))
            if (QFileInfo::exists(QDir(dir).filePath(name))) free = false;
        if (free) return candidate;
    }
}

// Appends the milliseconds since the previous mark, or since the clock started, under the step's
// name; the destructor logs them all with the total.
void PhaseTimes::mark(const char* step) {
    const qint64 now = clock_.elapsed();
    steps_ += QStringLiteral("; %1=%2").arg(QString::fromLatin1(step)).arg(now - last_);
    last_ = now;
}

PhaseTimes::~PhaseTimes() {
    diagnostic_log(operation_ + QStringLiteral(" steps (ms)") + steps_ +
                   QStringLiteral("; total=%1").arg(clock_.elapsed()));
}

WorkFolder::~WorkFolder() {
    // An empty path means no folder was made, so nothing is removed.
    if (!path.isEmpty()) QDir(path).removeRecursively();
}

QString make_work_folder(const QString& dir) {
    const qint64 ms = clock_::now().toMSecsSinceEpoch();
    // Counts up in microseconds from the current millisecond, so a taken name moves on to the next
    // six-digit suffix without waiting for the clock. When the current millisecond is 123, the
    // first suffix is 123000 and the next is 123001.
    for (qint64 us = ms * 1000;; ++us) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(us / 1000);
        const QString path = QDir(dir).filePath(
            QStringLiteral("restore_tmp_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss_")) +
            QStringLiteral("%1").arg(us % 1000000, 6, 10, QLatin1Char('0')));
        if (QFileInfo::exists(path)) continue;
        // Only a name that did not exist yet is created; failing to create it throws.
        if (!file_system().make_path(path))
            fs_fail(QStringLiteral("Не удалось создать рабочую папку "), path);
        return path;
    }
}

bool extract_full_backup(ZipReader& reader, const QString& database, const QString& photos,
                         ProgressMeter* meter) {
    // An archive naming one file twice is refused before anything is written, so a later entry
    // cannot overwrite an earlier one unnoticed.
    if (const std::optional<QString> twice = repeated_entry(reader.entries()))
        throw StorageError(QStringLiteral("В архиве дважды записан файл «") + *twice +
                           QStringLiteral("»."));
    bool has_database = false;
    for (const ZipEntryInfo& e : reader.entries())
        if (e.name == DATABASE_ENTRY) has_database = true;
    // Checked before extraction, so an archive without a database writes nothing and the caller
    // chooses how to report it.
    if (!has_database) return false;
    QString made;  // the last folder made: photos come folder by folder
    // visit streams the entries in archive order, and the database and photos may come in any
    // order.
    reader.visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
        if (entry.name == DATABASE_ENTRY) {
            stream.extract(database, meter, Checksum::None);
            return;
        }
        // Folders are made from file paths. Entries outside photos/ other than the database, such
        // as the manifest, are ignored.
        if (entry.is_dir || !entry.name.startsWith(PHOTO_PREFIX)) return;
        const std::optional<QString> relative =
            safe_relative_path(entry.name.mid(PHOTO_PREFIX.size()));
        // A name that fails safe_relative_path is logged and skipped rather than stopping the
        // extraction.
        if (!relative) {
            diagnostic_log(QStringLiteral("Backup entry skipped: name=") + entry.name);
            return;
        }
        const std::optional<QString> target = path_below(photos, *relative);
        // A path that would land outside the photos folder is skipped without a log entry.
        if (!target) return;
        const QString folder = QFileInfo(*target).absolutePath();
        // make_path runs only when the folder differs from the previous photo's folder.
        if (folder != made) {
            if (!file_system().make_path(folder))
                fs_fail(QStringLiteral("Не удалось создать папку "), folder);
            made = folder;
        }
        stream.extract(*target, meter, Checksum::None);
    });
    return true;
}

qint64 photo_folder_bytes(const QString& photo_dir) {
    return total_size(photo_dir, files_below(photo_dir));
}

// --- Backups of a store ---

Progress progress_part(const Progress& progress, qint64 share, qint64 whole) {
    // No callback yields no callback, so callers need not test for one.
    if (!progress) return {};
    return [progress, share, whole](qint64 done, qint64 total) {
        // Scales this part onto the whole: with share 30 and whole 100, done 5 of total 10 reports
        // 15 of 100. A zero total reports 0.
        return progress(total > 0 ? done * share / total : 0, whole);
    };
}

QString backup(Storage& storage, const Progress& progress) {
    const QString dir = app_paths().BACKUP_DIR;
    const QString stamp = unused_stamp(dir, backup_stamp(), [](const QString& s) {
        return QStringList{QStringLiteral("Kronlist_Backup_") + s + QStringLiteral(".zip")};
    });
    const QString target =
        QDir(dir).filePath(QStringLiteral("Kronlist_Backup_") + stamp + QStringLiteral(".zip"));
    create_full_backup(storage, target, progress);
    return target;
}

namespace {

// The archive, and when database_copy is given the snapshot of the database it holds kept there
// as well: the same committed state, without a second copy through SQLite.
void write_full_archive(Storage& storage, const QString& target, const Progress& progress,
                        bool must_restore, const QString& database_copy) {
    QSqlDatabase handle = storage.conn;
    // Commits whatever is pending on the store's connection, so the snapshot below includes it.
    handle.commit();
    storage.ensure_local_photos();
    const QString folder = QFileInfo(target).absolutePath();
    if (!file_system().make_path(folder))
        fs_fail(QStringLiteral("Не удалось создать папку "), folder);
    const TargetWriteLock writing(target);
    remove_backup_leftovers(folder, target);
    const QString photo_dir = app_paths().PHOTO_DIR;
    // The photo list is taken once; the manifest count and the files added below both come from
    // this same list.
    const QStringList photos = files_below(photo_dir);

    nlohmann::ordered_json manifest;
    manifest["app"] = APP_NAME.toStdString();
    manifest["version"] = APP_VERSION.toStdString();
    manifest["created_at"] = now_iso().toStdString();
    manifest["database"] = DATABASE_ENTRY.toStdString();
    manifest["clients"] = storage.client_count();
    manifest["photos"] = photos.size();
    manifest["photo_records"] = storage.photo_count();

    ZipWriter zip(target);
    // Speed is preferred over size only when the snapshot is also kept as a database copy.
    if (!database_copy.isEmpty()) zip.prefer_speed();
    // The archive takes a snapshot through SQLite, so it holds every committed change.
    const QString snapshot = unique_temp_name(target, QStringLiteral(".db.tmp"));
    // Removes the snapshot on every exit; after a successful rename to database_copy there is
    // nothing left to remove.
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{snapshot};
    // Kept only when it becomes the safety copy of a database a restore is about to replace.
    snapshot_database(storage.db_path, snapshot,
                      database_copy.isEmpty() ? Durable::No : Durable::Yes);
    // With must_restore, the snapshot goes through require_restorable before anything is added to
    // the archive.
    if (must_restore) require_restorable(snapshot, storage.db_path);
    ProgressMeter meter(progress, file_size(snapshot) + total_size(photo_dir, photos));
    meter.advance(0);
    zip.add_file(DATABASE_ENTRY, snapshot, &meter, Checksum::None);
    for (const QString& photo : photos)
        zip.add_file(PHOTO_PREFIX + photo, QDir(photo_dir).filePath(photo), &meter,
                     Checksum::None);
    zip.add_bytes(MANIFEST_ENTRY, QByteArray::fromStdString(manifest.dump(2)));
    // The snapshot is renamed to database_copy only after the archive is committed, so both hold
    // the same committed state.
    zip.commit();
    if (!database_copy.isEmpty() &&
        !(file_system().remove_database_companions(database_copy) &&
          file_system().rename(snapshot, database_copy)))
        fs_fail(QStringLiteral("Не удалось сохранить копию базы данных "), database_copy);
    meter.finish();
    diagnostic_log(QStringLiteral("Full backup created: ") + target + QStringLiteral("; clients=") +
                   QString::number(manifest["clients"].get<long long>()) +
                   QStringLiteral("; photos=") + QString::number(photos.size()));
}

}  // namespace

void create_full_backup(Storage& storage, const QString& target, const Progress& progress,
                        bool must_restore) {
    // With no database copy, the snapshot is temporary and is not flushed.
    write_full_archive(storage, target, progress, must_restore, QString());
}

void copy_database_to(Storage& storage, const QString& target) {
    QSqlDatabase handle = storage.conn;
    handle.commit();
    const QString folder = QFileInfo(target).absolutePath();
    if (!file_system().make_path(folder))
        fs_fail(QStringLiteral("Не удалось создать папку "), folder);
    // Durable by default, since this copy may be the only safety copy of a database about to be
    // replaced.
    snapshot_database(storage.db_path, target);
}

bool validate_database(const QString& path) {
    return usable_database(path);
}

RestoreSafetyCopies make_restore_safety_copies(Storage& storage, ProgressMeter* meter) {
    const QString dir = app_paths().BACKUP_DIR;
    const QString photo_dir = app_paths().PHOTO_DIR;
    // One stamp must leave the archive, the database copy and the photo folder names all free,
    // because the three share it.
    const QString stamp = unused_stamp(dir, backup_stamp(), [](const QString& s) {
        const QString base = QStringLiteral("before_restore_") + s;
        return QStringList{base + QStringLiteral(".zip"), base + QStringLiteral(".sqlite3"),
                           QStringLiteral("before_restore_photos_") + s};
    });
    RestoreSafetyCopies copies;
    const QDir backups(dir);
    copies.archive = backups.filePath(QStringLiteral("before_restore_") + stamp + ".zip");
    copies.database = backups.filePath(QStringLiteral("before_restore_") + stamp + ".sqlite3");
    write_full_archive(
        storage, copies.archive,
        [meter](qint64, qint64) {
            if (meter) meter->advance(0);
            return true;
        },
        false, copies.database);
    if (meter) meter->advance(file_size(copies.archive));
    // Not copied: the restore moves the photo folder itself there (the archive holds the photos
    // too).
    if (QFileInfo(photo_dir).isDir())
        copies.photos = backups.filePath(QStringLiteral("before_restore_photos_") + stamp);
    diagnostic_log(QStringLiteral("Restore safety copies: archive=") + copies.archive +
                   QStringLiteral("; db=") + copies.database + QStringLiteral("; photos=") +
                   copies.photos);
    return copies;
}

void put_restored_data(Storage& storage, const QString& new_database,
                       const std::optional<QString>& new_photos, const QString& photo_dir,
                       const RestoreSafetyCopies& safety, const QString& work,
                       const QString& source) {
    FileSystem& fs = file_system();
    const QString& db_path = storage.db_path;
    const QString journal = restore_swap::journal_path(QFileInfo(db_path).absolutePath());
    restore_swap::Plan plan;
    plan.db = db_path;
    plan.db_new = new_database;
    // This is where swap_in puts the current database while the new one takes its place.
    plan.db_aside = db_path + QStringLiteral(".before-restore");
    if (new_photos) {
        plan.photo_dir = photo_dir;
        plan.photos_new = *new_photos;
        plan.photos_aside = safety.photos;
        plan.had_photos = QFileInfo(photo_dir).isDir();
    }
    plan.thumb_dir = app_paths().THUMB_DIR;
    plan.work = work;
    plan.source = source;
    // This computer's settings survive a damaged settings table as absent ones.
    MachineSettings kept;
    try {
        kept = read_machine_settings(storage);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Machine settings not read before restore: ") +
                       QString::fromUtf8(e.what()));
    }
    // Closed before the swap so the file can be moved, which is why the settings were read first.
    storage.close_connection();
    try {
        plan = restore_swap::swap_in(plan, journal);
        if (!fs.allow(FileSystem::Op::OpenDatabase, db_path))
            fs_fail(QStringLiteral("Не удалось открыть базу данных "), db_path);
        storage.open_connection();
        storage.init_schema();
        keep_machine_settings(storage, kept);
        // Marking the swap done is the last step that may fail; what follows never throws.
        restore_swap::commit(plan, journal);
    } catch (const restore_swap::Blocked&) {
        // Nothing was moved, and the earlier journal is not this restore's to roll back.
        storage.open_connection();
        throw;
    } catch (const std::exception& error) {
        diagnostic_log(QStringLiteral("Restore failed, rolling back: ") +
                       QString::fromUtf8(error.what()));
        storage.close_connection();
        // Closed again, since the failure may have come after the connection was reopened.
        bool back = restore_swap::roll_back(plan, journal);
        // Not opened after a failed roll-back: SQLite would make an empty database where the
        // previous one belongs, and what was entered there would go with the next start's
        // roll-back.
        if (back) {
            try {
                storage.open_connection();
            } catch (const std::exception&) {
                // A roll-back whose database then cannot be opened counts as failed.
                back = false;
            }
        }
        if (!back) {
            diagnostic_log(QStringLiteral("Roll-back failed: db=") + plan.db_aside +
                           QStringLiteral("; photos=") + plan.photos_aside);
            // The message names the safety copies; the archive is named only when one was made,
            // which replace_database does not do.
            throw restore_swap::RollBackFailed(
                QStringLiteral("Их копии сохранены: база — ") +
                QDir::toNativeSeparators(safety.database) +
                (safety.archive.isEmpty()
                     ? QString()
                     : QStringLiteral(", архив — ") + QDir::toNativeSeparators(safety.archive)) +
                QLatin1Char('.'));
        }
        // After a good roll-back, the original error goes on with the store reopened on the
        // previous data.
        throw;
    }
}

QVariantMap restore_full_backup(Storage& storage, const QString& source, const Progress& progress) {
    const AppPaths& paths = app_paths();
    PhaseTimes times(QStringLiteral("Full backup restore"));
    ProgressMeter meter(progress, 0);
    QString work;
    struct Cleanup {
        Storage* store;
        QString* work;
        bool reopen = true;  // not after a failed roll-back (see put_restored_data)
        // Runs on every exit: removes the work folder and reopens the store if it was left closed.
        // An open error is swallowed so it cannot replace the exception in flight.
        ~Cleanup() {
            if (!work->isEmpty()) QDir(*work).removeRecursively();
            if (reopen && !store->conn.isOpen()) {
                try {
                    store->open_connection();
                } catch (const std::exception&) {
                }
            }
        }
    } cleanup{&storage, &work};

    // Measured before the safety copies move anything.
    const qint64 photo_bytes = photo_folder_bytes(paths.PHOTO_DIR);
    // What the archive states it holds, with the safety copies, must fit before anything is
    // written; an unreadable archive is refused below, after the safety copies.
    std::unique_ptr<ZipReader> reader;
    std::optional<StorageError> unreadable;
    qint64 stated = 0;
    // An unreadable archive is kept rather than thrown, so space is checked with stated at 0 and
    // the safety copies are still made.
    try {
        reader = std::make_unique<ZipReader>(source);
        for (const ZipEntryInfo& e : reader->entries()) stated += std::max<qint64>(0, e.size);
    } catch (const StorageError& e) {
        unreadable = e;
    }
    // Room is needed in the backup folder for the archive's contents plus a copy of the database
    // and the photos.
    check_free_space(paths.BACKUP_DIR, stated + file_size(storage.db_path) + photo_bytes);
    // The meter first covers only the safety copies; the archive's stated size is added once they
    // are done.
    meter.set_total(file_size(storage.db_path) + photo_bytes);
    meter.advance(0);
    times.mark("space");
    const RestoreSafetyCopies safety = make_restore_safety_copies(storage, &meter);
    times.mark("safety");

    // Made before the kept error is rethrown, so cleanup removes it on that path too.
    work = make_work_folder(paths.BACKUP_DIR);
    if (unreadable) throw *unreadable;
    meter.set_total(meter.total() + stated);
    const QString extracted_db = QDir(work).filePath(QStringLiteral("kronlist.sqlite3"));
    const QString work_photos = QDir(work).filePath(QStringLiteral("Photos"));
    if (!extract_full_backup(*reader, extracted_db, work_photos, &meter))
        throw StorageError(QStringLiteral("backup has no database"));
    times.mark("extract");
    // A database that fails restore_refusal is refused before anything current is touched.
    if (!validate_database(extracted_db)) throw StorageError(QStringLiteral("invalid database"));
    times.mark("test");

    // From here on the current data change; stopping is no longer offered.
    meter.advance(0);
    try {
        put_restored_data(storage, extracted_db, work_photos, paths.PHOTO_DIR, safety, work,
                          source);
    } catch (const restore_swap::RollBackFailed&) {
        // After a failed roll-back the store is left closed, so SQLite cannot create an empty
        // database where the previous one belongs.
        cleanup.reopen = false;
        throw;
    }
    times.mark("swap");
    meter.finish();

    QVariantMap result;
    // Counts come from the store reopened on the restored data.
    result[QStringLiteral("clients")] = storage.client_count();
    result[QStringLiteral("photos")] = storage.photo_count();
    diagnostic_log(QStringLiteral("Full backup restored: ") + source +
                   QStringLiteral("; clients=") + result.value("clients").toString() +
                   QStringLiteral("; photos=") + result.value("photos").toString());
    return result;
}

void replace_database(Storage& storage, const QString& source) {
    const QString dir = app_paths().BACKUP_DIR;
    const QString stamp = unused_stamp(dir, backup_stamp(), [](const QString& s) {
        return QStringList{QStringLiteral("before_restore_") + s + QStringLiteral(".sqlite3")};
    });
    RestoreSafetyCopies safety;
    safety.database =
        QDir(dir).filePath(QStringLiteral("before_restore_") + stamp + QStringLiteral(".sqlite3"));
    // The temporary name replaces the path's .sqlite3 ending: kronlist.sqlite3 becomes
    // kronlist.sqlite3.new, and a path without that ending simply gains .sqlite3.new.
    QString temp = storage.db_path;
    if (temp.endsWith(QStringLiteral(".sqlite3"))) temp.chop(QStringLiteral(".sqlite3").size());
    temp += QStringLiteral(".sqlite3.new");

    // The safety copy comes first; if it throws, nothing else is done.
    copy_database_to(storage, safety.database);
    try {
        snapshot_database(source, temp);
    } catch (const StorageError&) {
        // A partial copy is removed, and every copy failure is reported as "invalid database".
        file_system().remove_file(temp);
        throw StorageError(QStringLiteral("invalid database"));
    }
    // Removes the temporary file and any journal files beside it on every exit.
    struct Cleanup {
        QString path;
        ~Cleanup() {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } cleanup{temp};
    if (!validate_database(temp)) throw StorageError(QStringLiteral("invalid database"));
    // No new photos are given, so the photo folder stays as it is, and there is no work folder to
    // hand to the swap.
    put_restored_data(storage, temp, std::nullopt, app_paths().PHOTO_DIR, safety, QString(),
                      source);
    diagnostic_log(QStringLiteral("Database replaced: source=") + source + QStringLiteral("; db=") +
                   storage.db_path);
}
