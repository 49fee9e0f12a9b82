#pragma once
// The backup side of "this database would restore": a backup keeps a copy only when the
// database it took would pass the restore's own test (restore_refusal), and what a backup file
// holds is told from its database entry rather than from what its description claims.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

#include "exchange/universal_backup.h"

struct ZipEntryInfo;

// A backup refused because the database it would hold does not restore.
class DamagedDatabaseError : public UniversalBackupError {
public:
    using UniversalBackupError::UniversalBackupError;
};

// "База данных повреждена: копия не сохранена. …", naming `kronlist check` and the newest
// automatic copy of live_db that still loads.
QString damaged_backup_text(const QString& live_db);

// Throws DamagedDatabaseError when the snapshot a backup took of live_db would not restore.
void require_restorable(const QString& snapshot, const QString& live_db);

// The first entry name met twice: such an archive is refused, since a reader and a restore could
// each take a different one of the two.
std::optional<QString> repeated_entry(const QVector<ZipEntryInfo>& entries);

// What the database inside a backup holds, read from that database itself.
struct HeldCounts {
    long long clients = 0;
    long long works = 0;
    long long photo_records = 0;
};
// Counts of a database file that passed restore_refusal; nothing when they cannot be read.
std::optional<HeldCounts> held_counts(const QString& db_file);

// A warning for each figure of the description that differs from the file's content, e.g.
// "В описании копии клиентов: 99999, в её базе данных: 2."; empty when they agree.
QStringList description_mismatches(const QVariantMap& described, const QVariantMap& held);

// A portable backup examined whole: every entry against its checksum (inspect), then its
// database entry through the restore's own test, and the figures read from that database.
struct ExaminedBackup {
    QVariantMap info;   // inspect()'s information, counts replaced by the held ones
    long long files = 0;
    QStringList warnings;  // where the description disagrees with the content
};
// Throws UniversalBackupError (Russian text) for a file that would not restore.
ExaminedBackup examine_universal_backup(const QString& source, const Progress& progress = {});
