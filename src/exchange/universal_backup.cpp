/*
 * Writes and reads the portable backup: a zip with the database at database/kronlist.sqlite3,
 * photos below photos/, and manifest.json listing every other entry with its size and SHA-256.
 * Creating snapshots the database to a temporary file, adds it and the photos while their digests
 * are taken, counts rows in the snapshot, and writes the manifest last. Every reading path starts
 * with open_backup, which demands exactly one manifest and parses it strictly. Each later pass
 * over the entries admits a name once, compares the archive's stated size with the manifest, and
 * checks the digest as the bytes stream through. Restore extracts into a work folder before
 * put_restored_data takes over.
 */
#include "exchange/universal_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <nlohmann/json.hpp>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "exchange/backup_files.h"
#include "exchange/database_file.h"
#include "exchange/full_backup.h"
#include "exchange/restorable.h"
#include "exchange/write_lock.h"
#include "exchange/zip_archive.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace universal_backup {
namespace {

const QString DATABASE_ENTRY = QStringLiteral("database/kronlist.sqlite3");
const QString PHOTO_PREFIX = QStringLiteral("photos/");
const QString MANIFEST_ENTRY = QStringLiteral("manifest.json");
// The manifest's "format" must equal this string exactly; anything else is reported as not a
// backup rather than as a damaged one.
const char* const FORMAT = "kronlist-backup";
// Manifests with a higher formatVersion are refused as coming from a newer program; equal or lower
// ones are read.
constexpr int FORMAT_VERSION = 1;
// 16 << 20 bytes (16 MiB) is the most read from the manifest entry.
constexpr qint64 MANIFEST_LIMIT = 16 << 20;

// Used when the file is not a zip, has no manifest, or its manifest is not this format; every
// other defect goes through damaged().
const QString NOT_A_BACKUP =
    QStringLiteral("Файл не является резервной копией Кронлиста или повреждён.");

[[noreturn]] void damaged(const QString& detail) {
    throw UniversalBackupError(QStringLiteral("Резервная копия повреждена: ") + detail);
}

// Local time with its offset from UTC, e.g. 2026-03-04T05:06:07+03:00.
QString created_at() {
    const QDateTime now = clock_::now();
    // offsetFromUtc() is in seconds. For example, -12600 gives minutes = 210 and the sign '-', so
    // the suffix is "-03:30".
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The size and lowercase hex digest that the manifest gives for one entry.
struct Listed {
    qint64 size = 0;
    QString sha256;
};

struct Manifest {
    QVariantMap info;
    bool with_photos = true;
    QHash<QString, Listed> files;
};

// Callers pass doc.value(key, json()), so a missing field arrives as null and fails here just like
// a string or a negative number.
long long whole(const nlohmann::json& value, const char* what) {
    if (!value.is_number_integer() || value.get<long long>() < 0)
        damaged(QStringLiteral("неверное поле ") + QString::fromLatin1(what) +
                QStringLiteral(" в описании."));
    return value.get<long long>();
}

// Same rule for strings; a missing field (null) is refused.
QString text(const nlohmann::json& value, const char* what) {
    if (!value.is_string())
        damaged(QStringLiteral("неверное поле ") + QString::fromLatin1(what) +
                QStringLiteral(" в описании."));
    return QString::fromStdString(value.get<std::string>());
}

Manifest parse_manifest(const QByteArray& data) {
    nlohmann::json doc;
    try {
        // Invalid JSON counts as damage: it is a zip carrying a manifest entry, just not a
        // readable one.
        doc = nlohmann::json::parse(data.constData(), data.constData() + data.size());
    } catch (const nlohmann::json::exception&) {
        damaged(QStringLiteral("описание копии не читается."));
    }
    // Valid JSON that is not an object or lacks the right format tag is treated as some other
    // file, not as a damaged backup.
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != FORMAT)
        throw UniversalBackupError(NOT_A_BACKUP);
    // A missing formatVersion is null and fails in whole() before the comparison is made.
    if (whole(doc.value("formatVersion", nlohmann::json()), "formatVersion") > FORMAT_VERSION)
        throw UniversalBackupError(
            QStringLiteral("Резервная копия создана более новой версией Кронлиста. Обновите "
                           "программу и повторите загрузку."));
    Manifest m;
    const QString created = text(doc.value("createdAt", nlohmann::json()), "createdAt");
    // Must parse as ISO 8601, the form created_at() writes, e.g. 2026-03-04T05:06:07+03:00.
    if (!QDateTime::fromString(created, Qt::ISODate).isValid())
        damaged(QStringLiteral("неверное время создания."));
    const nlohmann::json counts = doc.value("counts", nlohmann::json());
    if (!counts.is_object()) damaged(QStringLiteral("нет числа записей."));
    const nlohmann::json with_photos = doc.value("withPhotos", nlohmann::json());
    if (!with_photos.is_boolean()) damaged(QStringLiteral("неверное поле withPhotos в описании."));
    m.with_photos = with_photos.get<bool>();
    // info keeps only validated fields, so callers can rely on their types.
    m.info[QStringLiteral("sourcePlatform")] =
        text(doc.value("sourcePlatform", nlohmann::json()), "sourcePlatform");
    m.info[QStringLiteral("createdAt")] = created;
    m.info[QStringLiteral("appVersion")] =
        text(doc.value("appVersion", nlohmann::json()), "appVersion");
    m.info[QStringLiteral("withPhotos")] = m.with_photos;
    // All three counts must be non-negative integers; missing keys fail as null.
    m.info[QStringLiteral("counts")] = QVariantMap{
        {QStringLiteral("clients"), whole(counts.value("clients", nlohmann::json()), "clients")},
        {QStringLiteral("works"), whole(counts.value("works", nlohmann::json()), "works")},
        {QStringLiteral("photos"), whole(counts.value("photos", nlohmann::json()), "photos")}};

    const nlohmann::json files = doc.value("files", nlohmann::json());
    if (!files.is_array()) damaged(QStringLiteral("нет списка файлов."));
    // Exactly 64 lowercase hex digits; an uppercase digest is refused.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const nlohmann::json& file : files) {
        if (!file.is_object()) damaged(QStringLiteral("неверный список файлов."));
        const QString name = text(file.value("name", nlohmann::json()), "name");
        Listed listed{whole(file.value("size", nlohmann::json()), "size"),
                      text(file.value("sha256", nlohmann::json()), "sha256")};
        // A photo entry is photos/ followed by a path that safe_relative_path accepts.
        // extract_checked later dereferences that result without checking again.
        const bool photo = name.startsWith(PHOTO_PREFIX) &&
                           safe_relative_path(name.mid(PHOTO_PREFIX.size())).has_value();
        // Refuses names that are neither the database nor a safe photo, malformed digests, and a
        // name listed twice.
        if ((name != DATABASE_ENTRY && !photo) || !hex.match(listed.sha256).hasMatch() ||
            m.files.contains(name))
            damaged(QStringLiteral("недопустимая запись «") + name + QStringLiteral("»."));
        m.files.insert(name, listed);
    }
    // The database is the one entry every backup must list.
    if (!m.files.contains(DATABASE_ENTRY)) damaged(QStringLiteral("в копии нет базы данных."));
    return m;
}

