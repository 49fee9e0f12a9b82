/*
 * Opens the existing database for commands that only read. database_present checks the file, and
 * open_existing_database opens it read-only and probes it with one query. Every failure becomes a
 * DataUnavailable carrying a user text, while the system's own message goes to the diagnostic log.
 */
#include "cli/reading_data.h"

#include <QDir>
#include <QFileInfo>

#include "app/log.h"
#include "app/paths.h"
#include "storage/storage.h"

namespace cli {

QString no_database_text() {
    return QStringLiteral("В папке %1 нет базы данных Кронлиста.")
        .arg(QDir::toNativeSeparators(app_paths().DATA_ROOT));
}

bool database_present() {
    const QFileInfo db(app_paths().DB_PATH);
    // Requiring a size above zero makes an empty file count as no database.
    return db.isFile() && db.size() > 0;
}

std::unique_ptr<Storage> open_existing_database() {
    const QString path = app_paths().DB_PATH;
    if (!database_present()) throw DataUnavailable(no_database_text());
    std::unique_ptr<Storage> storage;
    try {
        storage = std::make_unique<Storage>(path, Storage::StartUp::ReadOnly);
        // SQLite opens any file lazily; the first read tells a database from something else.
        storage->rows(QStringLiteral("SELECT name FROM sqlite_master LIMIT 1"));
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Command line: database cannot be read: db=") + path +
                       QStringLiteral("; error=") + QString::fromUtf8(e.what()));
        throw DataUnavailable(QStringLiteral("Файл базы данных повреждён или не читается: %1\n"
                                             "Подробности: kronlist check")
                                  .arg(QDir::toNativeSeparators(path)));
    }
    diagnostic_log(QStringLiteral("Command line: reading the database as it is: db=") + path);
    return storage;
}

}  // namespace cli
