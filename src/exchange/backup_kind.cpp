#include "exchange/backup_kind.h"

#include <QFileInfo>

QString with_backup_suffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    const QString current = info.suffix();
    if (current.compare(suffix, Qt::CaseInsensitive) == 0) return path;
    // Only the file name's own suffix counts, not a dot in a folder name.
    if (current.isEmpty() || info.completeBaseName().isEmpty())
        return path + QLatin1Char('.') + suffix;
    return path.left(path.size() - current.size()) + suffix;
}

BackupKind backup_kind(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("klbackup")) return BackupKind::Universal;
    if (suffix == QLatin1String("json")) return BackupKind::WebJson;
    if (suffix == QLatin1String("zip")) return BackupKind::FullArchive;
    return BackupKind::DatabaseFile;
}
