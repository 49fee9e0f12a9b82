// A process that restores and backs up without pause is killed (SIGKILL) at random moments; the
// next start must settle what the kill left and open a sound database holding one whole data
// set with its own photo files, never a mix of two.
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

#include "backup_fixture.h"
#include "exchange/full_backup.h"
#include "exchange/interrupted_work.h"
#include "exchange/universal_backup.h"

using namespace backup_test;

namespace {
constexpr int KILLS = 100;

// The child: alternates a full restore of A and a portable restore of B, with a backup after
// each, until it is killed.
int run_child(const QString& root, const QString& archive_a, const QString& file_b) {
    qputenv("LOCALAPPDATA", root.toUtf8());
    init_paths();
    Storage store;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        restore_full_backup(store, archive_a);
        backup(store);
        restore_universal_backup(store, file_b);
        backup(store);
    }
}

QString integrity(const QString& db_file) {
    QString answer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
        db.setDatabaseName(db_file);
        if (db.open()) answer = sql_scalar(db, "PRAGMA integrity_check").toString();
        db.close();
    }
    QSqlDatabase::removeDatabase("integrity");
    return answer;
}
}  // namespace

class TestBackupCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killed_restores_leave_one_whole_data_set() {
        QTemporaryDir files;
        const QString archive_a = QDir(files.path()).filePath("a.zip");
        const QString file_b = QDir(files.path()).filePath("b.klbackup");
        QStringList a, b, a_photos, b_photos;
        {
            Fixture fb(3, 1, QStringLiteral("Б"));
            create_universal_backup(*fb.store, file_b);
        }
        Fixture f(2, 1, QStringLiteral("А"));
        create_full_backup(*f.store, archive_a);
        // Both data sets as a restore leaves them.
        restore_universal_backup(*f.store, file_b);
        b = identity(f.store->conn);
        b_photos = f.photos();
        restore_full_backup(*f.store, archive_a);
        a = identity(f.store->conn);
        a_photos = f.photos();
        QVERIFY(a != b);
        QVERIFY(a_photos != b_photos);
        f.store.reset();

        // KRONLIST_KILL_SEED=<n> repeats the kill times of an earlier run (its seed is printed).
        bool seeded = false;
        const quint32 given = qEnvironmentVariable("KRONLIST_KILL_SEED").toUInt(&seeded);
        const quint32 seed = seeded ? given : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u (set KRONLIST_KILL_SEED=%u to repeat these kills)", seed, seed);
        int saw_a = 0, saw_b = 0;
        for (int kill = 0; kill < KILLS; ++kill) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--crash-child", f.root->path(), archive_a, file_b});
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForReadyRead(20000), child.readAllStandardError().constData());
            QThread::msleep(random.bounded(0, 400));
            child.kill();  // SIGKILL
            QVERIFY(child.waitForFinished());
            QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                     child.readAllStandardError().constData());

            const QByteArray at = "kill " + QByteArray::number(kill);
            const std::optional<restore_swap::Finished> settled = settle_interrupted_work();
            QVERIFY2(!settled || settled->ok, at);
            QCOMPARE(integrity(app_paths().DB_PATH), QStringLiteral("ok"));
            Storage next;
            const QStringList rows = identity(next.conn);
            QVERIFY2(rows == a || rows == b, at + ": " + rows.join(' ').toUtf8());
            QVERIFY2(folder_state(app_paths().PHOTO_DIR) == (rows == a ? a_photos : b_photos), at);
            (rows == a ? saw_a : saw_b)++;
        }
        qInfo("after the kills: %d times data set A, %d times B", saw_a, saw_b);
        // Kills landed on both sides of the swaps.
        QVERIFY(saw_a > 0 && saw_b > 0);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--crash-child") == 0)
        return run_child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    TestBackupCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_backup_crash.moc"
