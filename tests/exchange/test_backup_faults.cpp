// Every file-system step of a restore, a replacement and an archive write is made to fail in
// turn: the user's rows and photos must be as before, the store must keep working, and the
// safety copies must be there.
#include <QRegularExpression>

#include "backup_fixture.h"
#include "exchange/full_backup.h"
#include "exchange/universal_backup.h"
#include "exchange/zip_archive.h"

using namespace backup_test;

namespace {
// Counts the steps and refuses none.
class CountingFileSystem : public FileSystem {
public:
    bool allow(Op, const QString&) override { return ++calls, true; }
    int calls = 0;
};

// Files a failed operation must not leave behind.
QStringList leftovers(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    static const QRegularExpression junk(
        QStringLiteral("(\\.part|\\.tmp|\\.sqlite3\\.new|^restore_tmp_.*)$"));
    while (it.hasNext()) {
        it.next();
        if (junk.match(it.fileName()).hasMatch()) out << it.filePath();
    }
    return out;
}

void run(const QString& op, Storage& store, const QString& source) {
    if (op == "full") restore_full_backup(store, source);
    if (op == "replace") replace_database(store, source);
    if (op == "universal") restore_universal_backup(store, source);
}
}  // namespace

class TestBackupFaults : public QObject {
    Q_OBJECT

    QTemporaryDir sources;
    QString source_for(const QString& op) {
        return QDir(sources.path())
            .filePath(op == "full"      ? "b.zip"
                      : op == "replace" ? "b.sqlite3"
                                        : "b.klbackup");
    }
    QStringList b_rows, b_photos;

private Q_SLOTS:
    void initTestCase() {
        Fixture b(2, 2, QStringLiteral("Б"));
        create_full_backup(*b.store, source_for("full"));
        copy_database_to(*b.store, source_for("replace"));
        create_universal_backup(*b.store, source_for("universal"));
        b_rows = b.rows();
        b_photos = b.photos();
    }

    void every_failed_step_leaves_the_data_as_before_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("full backup restore") << "full";
        QTest::newRow("database replacement") << "replace";
        QTest::newRow("portable backup restore") << "universal";
    }
    void every_failed_step_leaves_the_data_as_before() {
        QFETCH(QString, op);
        const QString source = source_for(op);
        // The steps taken before anything of the user's changes: the safety copies.
        int safety_steps = 0;
        {
            Fixture f(2, 1, QStringLiteral("А"));
            CountingFileSystem counter;
            ScopedFileSystem use(counter);
            if (op == "replace")
                copy_database_to(*f.store, QDir(app_paths().BACKUP_DIR).filePath("probe.sqlite3"));
            else
                make_restore_safety_copies(*f.store);
            safety_steps = counter.calls;
        }
        int failures = 0;
        for (int n = 1;; ++n) {
            Fixture f(2, 1, QStringLiteral("А"));
            const QStringList rows = f.rows(), photos = f.photos();
            FailingFileSystem fs(n);
            bool threw = false;
            {
                ScopedFileSystem use(fs);
                try {
                    run(op, *f.store, source);
                } catch (const std::exception&) {
                    threw = true;
                }
            }
            const QByteArray at = QStringLiteral("%1 step %2").arg(op).arg(n).toUtf8();
            QVERIFY2(f.store->conn.isOpen(), at);
            QVERIFY2(leftovers(f.root->path()).isEmpty(),
                     at + leftovers(f.root->path()).join(' ').toUtf8());
            if (!fs.failed()) {
                QVERIFY2(!threw, at);
                QVERIFY2(n > safety_steps + 3, at);
                break;
            }
            if (threw) {
                ++failures;
                QVERIFY2(f.rows() == rows, at);
                QVERIFY2(f.photos() == photos, at);
                if (n > safety_steps) {
                    const QStringList copies = f.backup_files().filter(
                        QRegularExpression("^before_restore_[-_\\d]+\\.sqlite3$"));
                    QVERIFY2(copies.size() == 1, at);
                }
            } else {
                // A refused step that has a second way (a rename falling back to a copy).
                QVERIFY2(f.rows().size() == b_rows.size(), at);
                if (op != "replace") QVERIFY2(f.photos() == b_photos, at);
            }
            QVERIFY2(f.store->add_client({{"name", "После сбоя"}}) > 0, at);
        }
        QVERIFY(failures > 3);
    }

    void a_failed_archive_write_keeps_the_earlier_file_data() {
        QTest::addColumn<bool>("portable");
        QTest::newRow("full backup") << false;
        QTest::newRow("portable backup") << true;
    }
    void a_failed_archive_write_keeps_the_earlier_file() {
        QFETCH(bool, portable);
        Fixture f(2, 2);
        const QString target = QDir(f.root->path()).filePath("out/копия.bin");
        write_file(target, "earlier");
        for (int n = 1;; ++n) {
            FailingFileSystem fs(n);
            bool threw = false;
            {
                ScopedFileSystem use(fs);
                try {
                    if (portable)
                        create_universal_backup(*f.store, target);
                    else
                        create_full_backup(*f.store, target);
                } catch (const StorageError&) {
                    threw = true;
                }
            }
            const QByteArray at = QByteArray::number(n);
            QVERIFY2(leftovers(f.root->path()).isEmpty(), at);
            if (!fs.failed()) {
                QVERIFY(!threw);
                QVERIFY(n > 5);
                QVERIFY(read_file(target).startsWith("PK"));
                break;
            }
            QVERIFY2(threw, at);
            QVERIFY2(read_file(target) == "earlier", at);
        }
    }

    // A photo removed while the backup runs is told as such, not as a full disk, and no archive
    // is left under the target's name.
    void a_photo_vanishing_during_a_backup_is_told_data() {
        QTest::addColumn<bool>("portable");
        QTest::newRow("full backup") << false;
        QTest::newRow("portable backup") << true;
    }
    void a_photo_vanishing_during_a_backup_is_told() {
        QFETCH(bool, portable);
        Fixture f(2, 2);
        const QString target =
            QDir(f.root->path()).filePath(portable ? "out/b.klbackup" : "out/b.zip");
        const QString gone = QDir(app_paths().PHOTO_DIR).filePath(f.photos().last().section('=', 0, 0));
        QVERIFY(QFileInfo::exists(gone));
        // Progress is first reported once the photos are listed, before any is read.
        const Progress remove_one = [&](qint64, qint64) {
            QFile::remove(gone);
            return true;
        };
        try {
            if (portable)
                create_universal_backup(*f.store, target, true, remove_one);
            else
                create_full_backup(*f.store, target, remove_one);
            QFAIL("saved");
        } catch (const SourceVanishedError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Файл исчез во время копирования: ")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QFileInfo(gone).fileName()), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(leftovers(f.root->path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackupFaults)
#include "test_backup_faults.moc"
