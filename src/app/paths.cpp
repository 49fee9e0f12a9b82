/*
 * Builds one set of application paths from a data root and caches it in a function-local optional
 * that app_paths() fills on first use. prepare_database_location creates the database and backup
 * folders and, when no database exists yet, adopts the best-scoring legacy database by copying it
 * through a temporary name. database_score opens each candidate on a uniquely named SQLite
 * connection and rates it by its row counts. brand_asset_path picks the first existing location of
 * an asset file.
 */
#include "app/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <optional>
#include <stdexcept>

#include "app/log.h"
#include "app/platform.h"

namespace {
std::optional<AppPaths>& current() {
    static std::optional<AppPaths> p;
    return p;
}

QString join(const QString& a, const QString& b) {
    return QDir(a).filePath(b);
}

// canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path stands
// in for it; two spellings of one file, links included, then compare equal.
QString resolved(const QString& path) {
    const QFileInfo fi(path);
    const QString canon = fi.canonicalFilePath();
    return canon.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canon;
}

bool make_dir(const QString& path) {
    return QDir().mkpath(path);
}
}  // namespace

// Replaces every path at once; an empty data_root takes the platform default, and DB_DIR is the
// same folder as DATA_DIR.
void init_paths(const QString& data_root) {
    AppPaths p;
    p.ROOT = platform::executable_dir();
    p.DATA_ROOT = data_root.isEmpty() ? platform::data_root()
                                      : QDir::cleanPath(QFileInfo(data_root).absoluteFilePath());
    p.DATA_DIR = join(p.DATA_ROOT, QStringLiteral("Data"));
    p.DB_DIR = p.DATA_DIR;
    p.DB_PATH = join(p.DATA_DIR, QStringLiteral("kronlist.sqlite3"));
    p.PHOTO_DIR = join(p.DATA_DIR, QStringLiteral("Photos"));
    p.THUMB_DIR = join(p.DATA_DIR, QStringLiteral("Thumbnails"));
    p.BACKUP_DIR = join(p.DATA_ROOT, QStringLiteral("07 резервные копии"));
    p.EXPORT_DIR = join(p.DATA_ROOT, QStringLiteral("06 экспорт"));
    p.LOG_DIR = join(p.DATA_ROOT, QStringLiteral("Logs"));
    p.LOG_PATH = join(p.LOG_DIR, QStringLiteral("diagnostic.log"));
    current() = p;
}

const AppPaths& app_paths() {
    // Without an earlier init_paths call, the first caller sets up the paths with init_paths'
    // default argument.
    if (!current()) init_paths();
    return *current();
}

// The order matters: among equal scores prepare_database_location keeps the earliest candidate, so
// the data root's own legacy file wins a tie.
QStringList legacy_database_candidates() {
    const AppPaths& p = app_paths();
    const QString home = platform::home_dir();
    const QString base = QStringLiteral("04 база данных/arborist_grigory.sqlite3");
    return {
        join(p.DATA_ROOT, base),
        join(home, QStringLiteral("AppData/") + base),
        join(home, QStringLiteral("Documents/Арборист Григорий/") + base),
        join(home, QStringLiteral("Documents/Кронлист/") + base),
        join(p.ROOT, QStringLiteral("Data/kronlist.sqlite3")),
        join(p.ROOT, base),
    };
}

// Scores clients × 10000 + jobs × 100 + photos; for example 3 clients, 12 jobs and 40 photos give
// 31240. Missing, empty or unopenable files, files without both a clients and a jobs table, and
// any failed count all score 0.
long long database_score(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile() || fi.size() == 0) return 0;
    // A fresh connection name keeps this probe apart from every other connection the program
    // holds.
    const QString name = QStringLiteral("score_") + QUuid::createUuid().toString(QUuid::Id128);
    long long score = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            auto count = [&db](const QString& table) -> std::optional<long long> {
                QSqlQuery q(db);
                // Table names are fixed here, never taken from the file.
                if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) || !q.next())
                    return std::nullopt;
                return q.value(0).toLongLong();
            };
            QSqlQuery q(db);
            QStringList tables;
            // If the table list cannot be read, ok is false and the file scores 0.
            bool ok = q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
            while (ok && q.next()) tables << q.value(0).toString();
            if (ok && tables.contains(QStringLiteral("clients")) &&
                tables.contains(QStringLiteral("jobs"))) {
                const auto c = count(QStringLiteral("clients"));
                const auto j = count(QStringLiteral("jobs"));
                // Starts at 0 so that a database without a photos table still scores on its
                // clients and jobs.
                std::optional<long long> ph = 0;
                if (tables.contains(QStringLiteral("photos"))) ph = count(QStringLiteral("photos"));
                if (c && j && ph) score = *c * 10000 + *j * 100 + *ph;
            }
            q.finish();
            db.close();
        }
    }
    // Called only after the block has closed, so no QSqlDatabase or QSqlQuery still uses the
    // connection.
    QSqlDatabase::removeDatabase(name);
    return score;
}

