#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <exception>
#include <memory>

#include "app/log.h"
#include "app/paths.h"
#include "storage/storage.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    init_paths();
    try {
        prepare_database_location();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, APP_NAME, QString::fromStdString(e.what()));
        return 2;
    }
    const QString icon = brand_asset_path(BRAND_ICON_FILE);
    if (QFileInfo::exists(icon)) app.setWindowIcon(QIcon(icon));
    // The window cannot work without its database: say what failed and where, then stop.
    std::unique_ptr<Storage> storage;
    const QString db_path = app_paths().DB_PATH;
    try {
        storage = std::make_unique<Storage>(db_path);
    } catch (const std::exception& e) {
        const QString error = QString::fromStdString(e.what());
        diagnostic_log(QStringLiteral("Storage start failed: db=") + db_path +
                       QStringLiteral("; error=") + error);
        QMessageBox::critical(nullptr, APP_NAME,
                              QStringLiteral("Не удалось открыть или обновить базу данных.\n\n"
                                             "Файл: ") +
                                  QDir::toNativeSeparators(db_path) + QStringLiteral("\n\n") + error);
        return 3;
    }
    QMainWindow window;
    window.setWindowTitle(APP_NAME);
    window.show();
    return app.exec();
}