// value() on an unlisted name would give size 0 and an empty digest. Each caller has either passed
// the name through admit() or uses DATABASE_ENTRY, which parse_manifest guarantees is listed.
void check_digest(const Manifest& m, const QString& name, const EntryDigest& digest) {
    const Listed listed = m.files.value(name);
    if (digest.size != listed.size || digest.sha256 != listed.sha256)
        damaged(QStringLiteral("файл «") + name +
                QStringLiteral("» не совпадает с контрольной суммой."));
}

// The size the archive states for an entry must be the one the manifest lists, so that no entry
// is inflated beyond what the backup says it holds.
void check_stated_size(const Manifest& m, const ZipEntryInfo& entry) {
    // This is checked before the entry is read, so an entry whose header disagrees is refused
    // without streaming its bytes.
    if (entry.size != m.files.value(entry.name).size)
        damaged(QStringLiteral("размер файла «") + entry.name +
                QStringLiteral("» не совпадает с описанием."));
}

// Notes an entry as seen; one the manifest does not list, or one seen before, is refused.
void admit(const Manifest& m, QSet<QString>& seen, const QString& name) {
    // An unlisted name is reported before a repeat, so a repeated unlisted name is reported as
    // unlisted.
    if (!m.files.contains(name))
        damaged(QStringLiteral("посторонний файл «") + name + QStringLiteral("»."));
    if (seen.contains(name))
        damaged(QStringLiteral("файл «") + name + QStringLiteral("» повторяется."));
    seen.insert(name);
}