void prepare_database_location() {
    const AppPaths& p = app_paths();
    for (const QString& dir : {p.DB_DIR, p.BACKUP_DIR}) {
        if (!make_dir(dir)) {
            diagnostic_log(QStringLiteral("Startup failed: cannot create folder ") + dir);
            throw std::runtime_error((QStringLiteral("Не удалось создать папку данных:\n") +
                                      QDir::toNativeSeparators(dir))
                                         .toStdString());
        }
    }
    diagnostic_log(QStringLiteral("Database path: ") + QDir::toNativeSeparators(p.DB_PATH));
    // An existing database ends the search, even when a legacy file would score higher.
    if (QFileInfo::exists(p.DB_PATH)) {
        diagnostic_log(QStringLiteral("Database already exists, startup migration skipped"));
        return;
    }
    const QString own = resolved(p.DB_PATH);
    QString best;
    long long best_score = 0;
    for (const QString& candidate : legacy_database_candidates()) {
        // Skips a candidate that is the target itself, such as ROOT/Data/kronlist.sqlite3 when the
        // data root is the program's folder.
        if (resolved(candidate) == own) continue;
        const long long score = database_score(candidate);
        if (score > best_score) {  // strictly greater: the earlier of equal scores wins
            best_score = score;
            best = candidate;
        }
    }
    // When every candidate scores 0, nothing is copied and a new database is left to be created.
    if (best.isEmpty()) {
        diagnostic_log(
            QStringLiteral("No existing database found, a new database will be created"));
        return;
    }
    diagnostic_log(QStringLiteral("Initial database migration from: ") + best);
    // Copy through a temporary name so a failed copy never leaves a half database in place.
    const QString tmp = p.DB_PATH + QStringLiteral(".adopting");
    // QFile::copy does not overwrite, so a leftover temporary file from an interrupted copy is
    // removed first.
    QFile::remove(tmp);
    bool ok = QFile::copy(best, tmp);
    if (ok) {
        // Gives the copy the source's modification time.
        QFile f(tmp);
        ok = f.open(QIODevice::ReadWrite) &&
             f.setFileTime(QFileInfo(best).lastModified(), QFileDevice::FileModificationTime);
    }
    // QFile::rename does not replace an existing file; DB_PATH was checked above to be absent.
    ok = ok && QFile::rename(tmp, p.DB_PATH);
    if (!ok) {
        QFile::remove(tmp);
        diagnostic_log(QStringLiteral("Startup failed: cannot copy database from ") + best);
        throw std::runtime_error((QStringLiteral("Не удалось перенести базу данных из\n") +
                                  QDir::toNativeSeparators(best) + QStringLiteral("\nв\n") +
                                  QDir::toNativeSeparators(p.DB_PATH))
                                     .toStdString());
    }
}

// Tries the program's folder, its assets subfolder, the documentation folder under ROOT and under
// ROOT's parent, then the Qt resources.
QString brand_asset_path(const QString& filename) {
    const AppPaths& p = app_paths();
    const QString exe_dir = platform::executable_dir();
    const QStringList candidates = {
        join(exe_dir, filename),
        join(exe_dir, QStringLiteral("assets/") + filename),
        join(p.ROOT, QStringLiteral("01 документация/") + filename),
        join(QFileInfo(p.ROOT).absolutePath(), QStringLiteral("01 документация/") + filename),
        QStringLiteral(":/") + filename,
        QStringLiteral(":/assets/") + filename,
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    // When nothing is found, returns the first candidate, a path in the program's folder that does
    // not exist.
    return candidates.first();
}
