#include "ui/startup.h"

#include <QDir>
#include <exception>

#include "app/log.h"
#include "app/paths.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"

namespace {

// Russian and practical: the technical text (SQLite's or Qt's, in English) goes to the details
// and the log, not here.
QString database_failure_text(const AppPaths& paths) {
    return QStringLiteral(
               "Не удалось открыть базу данных Кронлиста: файл данных повреждён или "
               "недоступен.\n\nФайл данных:\n") +
           QDir::toNativeSeparators(paths.DB_PATH) +
           QStringLiteral("\n\nРезервные копии лежат в папке «07 резервные копии»:\n") +
           QDir::toNativeSeparators(paths.BACKUP_DIR) +
           QStringLiteral(
               "\n\nЧто сделать: закройте это окно и перенесите файл данных в другую папку "
               "вместе с файлами -wal и -shm рядом с ним, если они есть (не удаляйте их). При "
               "следующем запуске Кронлист создаст новую базу; затем "
               "загрузите последнюю резервную копию: «Настройки» → «Загрузить копию».");
}

}  // namespace

std::unique_ptr<MainWindow> open_main_window() {
    const AppPaths& paths = app_paths();
    try {
        return std::make_unique<MainWindow>();
    } catch (const std::exception& e) {
        const QString error = QString::fromStdString(e.what());
        diagnostic_log(QStringLiteral("Storage start failed: db=") + paths.DB_PATH +
                       QStringLiteral("; error=") + error);
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME, error);
        return nullptr;
    }
}