// Opens the archive and reads its manifest; not a zip, or no manifest, is not a backup.
std::pair<std::unique_ptr<ZipReader>, Manifest> open_backup(const QString& source) {
    std::unique_ptr<ZipReader> reader;
    try {
        // A file the zip reader cannot open at all is reported as not a backup, not as damaged.
        reader = std::make_unique<ZipReader>(source);
    } catch (const StorageError&) {
        throw UniversalBackupError(NOT_A_BACKUP);
    }
    QByteArray manifest;
    int found = 0;
    try {
        // The whole archive is walked so that a second manifest.json is counted, but only the
        // first one's bytes are kept.
        reader->visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
            if (entry.name != MANIFEST_ENTRY) return;
            if (++found == 1) manifest = stream.read(MANIFEST_LIMIT);
        });
    } catch (const StorageError&) {
        damaged(QStringLiteral("описание копии не читается."));
    }
    // No manifest means not a backup. More than one means damage, since it would be unclear which
    // one to trust.
    if (found == 0) throw UniversalBackupError(NOT_A_BACKUP);
    if (found > 1) damaged(QStringLiteral("описание копии повторяется."));
    // The reader is returned with the parsed manifest; each caller makes its own pass over the
    // entries.
    return {std::move(reader), parse_manifest(manifest)};
}

// The total of the listed sizes, used both as the progress total and as the free space required.
// Example: a 1000-byte database plus photos of 200 and 300 gives 1500.
qint64 listed_bytes(const Manifest& m) {
    qint64 total = 0;
    for (const Listed& l : m.files) total += l.size;
    return total;
}

}  // namespace

// The value goes into the manifest's sourcePlatform; backup_origin turns these ids into display
// names.
QString platform_id() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

