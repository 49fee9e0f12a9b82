/*
 * Builds a timestamped file name in the backup folder that never overwrites an existing file, then
 * copies the database there through copy_database_file and logs both paths.
 */
#include "storage/safety_copy.h"

#include <QDir>
#include <QFileInfo>

#include "app/clock.h"
#include "app/log.h"
#include "storage/sql.h"

QString make_safety_copy(const QSqlDatabase& conn, const QString& db_path, const QString& dir,
                         const QString& prefix) {
    if (!QDir().mkpath(dir))
        throw StorageError(QStringLiteral("Не удалось создать папку резервных копий: ") + dir);
    const QString base = prefix + file_stamp();
    QString target = QDir(dir).filePath(base + QStringLiteral(".sqlite3"));
    // Counting starts at 2, so a clash on base.sqlite3 tries base_2.sqlite3, then base_3.sqlite3,
    // and so on until a free name turns up.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(dir).filePath(base + QStringLiteral("_%1.sqlite3").arg(n));
    copy_database_file(conn, db_path, target);
    diagnostic_log(QStringLiteral("Safety copy created: file=") + target + QStringLiteral("; db=") +
                   db_path);
    return target;
}
