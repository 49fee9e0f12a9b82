#pragma once
// How a backup file is named when saved and how a loaded one is handled, by its last suffix.
#include <QString>

enum class BackupKind { Universal, WebJson, FullArchive, DatabaseFile };

// The portable backup's name: a file type other than ".klbackup" (any letter case) is replaced by
// it; other names get it appended (with_file_suffix).
QString with_backup_suffix(const QString& path, const QString& suffix = QStringLiteral("klbackup"));

// ".klbackup", ".json" (any case), ".zip", and anything else as a bare database file.
BackupKind backup_kind(const QString& path);
