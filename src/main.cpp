#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <exception>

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
    QMainWindow window;
    window.setWindowTitle(APP_NAME);
    window.show();
    return app.exec();
}
