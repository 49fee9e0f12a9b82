// TEMPORARY: stands in for the full backup until the backup branch is merged; delete then.
#include "app/clock.h"
#include "storage/sql.h"
#include "storage/storage.h"

QString Storage::backup() {
    const QString target =
        app_paths().BACKUP_DIR + QStringLiteral("/pending_backup_") + file_stamp() + ".sqlite3";
    copy_database_file(conn, db_path, target);
    return target;
}