namespace {

// The file itself, from a database file and the photos listed below photo_dir (none for a copy
// without photos).
QVariantMap write_backup(const QString& db_path, const QString& target, bool with_photos,
                         const QString& photo_dir, const QString& app_version,
                         const Progress& progress) {
    const QString folder = QFileInfo(target).absolutePath();
    if (!file_system().make_path(folder))
        throw FileSystemError(
            QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(folder), false);
    // The lock object lives until the function returns, so it covers the whole write, including
    // commit.
    const TargetWriteLock writing(target);
    remove_backup_leftovers(folder, target);
    // Names are relative to photo_dir; they are joined to it for reading and to photos/ for the
    // entry name.
    const QStringList photos = with_photos ? files_below(photo_dir) : QStringList();

    ZipWriter zip(target);
    const QString snapshot = unique_temp_name(target, QStringLiteral(".db.tmp"));
    // The destructor removes the snapshot on every exit, including when a step below throws.
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{snapshot};
    snapshot_database(db_path, snapshot, Durable::No);  // read into the archive, then removed
    // The snapshot is checked before anything is counted or added, so an unusable database never
    // reaches the archive.
    require_restorable(snapshot, db_path);
    // The meter total is the snapshot size plus every photo's size, the same bytes that add_file
    // reads.
    qint64 total = QFileInfo(snapshot).size();
    for (const QString& photo : photos) total += QFileInfo(QDir(photo_dir).filePath(photo)).size();
    ProgressMeter meter(progress, total);
    meter.advance(0);

    // ordered_json keeps keys in insertion order, so the manifest lists fields in the order
    // written below.
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    const auto listed = [&](const QString& name, const EntryDigest& d) {
        files.push_back(
            {{"name", name.toStdString()}, {"size", d.size}, {"sha256", d.sha256.toStdString()}});
    };
    // Each add_file returns the size and digest of what it stored; these become the manifest's
    // file list.
    listed(DATABASE_ENTRY, zip.add_file(DATABASE_ENTRY, snapshot, &meter));
    for (const QString& photo : photos) {
        const QString name = PHOTO_PREFIX + photo;
        listed(name, zip.add_file(name, QDir(photo_dir).filePath(photo), &meter));
    }
    // Rows are counted in the snapshot, not the live database, so the counts describe exactly what
    // the archive holds.
    const long long clients = count_rows(snapshot, "clients");
    const long long works = count_rows(snapshot, "jobs");
    // A count SQLite cannot read would make a manifest that the file's own check refuses.
    if (clients < 0 || works < 0)
        throw StorageError(QStringLiteral(
            "Не удалось прочитать базу данных для резервной копии: файл данных повреждён."));
    nlohmann::ordered_json manifest;
    manifest["format"] = FORMAT;
    manifest["formatVersion"] = FORMAT_VERSION;
    manifest["appVersion"] = app_version.toStdString();
    manifest["sourcePlatform"] = platform_id().toStdString();
    manifest["createdAt"] = created_at().toStdString();
    manifest["withPhotos"] = with_photos;
    // The photo count is the number of photo files added, 0 for a copy without photos.
    manifest["counts"] = {{"clients", clients}, {"works", works}, {"photos", photos.size()}};
    manifest["files"] = files;
    // The manifest goes in last because it needs every entry's digest.
    zip.add_bytes(MANIFEST_ENTRY, QByteArray::fromStdString(manifest.dump(2)));
    zip.commit();
    meter.finish();
    diagnostic_log(QStringLiteral("Universal backup created: ") + target +
                   QStringLiteral("; clients=%1; works=%2; photos=%3; with_photos=%4")
                       .arg(clients)
                       .arg(works)
                       .arg(photos.size())
                       .arg(with_photos ? 1 : 0));
    return {{QStringLiteral("path"), target},
            {QStringLiteral("clients"), clients},
            {QStringLiteral("works"), works},
            {QStringLiteral("photos"), static_cast<long long>(photos.size())},
            {QStringLiteral("size"), QFileInfo(target).size()}};
}

}  // namespace

QVariantMap create(Storage& storage, const QString& target, bool with_photos,
                   const QString& data_dir, const QString& app_version, const Progress& progress) {
    // handle shares the store's connection; committing ends any open transaction so pending
    // changes are in the file before it is snapshotted.
    QSqlDatabase handle = storage.conn;
    handle.commit();
    if (with_photos) storage.ensure_local_photos();
    // With photos, the photo folder read is DATA_DIR/Photos.
    return write_backup(storage.db_path, target, with_photos,
                        QDir(data_dir).filePath(QStringLiteral("Photos")), app_version, progress);
}

// For a bare database file with no store; the manifest records withPhotos false and lists no
// photos.
QVariantMap create_without_photos(const QString& db_path, const QString& target,
                                  const QString& app_version, const Progress& progress) {
    return write_backup(db_path, target, false, QString(), app_version, progress);
}

// Extracts only the database entry to target and returns the manifest info. Other entries are not
// admitted or checked here.
QVariantMap extract_database(const QString& source, const QString& target) {
    auto opened = open_backup(source);
    std::unique_ptr<ZipReader>& reader = opened.first;
    const Manifest& manifest = opened.second;
    bool found = false;
    // A failed check is rethrown as it is, and any other StorageError becomes "archive
    // unreadable". Both paths first remove target, which may already hold bytes that failed their
    // digest.
    try {
        reader->visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
            if (entry.name != DATABASE_ENTRY) return;
            // A second database entry is refused even after the first one has been extracted and
            // checked.
            if (found) damaged(QStringLiteral("файл «") + entry.name + "» повторяется.");
            found = true;
            check_stated_size(manifest, entry);
            check_digest(manifest, entry.name, stream.extract(target));
        });
    } catch (const UniversalBackupError&) {
        QFile::remove(target);
        throw;
    } catch (const StorageError&) {
        QFile::remove(target);
        damaged(QStringLiteral("архив не читается."));
    }
    // The manifest lists the database, but the archive itself may still lack the entry.
    if (!found) damaged(QStringLiteral("в копии нет базы данных."));
    return manifest.info;
}

