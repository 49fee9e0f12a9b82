#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <exception>
#include <memory>

#include "app/log.h"
#include "app/paths.h"
#include "ui/main_window.h"
#include "ui/prompt.h"
#include "ui/translations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    install_russian_translations(app);
    init_paths();
    try {
        prepare_database_location();
    } catch (const std::exception& e) {
        const QString error = QString::fromStdString(e.what());
        diagnostic_log(QStringLiteral("Data location failed: root=") + app_paths().DATA_ROOT +
                       QStringLiteral("; error=") + error);
        prompt::critical(nullptr, error);
        return 2;
    }
    const QString icon = brand_asset_path(BRAND_ICON_FILE);
    if (QFileInfo::exists(icon)) app.setWindowIcon(QIcon(icon));
    // The window opens the database first; it cannot work without it: say what failed and
    // where, then stop.
    std::unique_ptr<MainWindow> window;
    const QString db_path = app_paths().DB_PATH;
    try {
        window = std::make_unique<MainWindow>();
    } catch (const std::exception& e) {
        const QString error = QString::fromStdString(e.what());
        diagnostic_log(QStringLiteral("Storage start failed: db=") + db_path +
                       QStringLiteral("; error=") + error);
        prompt::critical(nullptr, QStringLiteral("Не удалось открыть или обновить базу данных.\n\n"
                                                 "Файл: ") +
                                      QDir::toNativeSeparators(db_path) + QStringLiteral("\n\n") +
                                      error);
        return 3;
    }
    window->show();
    return app.exec();
}
