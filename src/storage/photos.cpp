// Photos and thumbnails: copies in PHOTO_DIR, stored paths relative to DATA_DIR, a JPEG
// thumbnail cache in THUMB_DIR, and the start-up step that pulls absolute paths into the folder.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSqlError>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "storage/photo_files.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace {
const QSize THUMB_SIZE(320, 220);
constexpr int THUMB_QUALITY = 85;

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity FS_CASE = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FS_CASE = Qt::CaseSensitive;
#endif

// The source's extension in lower case with its dot, ".jpg" when it has none.
QString extension_of(const QString& source) {
    const QString ext = QFileInfo(source).suffix().toLower();
    return ext.isEmpty() ? QStringLiteral(".jpg") : QLatin1Char('.') + ext;
}

// yyyymmdd_hhmmss_micro + ext. The clock gives milliseconds only, so a guard moves the
// microseconds on whenever two copies would share a name; an existing file is never overwritten.
QString time_based_name(const QString& dir, const QString& ext) {
    static qint64 last_us = 0;
    qint64 us = clock_::now().toMSecsSinceEpoch() * 1000;
    if (us <= last_us) us = last_us + 1;
    const QDir folder(dir);
    QString name;
    for (;; ++us) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(us / 1000);
        name = at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1Char('_') +
               QStringLiteral("%1").arg(us % 1000000, 6, 10, QLatin1Char('0')) + ext;
        if (!QFileInfo::exists(folder.filePath(name))) break;
    }
    last_us = us;
    return name;
}

// PHOTO_DIR/<client id>, created with its parents.
QString client_photo_dir(long long client_id) {
    const QString dir = QDir(app_paths().PHOTO_DIR).filePath(QString::number(client_id));
    if (!QDir().mkpath(dir))
        throw StorageError(QStringLiteral("Не удалось создать папку для фото: ") +
                           QDir::toNativeSeparators(dir));
    return dir;
}

// Copies source to a new target, keeping the modification time. Returns an error text, or
// empty text on success.
QString copy_keeping_time(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.copy(target)) return in.errorString();
    QFile out(target);
    // A read-only original would give a copy the program cannot stamp or delete later.
    out.setPermissions(out.permissions() | QFileDevice::WriteOwner);
    if (out.open(QIODevice::ReadWrite))
        out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return QString();
}

void copy_or_throw(const QString& source, const QString& target) {
    const QString error = copy_keeping_time(source, target);
    if (!error.isEmpty())
        throw StorageError(QStringLiteral("Не удалось скопировать фото «") +
                           QDir::toNativeSeparators(source) + QStringLiteral("»: ") + error);
}

QString stored_path_of(const QString& copy) {
    return QDir(app_paths().DATA_DIR).relativeFilePath(copy);
}

// The DATA_DIR-relative form of an absolute path, components of DATA_DIR compared without
// regard to letter case (as the Windows file system does); empty when it does not lie inside.
QString relative_to_data_dir(const QString& path) {
    const QStringList base =
        QDir::cleanPath(app_paths().DATA_DIR).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() <= base.size()) return QString();
    for (int i = 0; i < base.size(); ++i)
        if (QString::compare(base.at(i), parts.at(i), Qt::CaseInsensitive) != 0) return QString();
    return parts.mid(base.size()).join(QLatin1Char('/'));
}

void save_thumbnail(const QImage& image, const QString& target) {
    const QImage scaled = image.scaled(THUMB_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Cached thumbnails are never checked again, so a half-written one must never land.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(THUMB_QUALITY);
    if (writer.write(scaled))
        file.commit();
    else
        file.cancelWriting();
}

}  // namespace

QString resolved_photo_file(const QString& file) {
    const QString dir = QFileInfo(app_paths().PHOTO_DIR).canonicalFilePath();
    const QString resolved = QFileInfo(file).canonicalFilePath();
    if (dir.isEmpty() || resolved.isEmpty()) return QString();
    return resolved.startsWith(dir + QLatin1Char('/'), FS_CASE) ? resolved : QString();
}

Rows Storage::photos(long long client_id) const {
    return sql_rows(conn,
                    "SELECT * FROM photos WHERE client_id = ? AND job_id IS NULL ORDER BY id DESC",
                    {client_id});
}

QString Storage::photo_path(const QString& stored_path) const {
    if (stored_path.isEmpty()) return app_paths().DATA_DIR;
    if (QDir::isAbsolutePath(stored_path)) return stored_path;
    return QDir(app_paths().DATA_DIR).filePath(stored_path);
}

QString Storage::thumbnail_path(const QString& stored_path) const {
    const QByteArray digest =
        QCryptographicHash::hash(stored_path.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(app_paths().THUMB_DIR)
        .filePath(QString::fromLatin1(digest) + QStringLiteral(".jpg"));
}

QString Storage::thumbnail_for(const QString& stored_path) {
    const QString thumb = thumbnail_path(stored_path);
    if (QFileInfo::exists(thumb)) return thumb;
    QDir().mkpath(app_paths().THUMB_DIR);
    const QString file = photo_path(stored_path);
    QImage image;
    if (image.load(file)) save_thumbnail(image, thumb);
    return QFileInfo::exists(thumb) ? thumb : file;
}

QString Storage::add_photo(long long client_id, const QString& source) {
    const QString dir = client_photo_dir(client_id);
    const QString target = QDir(dir).filePath(time_based_name(dir, extension_of(source)));
    copy_or_throw(source, target);
    const QString stored = stored_path_of(target);
    try {
        Transaction tx(conn);
        const QString now = now_iso();
        sql_exec(conn,
                 "INSERT INTO photos (client_id, job_id, file_path, caption, uuid, created_at, "
                 "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {client_id, sql_null(), stored, QFileInfo(source).fileName(),
                  portable_model::new_uuid(), now, now});
        tx.commit();
    } catch (...) {
        QFile::remove(target);  // no row refers to it
        throw;
    }
    thumbnail_for(stored);
    diagnostic_log(QStringLiteral("Photo saved: client_id=") + QString::number(client_id) +
                   QStringLiteral("; file=") + target + QStringLiteral("; db=") + db_path);
    return target;
}

