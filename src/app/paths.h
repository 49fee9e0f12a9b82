#pragma once
// Where the program keeps its data. Computed once from the environment by init_paths();
// tests point LOCALAPPDATA at a temporary folder and call init_paths() again.
#include <QString>
#include <QStringList>

inline const QString APP_NAME = QStringLiteral("Кронлист");
inline const QString APP_VERSION = QStringLiteral("1.0.4");
inline const QString APP_TAGLINE = QStringLiteral("клиенты • работы • финансы");

inline const QString BRAND_ICON_FILE = QStringLiteral("kronlist.ico");
inline const QString BRAND_EMBLEM_FILE = QStringLiteral("kronlist_emblem.png");

struct AppPaths {
    QString ROOT;       // folder of the executable, links resolved
    QString DATA_ROOT;  // per-user data root
    QString DATA_DIR;   // DATA_ROOT/Data (also DB_DIR)
    QString DB_DIR;
    QString DB_PATH;     // DATA_DIR/kronlist.sqlite3
    QString PHOTO_DIR;   // DATA_DIR/Photos
    QString THUMB_DIR;   // DATA_DIR/Thumbnails
    QString BACKUP_DIR;  // DATA_ROOT/07 резервные копии
    QString EXPORT_DIR;  // DATA_ROOT/06 экспорт
    QString LOG_DIR;     // DATA_ROOT/Logs
    QString LOG_PATH;    // LOG_DIR/diagnostic.log
};

// The current paths; init_paths() runs on first use if nobody called it.
const AppPaths& app_paths();
// Recomputes every path from the environment (LOCALAPPDATA, home) and the executable's folder;
// a data_root given (the command line's --data-root) takes the environment's place.
void init_paths(const QString& data_root = QString());

// Older-installation database files, in the order they are tried.
QStringList legacy_database_candidates();
// C*10000 + J*100 + P for a usable database, 0 otherwise.
long long database_score(const QString& path);
// Creates the data folders and adopts the best older database when none exists yet.
// Throws std::runtime_error (with a Russian message) when a folder cannot be made or the copy
// fails.
void prepare_database_location();

// First existing candidate for a brand picture, else the first candidate.
QString brand_asset_path(const QString& filename);
