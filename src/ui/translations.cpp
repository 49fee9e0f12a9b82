#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/platform.h"

void install_russian_translations(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Look beside the program first (a deployed Windows build ships them there), then in Qt's own
    // folder.
    const QStringList folders = {platform::executable_dir() + QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
            app.installTranslator(translator);
            return;
        }
    }
    delete translator;
}