long long Storage::add_work_photo(long long job_id, const QString& source,
                                  const std::optional<QString>& category) {
    const QVariant client = sql_scalar(conn, "SELECT client_id FROM jobs WHERE id = ?", {job_id});
    if (!client.isValid()) throw StorageError(QStringLiteral("Работа не найдена"));
    const long long client_id = client.toLongLong();
    const QString dir = client_photo_dir(client_id);
    QString target;
    do {
        target = QDir(dir).filePath(portable_model::new_uuid() + extension_of(source));
    } while (QFileInfo::exists(target));
    copy_or_throw(source, target);
    try {
        Transaction tx(conn);
        const QString now = now_iso();
        const QSqlQuery q = sql_exec(
            conn,
            "INSERT INTO photos (client_id, job_id, file_path, caption, uuid, category, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {client_id, job_id, stored_path_of(target), QFileInfo(source).fileName(),
             portable_model::new_uuid(), category ? QVariant(*category) : sql_null(), now, now});
        const long long id = q.lastInsertId().toLongLong();
        tx.commit();
        return id;
    } catch (...) {
        QFile::remove(target);
        throw;
    }
}

void Storage::delete_photo(long long photo_id) {
    const OptRow photo = sql_row(conn, "SELECT file_path FROM photos WHERE id = ?", {photo_id});
    Transaction tx(conn);
    sql_exec(conn, "DELETE FROM photos WHERE id = ?", {photo_id});
    tx.commit();
    if (!photo) return;
    const QString stored = photo->text("file_path");
    const QString file = resolved_photo_file(photo_path(stored));
    if (!file.isEmpty()) QFile::remove(file);
    // The cached thumbnail is ours alone; a later row with the same path just makes it again.
    QFile::remove(thumbnail_path(stored));
}

long long Storage::photo_count() const {
    return sql_scalar(conn, "SELECT COUNT(*) FROM photos").toLongLong();
}

void Storage::ensure_local_photos() {
    // Adopting photos copies files and rewrites rows: nothing a reader may do.
    if (read_only_) return;
    struct Noted {
        long long id;
        QString stored;
        QString copy;  // made by this run, empty for a path only rewritten
    };
    QVector<Noted> noted;
    const auto failed = [](const QString& path, const QString& error) {
        diagnostic_log(QStringLiteral("Photo migration failed for ") + path + QStringLiteral(": ") +
                       error);
    };
    // A failure here must never stop the start.
    try {
        const QString data_dir = app_paths().DATA_DIR;
        // Only absolute paths need work; the SQL keeps a start from reading every photo row
        // ("/…", "\\…", ":…" and "C:…"; the test below decides).
        for (const Row& r : sql_rows(conn,
                                     "SELECT id, client_id, file_path FROM photos"
                                     " WHERE substr(file_path, 1, 1) IN ('/', '\\', ':')"
                                     " OR substr(file_path, 2, 1) = ':'")) {
            const QString raw = r.text("file_path");
            if (raw.isEmpty() || QDir::isRelativePath(raw)) continue;
            const QString path = QDir::fromNativeSeparators(raw);
            if (QFileInfo::exists(path)) {
                // The database may come from outside (a restored backup, a loaded file): its
                // paths must not pull a private key or a document into the photo folder.
                if (!QImageReader(path).canRead()) {
                    failed(raw, QStringLiteral("not a picture"));
                    continue;
                }
                try {
                    const QString dir = client_photo_dir(r.integer("client_id"));
                    const QString target =
                        QDir(dir).filePath(time_based_name(dir, extension_of(path)));
                    const QString error = copy_keeping_time(path, target);
                    if (!error.isEmpty()) {
                        failed(raw, error);
                        continue;
                    }
                    noted.append({r.integer("id"), stored_path_of(target), target});
                } catch (const StorageError& e) {
                    failed(raw, e.message());
                }
            } else if (path.startsWith(data_dir, Qt::CaseInsensitive)) {
                const QString relative = relative_to_data_dir(path);
                if (relative.isEmpty())
                    failed(raw, QStringLiteral("not inside ") + data_dir);
                else
                    noted.append({r.integer("id"), relative, QString()});
            }
        }
        if (noted.isEmpty()) return;
        Transaction tx(conn);
        QSqlQuery update(conn);
        update.prepare(QStringLiteral("UPDATE photos SET file_path = ? WHERE id = ?"));
        for (const Noted& n : noted) {
            update.bindValue(0, n.stored);
            update.bindValue(1, n.id);
            if (!update.exec())
                throw StorageError(QStringLiteral("Ошибка базы данных: ") +
                                   update.lastError().text());
        }
        tx.commit();
        diagnostic_log(QStringLiteral("Photo paths migrated to local storage: ") +
                       QString::number(noted.size()));
    } catch (const StorageError& e) {
        // Nothing refers to this run's copies now.
        for (const Noted& n : noted)
            if (!n.copy.isEmpty()) QFile::remove(n.copy);
        diagnostic_log(QStringLiteral("Photo path migration failed: ") + e.message());
    }
}
