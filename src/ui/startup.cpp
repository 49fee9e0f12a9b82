#include "ui/startup.h"

#include <QDir>
#include <QTimer>
#include <exception>

#include "app/log.h"
#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "storage/database_damage.h"
#include "ui/flows/auto_copy.h"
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

// With a usable automatic copy the box offers it in place of the manual steps.
QString recovery_offer_text(const AppPaths& paths, const QDate& day) {
    return QStringLiteral(
               "Не удалось открыть базу данных Кронлиста: файл данных повреждён или "
               "недоступен.\n\nФайл данных:\n") +
           QDir::toNativeSeparators(paths.DB_PATH) +
           QStringLiteral(
               "\n\nЕсть автоматическая копия данных от %1. Кронлист может "
               "восстановить данные из неё; повреждённый файл будет сохранён рядом "
               "под другим именем, ничего не удаляется. Изменения, сделанные после "
               "этой копии, в неё не вошли.")
               .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
}

// The window over the database, or the technical reason it could not be opened. Damage that
// SQLite reported while the window was being built counts as a failed open, even when a page
// caught it.
std::unique_ptr<MainWindow> try_open(QString& error) {
    database_damage::reset();
    try {
        auto window = std::make_unique<MainWindow>();
        if (!database_damage::seen()) return window;
        error = QStringLiteral("database damage reported while opening");
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<MainWindow> open_main_window() {
    const AppPaths& paths = app_paths();
    QString error;
    if (auto window = try_open(error)) return window;
    diagnostic_log(QStringLiteral("Storage start failed: db=") + paths.DB_PATH +
                   QStringLiteral("; error=") + error);
    const std::optional<auto_copies::Found> found =
        auto_copies::newest_usable(auto_copies::folders_for_recovery(paths.DB_PATH));
    if (!found) {
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME, error);
        return nullptr;
    }
    const QString restore = recovery_button_text(found->day);
    const QString answer = prompt::choose(
        nullptr, prompt::Icon::Critical, APP_NAME, recovery_offer_text(paths, found->day),
        {{restore, prompt::Role::Accept}, {QStringLiteral("Закрыть"), prompt::Role::Reject}},
        restore);
    if (answer != restore) return nullptr;
    QString aside;
    try {
        aside = auto_copies::recover(found->path, paths.DB_PATH);
    } catch (const std::exception& e) {
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME,
                         QString::fromStdString(e.what()));
        return nullptr;
    }
    auto window = try_open(error);
    if (!window) {
        diagnostic_log(QStringLiteral("Storage start after recovery failed: db=") + paths.DB_PATH +
                       QStringLiteral("; error=") + error);
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME, error);
        return nullptr;
    }
    try {
        auto_copies::record_restored(window->storage(), found->path);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Auto copy restore not recorded: ") +
                       QString::fromUtf8(e.what()));
    }
    // Said once the window is on screen, over it.
    QTimer::singleShot(0, window.get(), [w = window.get(), day = found->day, aside] {
        prompt::information(w, recovered_text(day, aside));
    });
    return window;
}
