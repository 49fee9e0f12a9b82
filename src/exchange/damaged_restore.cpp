/*
 * Restores a backup over a database that no longer opens. The source is unpacked or copied into a
 * fresh work folder and checked there. A journalled swap then puts it at DB_PATH, moving the
 * damaged file aside under an auto_copies name and, when photos come with the backup, moving the
 * photo folder to a new before_restore_photos_ folder. Only after the swap is the new database
 * opened, its schema brought up and this computer's settings written back; the counts read then
 * form the Outcome. A failure after the swap rolls the journal back, and WorkFolder removes the
 * work folder on every exit.
 */
#include "exchange/damaged_restore.h"

#include <QDir>
#include <QFileInfo>

#include "app/log.h"
#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "exchange/backup_files.h"
#include "exchange/backup_kind.h"
#include "exchange/database_file.h"
#include "exchange/full_backup.h"
#include "exchange/machine_settings.h"
#include "exchange/restore_journal.h"
#include "exchange/universal_backup.h"
#include "exchange/zip_archive.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace damaged_restore {

// Both tests must agree: the file fails restore_refusal, yet SQLite reports no system-side refusal
// such as no access or a full disk. A file that is only locked or unreachable now is therefore
// never called damaged, and a missing or zero-size file never is either.
bool is_damaged(const QString& db_path) {
    const QFileInfo info(db_path);
    return info.isFile() && info.size() > 0 && !usable_database(db_path) &&
           unreadable_now(db_path).isEmpty();
}

Outcome restore(const QString& source) {
    const AppPaths& paths = app_paths();
    const BackupKind kind = backup_kind(source);
    // Web JSON adds to existing data, so it cannot stand in for a database that does not open; it
    // is refused before any folder is made.
    if (kind == BackupKind::WebJson)
        throw UniversalBackupError(QStringLiteral(
            "Файл веб-версии дополняет данные и не заменяет повреждённую базу. Выберите "
            "резервную копию (.klbackup, .zip) или файл базы данных."));
    WorkFolder folder;
    // The work folder is made under BACKUP_DIR, and its destructor removes whatever is left in it,
    // also when an exception leaves this function.
    folder.path = make_work_folder(paths.BACKUP_DIR);
    const QString& work = folder.path;
    const QString db_new = QDir(work).filePath(QStringLiteral("kronlist.sqlite3"));
    std::optional<QString> photos;
    switch (kind) {
        case BackupKind::Universal:
            photos = universal_backup::extract_for_restore(source, work);
            break;
        case BackupKind::FullArchive: {
            ZipReader reader(source);
            qint64 stated = 0;
            // Sizes come from the archive's own listing; a negative size counts as zero, so a bad
            // entry cannot lower the total the other entries need.
            for (const ZipEntryInfo& e : reader.entries()) stated += std::max<qint64>(0, e.size);
            check_free_space(work, stated);
            photos = QDir(work).filePath(QStringLiteral("Photos"));
            // Photos go to Photos inside the work folder; false means the archive has no database
            // entry.
            if (!extract_full_backup(reader, db_new, *photos, nullptr))
                throw StorageError(QStringLiteral("backup has no database"));
            if (!validate_database(db_new)) throw StorageError(QStringLiteral("invalid database"));
            break;
        }
        default:
            // A plain database file is copied through SQLite rather than byte by byte; any copy
            // error is reported as the same "invalid database" the check gives.
            try {
                snapshot_database(source, db_new);
            } catch (const StorageError&) {
                throw StorageError(QStringLiteral("invalid database"));
            }
            if (!validate_database(db_new)) throw StorageError(QStringLiteral("invalid database"));
            break;
    }
    // The damaged file may still tell this computer's own settings.
    const std::optional<MachineSettings> kept = read_machine_settings(paths.DB_PATH);

    restore_swap::Plan plan;
    plan.db = paths.DB_PATH;
    plan.db_new = db_new;
    plan.db_aside = auto_copies::damaged_name(paths.DB_PATH);
    // The damaged file cannot go into a safety archive, so it stays aside after the swap as its
    // only copy.
    plan.keep_db_aside = true;
    if (photos) {
        plan.photo_dir = paths.PHOTO_DIR;
        plan.photos_new = *photos;
        // The stamp gains _2, _3 and so on until no before_restore_photos_ folder of that name
        // exists, so an earlier restore's safety folder is never reused.
        const QString stamp = unused_stamp(paths.BACKUP_DIR, backup_stamp(), [](const QString& s) {
            return QStringList{QStringLiteral("before_restore_photos_") + s};
        });
        plan.photos_aside =
            QDir(paths.BACKUP_DIR).filePath(QStringLiteral("before_restore_photos_") + stamp);
    }
    plan.thumb_dir = paths.THUMB_DIR;
    plan.work = work;
    plan.source = source;
    const QString journal = restore_swap::journal_path(paths.DATA_DIR);
    // swap_in returns the plan as carried out, and commit and roll_back use that returned plan;
    // from here on the damaged file is no longer at DB_PATH.
    plan = restore_swap::swap_in(plan, journal);
    Outcome outcome;
    try {
        // The store is opened on the restored file only now, at its final path, after the swap.
        Storage store(paths.DB_PATH, Storage::StartUp::OpenOnly);
        store.init_schema();
        // Settings are written back only when they could be read from the damaged file; otherwise
        // the restored file's own settings stay.
        if (kept) keep_machine_settings(store, *kept);
        outcome.result = {
            {QStringLiteral("clients"), store.client_count()},
            {QStringLiteral("works"),
             sql_scalar(store.conn, QStringLiteral("SELECT COUNT(*) FROM jobs")).toLongLong()},
            {QStringLiteral("photos"), store.photo_count()}};
        // The connection is closed before the swap is marked done, so the caller is left with no
        // store open.
        store.close_connection();
        restore_swap::commit(plan, journal);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Restore over a damaged database failed, rolling back: ") +
                       QString::fromUtf8(e.what()));
        // If the roll-back itself fails, RollBackFailed replaces the original error. Otherwise the
        // original exception is rethrown with the damaged file and the photos back in place.
        if (!restore_swap::roll_back(plan, journal))
            throw restore_swap::RollBackFailed();
        throw;
    }
    // This is the db_aside of the plan returned by swap_in, which is where the damaged file now
    // lies.
    outcome.aside = plan.db_aside;
    diagnostic_log(QStringLiteral("Restored over a damaged database: source=") + source +
                   QStringLiteral("; damaged kept as ") + outcome.aside);
    return outcome;
}

}  // namespace damaged_restore