// Reads every entry through a digest without writing anything. Returns the manifest info and a map
// holding the number of files checked and the listed bytes.
std::pair<QVariantMap, QVariantMap> inspect(const QString& source, const Progress& progress) {
    // Named members, not a structured binding: lambdas below capture them.
    auto opened = open_backup(source);
    std::unique_ptr<ZipReader>& reader = opened.first;
    const Manifest& manifest = opened.second;
    ProgressMeter meter(progress, listed_bytes(manifest));
    meter.advance(0);
    QSet<QString> seen;
    try {
        reader->visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
            if (entry.name == MANIFEST_ENTRY) return;
            admit(manifest, seen, entry.name);
            check_stated_size(manifest, entry);
            check_digest(manifest, entry.name, stream.digest(&meter));
        });
    } catch (const UniversalBackupError&) {
        // Check failures and cancellation pass through unchanged; only other storage errors are
        // reported as an unreadable archive.
        throw;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const StorageError&) {
        damaged(QStringLiteral("архив не читается."));
    }
    // Every seen name is listed and unique, so equal counts mean every listed file was present.
    if (seen.size() != manifest.files.size()) damaged(QStringLiteral("в копии не хватает файлов."));
    meter.finish();
    return {manifest.info,
            {{QStringLiteral("files"), static_cast<long long>(seen.size())},
             {QStringLiteral("bytes"), listed_bytes(manifest)}}};
}

namespace {

// Extracts every entry below work, each checked against the manifest as it comes out; the
// manifest admits only safe names, and an unlisted entry fails. Returns the photo folder when
// the file holds photos.
std::optional<QString> extract_checked(ZipReader& reader, const Manifest& manifest,
                                       const QString& work, ProgressMeter* meter) {
    // The database and the photo tree go to fixed names inside work.
    const QString db = QDir(work).filePath(QStringLiteral("kronlist.sqlite3"));
    const QString photos = QDir(work).filePath(QStringLiteral("Photos"));
    QSet<QString> seen;
    try {
        reader.visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
            if (entry.name == MANIFEST_ENTRY) return;
            admit(manifest, seen, entry.name);
            check_stated_size(manifest, entry);
            QString target = db;
            if (entry.name != DATABASE_ENTRY) {
                // The dereference relies on parse_manifest: admit() has already confirmed the name
                // is listed, and every listed non-database name passed safe_relative_path.
                const std::optional<QString> below =
                    path_below(photos, *safe_relative_path(entry.name.mid(PHOTO_PREFIX.size())));
                if (!below) damaged(QStringLiteral("недопустимая запись «") + entry.name + "».");
                target = *below;
                // Parent folders are created per photo because entries may lie at any depth below
                // photos/.
                if (!file_system().make_path(QFileInfo(target).absolutePath()))
                    throw FileSystemError(QStringLiteral("Не удалось создать папку ") +
                                              QFileInfo(target).absolutePath(),
                                          false);
            }
            check_digest(manifest, entry.name, stream.extract(target, meter));
        });
    } catch (const UniversalBackupError&) {
        throw;
    } catch (const FileSystemError&) {
        throw;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const StorageError&) {
        damaged(QStringLiteral("архив не читается."));
    }
    if (seen.size() != manifest.files.size()) damaged(QStringLiteral("в копии не хватает файлов."));
    // The extracted database must also pass validate_database, beyond matching its digest.
    if (!validate_database(db))
        throw UniversalBackupError(
            QStringLiteral("В резервной копии нет пригодной базы данных Кронлиста."));
    // The Photos path is returned whenever the manifest says withPhotos, even when no photo entry
    // created that folder.
    return manifest.with_photos ? std::optional<QString>(photos) : std::nullopt;
}

}  // namespace

