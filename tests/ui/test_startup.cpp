// Start-up over a data file that is no database: the user is told what happened, where the
// data file and the safety copies are and what to do; the technical text stays in the details
// and the log.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

#include "app/log.h"
#include "app/paths.h"
#include "support/test_env.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/startup.h"

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damaged_database_is_explained() {
        TestDataRoot root;
        prepare_database_location();
        const AppPaths& paths = app_paths();
        {
            QFile db(paths.DB_PATH);
            QVERIFY(db.open(QIODevice::WriteOnly));
            QByteArray noise(16384, '\0');
            QRandomGenerator generator(20251216);
            for (char& byte : noise) byte = char(generator.bounded(256));
            db.write(noise);
        }

        prompt::Script script;
        const std::unique_ptr<MainWindow> window = open_main_window();
        QVERIFY(!window);
        QCOMPARE(script.asked().size(), 1);
        const prompt::Asked& box = script.last();
        QCOMPARE(box.icon, prompt::Icon::Critical);
        QCOMPARE(box.title, APP_NAME);
        QVERIFY(box.text.startsWith(QStringLiteral("Не удалось открыть базу данных Кронлиста")));
        QVERIFY(box.text.contains(QDir::toNativeSeparators(paths.DB_PATH)));
        QVERIFY(box.text.contains(QStringLiteral("«07 резервные копии»")));
        QVERIFY(box.text.contains(QDir::toNativeSeparators(paths.BACKUP_DIR)));
        QVERIFY(box.text.contains(QStringLiteral("Что сделать:")));
        // SQLite's English text is behind "Подробнее" and in the log, not in the main text.
        QVERIFY(box.details.contains(QStringLiteral("not a database")));
        QVERIFY(!box.text.contains(QStringLiteral("not a database")));
        QFile log(paths.LOG_PATH);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("Storage start failed: db=") + paths.DB_PATH +
                              QStringLiteral("; error=") + box.details));
        // The damaged file is left as it was, for the user to move and keep.
        QCOMPARE(QFileInfo(paths.DB_PATH).size(), 16384);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
