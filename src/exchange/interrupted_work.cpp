#include "exchange/interrupted_work.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/file_system.h"
#include "app/log.h"
#include "app/paths.h"
#include "exchange/write_lock.h"

namespace {

void remove_matching(const QString& folder, const QRegularExpression& pattern) {
    const QDir dir(folder);
    if (!dir.exists()) return;
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!pattern.match(name).hasMatch()) continue;
        const QString path = dir.filePath(name);
        const bool removed = QFileInfo(path).isDir() ? file_system().remove_tree(path)
                                                     : file_system().remove_file(path);
        diagnostic_log((removed ? QStringLiteral("Leftover removed: ")
                                : QStringLiteral("Leftover not removed: ")) +
                       path);
    }
}

}  // namespace

std::optional<restore_swap::Finished> settle_interrupted_work() {
    const AppPaths& paths = app_paths();
    std::optional<restore_swap::Finished> finished =
        restore_swap::finish_unfinished(paths.DATA_DIR);
    // An unfinished restore that could not be settled may still need its working folder.
    if (finished && !finished->ok) return finished;
    // Restores and database replacements run only under the data lock, which this start holds:
    // their working folders and temporary copies belong to no one now.
    static const QRegularExpression backup_dir_own(QStringLiteral(
        "^(restore_tmp_\\d{8}_\\d{6}_\\d{6}|before_restore_[-_\\d]+\\.sqlite3\\.part"
        "(-journal|-wal|-shm)?)$"));
    remove_matching(paths.BACKUP_DIR, backup_dir_own);
    const QString db_name = QRegularExpression::escape(QFileInfo(paths.DB_PATH).fileName());
    const QRegularExpression data_dir_own(QStringLiteral("^") + db_name +
                                          QStringLiteral("\\.(new|restore\\.tmp)(\\.part)?"
                                                         "(-journal|-wal|-shm)?$"));
    remove_matching(paths.DATA_DIR, data_dir_own);
    remove_backup_leftovers(paths.BACKUP_DIR);
    return finished;
}