std::optional<QString> extract_for_restore(const QString& source, const QString& work,
                                           const Progress& progress) {
    auto opened = open_backup(source);
    // Space in work for every listed byte is required before anything is extracted.
    check_free_space(work, listed_bytes(opened.second));
    ProgressMeter meter(progress, listed_bytes(opened.second));
    meter.advance(0);
    return extract_checked(*opened.first, opened.second, work, &meter);
}

QVariantMap restore(Storage& storage, const QString& source, const QString& data_dir,
                    const QString& photo_dir, const QString& backup_dir, const Progress& progress) {
    // The data folder is not used here; photo_dir and backup_dir locate everything.
    Q_UNUSED(data_dir);
    // Named members, not a structured binding: lambdas below capture them.
    auto opened = open_backup(source);
    std::unique_ptr<ZipReader>& reader = opened.first;
    const Manifest& manifest = opened.second;
    // The safety copies and the extracted files must fit before anything is written.
    check_free_space(backup_dir, listed_bytes(manifest) + QFileInfo(storage.db_path).size() +
                                     photo_folder_bytes(photo_dir));
    // The progress total is the current database size plus the listed bytes.
    ProgressMeter meter(progress, QFileInfo(storage.db_path).size() + listed_bytes(manifest));
    meter.advance(0);
    // The safety copies are made before the work folder is created or anything is extracted.
    const RestoreSafetyCopies safety = make_restore_safety_copies(storage, &meter);

    WorkFolder folder;
    folder.path = make_work_folder(backup_dir);
    const QString& work = folder.path;
    const std::optional<QString> photos = extract_checked(*reader, manifest, work, &meter);
    put_restored_data(storage, QDir(work).filePath(QStringLiteral("kronlist.sqlite3")), photos,
                      photo_dir, safety, work, source);
    meter.finish();
    // Counts are taken from the store after put_restored_data, so they describe the restored data.
    const long long clients = storage.client_count();
    const long long works =
        sql_scalar(storage.conn, QStringLiteral("SELECT COUNT(*) FROM jobs")).toLongLong();
    diagnostic_log(QStringLiteral("Universal backup restored: ") + source +
                   QStringLiteral("; clients=%1; works=%2; platform=").arg(clients).arg(works) +
                   manifest.info.value(QStringLiteral("sourcePlatform")).toString());
    return {{QStringLiteral("clients"), clients}, {QStringLiteral("works"), works}};
}

}  // namespace universal_backup

// --- entry points over a store ---

QVariantMap create_universal_backup(Storage& storage, const QString& target, bool with_photos,
                                    const Progress& progress) {
    // Store-level entry points supply the application's paths and version.
    return universal_backup::create(storage, target, with_photos, app_paths().DATA_DIR, APP_VERSION,
                                    progress);
}

QVariantMap inspect_universal_backup(const QString& source) {
    // Only the manifest info is returned; the file and byte totals are dropped.
    return universal_backup::inspect(source).first;
}

QVariantMap restore_universal_backup(Storage& storage, const QString& source,
                                     const Progress& progress) {
    const AppPaths& paths = app_paths();
    return universal_backup::restore(storage, source, paths.DATA_DIR, paths.PHOTO_DIR,
                                     paths.BACKUP_DIR, progress);
}

// Any id not matched here, including a kernel type from platform_id's fallback branch, is shown as
// Android.
QString backup_origin(const QString& platform_id) {
    if (platform_id == QStringLiteral("windows")) return QStringLiteral("Windows");
    if (platform_id == QStringLiteral("linux")) return QStringLiteral("Linux");
    if (platform_id == QStringLiteral("macos")) return QStringLiteral("macOS");
    return QStringLiteral("Android");
}
