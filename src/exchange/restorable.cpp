/*
 * Checks that a database copy would restore, and examines portable backups. When a backup is
 * refused, the user's message points to the newest usable automatic copy. To examine a backup,
 * inspect verifies its entries and the database is extracted into a temporary folder. That
 * database must then pass restore_refusal, its rows are counted, and the counts are compared with
 * what the description claims.
 */
#include "exchange/restorable.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include "app/log.h"
#include "exchange/auto_copies.h"
#include "exchange/database_file.h"
#include "exchange/zip_archive.h"

QString damaged_backup_text(const QString& live_db) {
    QString text = QStringLiteral(
        "База данных повреждена: копия не сохранена. Прежние копии не тронуты. Проверьте базу "
        "командой «kronlist check».");
    // Searches the recovery folders of live_db. The message gives that copy's day and path, or
    // says that there is none.
    const std::optional<auto_copies::Found> copy =
        auto_copies::newest_usable(auto_copies::folders_for_recovery(live_db));
    if (copy)
        text += QStringLiteral(" Последняя исправная автокопия: ") +
                copy->day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
                QDir::toNativeSeparators(copy->path) + QLatin1Char('.');
    else
        text += QStringLiteral(" Исправных автокопий нет.");
    return text;
}

void require_restorable(const QString& snapshot, const QString& live_db) {
    const QString refusal = restore_refusal(snapshot);
    // An empty refusal means the snapshot would restore.
    if (refusal.isEmpty()) return;
    diagnostic_log(QStringLiteral("Backup refused, the copy would not restore: db=") + live_db +
                   QStringLiteral("; reason=") + refusal);
    throw DamagedDatabaseError(damaged_backup_text(live_db));
}

// Returns the name at its second appearance; a list with no repeats, or an empty list, gives
// nothing.
std::optional<QString> repeated_entry(const QVector<ZipEntryInfo>& entries) {
    QSet<QString> seen;
    for (const ZipEntryInfo& e : entries) {
        if (seen.contains(e.name)) return e.name;
        seen.insert(e.name);
    }
    return std::nullopt;
}

std::optional<HeldCounts> held_counts(const QString& db_file) {
    HeldCounts held{count_rows(db_file, "clients"), count_rows(db_file, "jobs"),
                    count_rows(db_file, "photos")};
    // count_rows gives a negative number on failure, and any one failing table makes the whole
    // result nothing.
    if (held.clients < 0 || held.works < 0 || held.photo_records < 0) return std::nullopt;
    return held;
}

QStringList description_mismatches(const QVariantMap& described, const QVariantMap& held) {
    static const std::pair<const char*, const char*> NAMES[] = {
        {"clients", "клиентов"},
        {"works", "работ"},
        {"photos", "фотографий"},
        {"photo_records", "записей о фотографиях"}};
    QStringList warnings;
    for (const auto& [key, words] : NAMES) {
        const QString name = QString::fromLatin1(key);
        // A key missing on either side is skipped. The held map built by examine_universal_backup
        // has no photo_records, so that figure is not compared there.
        if (!described.contains(name) || !held.contains(name)) continue;
        const QVariant claimed = described.value(name);
        // Compared as text, so a stored 2 and a described "2" agree.
        if (claimed.toString() == held.value(name).toString()) continue;
        warnings << QStringLiteral("В описании копии %1: %2, в самой копии: %3.")
                        .arg(QString::fromUtf8(words), claimed.toString(),
                             held.value(name).toString());
    }
    return warnings;
}

ExaminedBackup examine_universal_backup(const QString& source, const Progress& progress) {
    const auto [info, checked] = universal_backup::inspect(source, progress);
    // The temporary folder is removed when work goes out of scope, so the extracted database is
    // deleted on return and on every throw.
    QTemporaryDir work;
    if (!work.isValid())
        throw UniversalBackupError(
            QStringLiteral("Не удалось проверить резервную копию: нет места для временных файлов."));
    const QString db = work.filePath(QStringLiteral("kronlist.sqlite3"));
    universal_backup::extract_database(source, db);
    const QString refusal = restore_refusal(db);
    if (!refusal.isEmpty())
        throw UniversalBackupError(
            QStringLiteral("Резервная копия не восстановится: база данных в ней непригодна (") +
            refusal + QStringLiteral(")."));
    const std::optional<HeldCounts> held = held_counts(db);
    if (!held)
        throw UniversalBackupError(
            QStringLiteral("Резервная копия не восстановится: база данных в ней не читается."));
    ExaminedBackup result;
    result.info = info;
    result.files = checked.value(QStringLiteral("files")).toLongLong();
    const QVariantMap held_map{{QStringLiteral("clients"), held->clients},
                               {QStringLiteral("works"), held->works},
                               // Every entry but the database is a photo file.
                               {QStringLiteral("photos"), std::max(0LL, result.files - 1)}};
    result.warnings =
        description_mismatches(info.value(QStringLiteral("counts")).toMap(), held_map);
    // The warnings are computed first, against the described counts, before those counts are
    // replaced by the held ones.
    result.info[QStringLiteral("counts")] = held_map;
    return result;
}
