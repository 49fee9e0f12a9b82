/*
 * Tells a backup's kind from its last suffix and names the portable backup by the shared
 * file-suffix rule.
 */
#include "exchange/backup_kind.h"

#include <QFileInfo>

#include "app/file_names.h"

QString with_backup_suffix(const QString& path, const QString& suffix) {
    return with_file_suffix(path, suffix);
}

BackupKind backup_kind(const QString& path) {
    // Only the last suffix counts, lower-cased: "a.tar.ZIP" is FullArchive, and a name without any
    // suffix falls to DatabaseFile.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("klbackup")) return BackupKind::Universal;
    if (suffix == QLatin1String("json")) return BackupKind::WebJson;
    if (suffix == QLatin1String("zip")) return BackupKind::FullArchive;
    return BackupKind::DatabaseFile;
}
