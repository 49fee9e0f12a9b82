// Full backup archives, restore with safety copies, database checks and replacement.
#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>
#include <QRegularExpression>

#include "backup_fixture.h"
#include "exchange/zip_archive.h"

using namespace backup_test;

namespace {
struct ArchiveEntry {
    QString name;
    quint16 method;
};

QVector<ArchiveEntry> archive_entries(const QString& path) {
    QVector<ArchiveEntry> out;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        out.append({info.name, info.method});
    }
    return out;
}

QByteArray entry_data(const QString& archive, const QString& name) {
    QByteArray data;
    ZipReader reader(archive);
    reader.visit([&](const ZipEntryInfo& e, ZipEntryStream& s) {
        if (e.name == name) data = s.read(1 << 30);
    });
    return data;
}

// Writes an archive from (name, data) pairs in the given order.
void make_archive(const QString& path, const QVector<QPair<QString, QByteArray>>& entries) {
    ZipWriter zip(path);
    for (const auto& [name, data] : entries) zip.add_bytes(name, data);
    zip.commit();
}
}  // namespace

class TestFullBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void archive_holds_database_photos_and_manifest_in_order() {
        Fixture f(2, 2);
        PinnedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // Saved just before the backup: must be in the archive's database.
        f.store->set_setting(QStringLiteral("arborist_name"), QStringLiteral("Пётр"));
        const QString path = f.store->backup();
        QCOMPARE(QFileInfo(path).fileName(),
                 QStringLiteral("Kronlist_Backup_2026-03-04_05-06-07.zip"));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(app_paths().BACKUP_DIR).absolutePath());

        const QVector<ArchiveEntry> entries = archive_entries(path);
        QStringList names;
        for (const ArchiveEntry& e : entries) {
            names << e.name;
            QCOMPARE(e.method, quint16(8));  // Deflate
        }
        QStringList expected{QStringLiteral("database/kronlist.sqlite3")};
        for (const QString& photo : f.photos())
            expected << QStringLiteral("photos/") + photo.section(QLatin1Char('='), 0, 0);
        expected << QStringLiteral("backup_manifest.json");
        QCOMPARE(names, expected);

        const QByteArray manifest = entry_data(path, QStringLiteral("backup_manifest.json"));
        QCOMPARE(QString::fromUtf8(manifest),
                 QStringLiteral("{\n  \"app\": \"Кронлист\",\n  \"version\": \"1.0.4\",\n"
                                "  \"created_at\": \"2026-03-04T05:06:07\",\n"
                                "  \"database\": \"database/kronlist.sqlite3\",\n"
                                "  \"clients\": %1,\n  \"photos\": 4,\n  \"photo_records\": 4\n}")
                     .arg(f.store->client_count()));

        const QString db = QDir(f.root->path()).filePath(QStringLiteral("from_archive.sqlite3"));
        write_file(db, entry_data(path, QStringLiteral("database/kronlist.sqlite3")));
        QVERIFY(Storage::validate_database(db));
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
            check.setDatabaseName(db);
            QVERIFY(check.open());
            QCOMPARE(sql_scalar(check, "SELECT value FROM settings WHERE key='arborist_name'")
                         .toString(),
                     QStringLiteral("Пётр"));
            QCOMPARE(table_rows(check), f.rows());
        }
        QSqlDatabase::removeDatabase("check");
        // A second backup in the same second keeps the first.
        const QString second = f.store->backup();
        QVERIFY(second != path);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(second.endsWith(QStringLiteral("_2.zip")));
    }

    void restore_round_trip_puts_rows_and_photos_back() {
        Fixture f(3, 2);
        const QStringList rows = f.rows();
        const QStringList photos = f.photos();
        const QString archive = f.store->backup();
        const long long clients = f.store->client_count();

        // Change everything the restore must undo.
        f.store->delete_client(f.store->clients().first().integer(QStringLiteral("id")));
        write_file(QDir(app_paths().PHOTO_DIR).filePath(QStringLiteral("99/new.jpg")), picture(99));
        write_file(QDir(app_paths().THUMB_DIR).filePath(QStringLiteral("t.jpg")), picture(1));
        write_file(QDir(app_paths().THUMB_DIR).filePath(QStringLiteral("keep.png")), "x");

        QVector<QPair<qint64, qint64>> reports;
        const QVariantMap result = f.store->restore_full_backup(archive, [&](qint64 d, qint64 t) {
            reports.append({d, t});
            return true;
        });
        QCOMPARE(result.value("clients").toLongLong(), clients);
        QCOMPARE(result.value("photos").toLongLong(), 6);
        QCOMPARE(f.rows(), rows);
        QCOMPARE(f.photos(), photos);
        QCOMPARE(QDir(app_paths().THUMB_DIR).entryList({"*.jpg"}, QDir::Files), QStringList());
        QVERIFY(QFileInfo::exists(QDir(app_paths().THUMB_DIR).filePath("keep.png")));
        // The connection works on the restored file.
        QVERIFY(f.store->add_client({{"name", "После"}}) > 0);
        // Progress: at least start and end, never going back, ending at its total.
        QVERIFY(reports.size() >= 2);
        for (int i = 1; i < reports.size(); ++i) QVERIFY(reports[i].first >= reports[i - 1].first);
        QCOMPARE(reports.last().first, reports.last().second);

        const QStringList left = f.backup_files();
        QCOMPARE(
            left.filter(QRegularExpression(
                            "^before_restore_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip$"))
                .size(),
            1);
        QCOMPARE(left.filter(QRegularExpression("^before_restore_[-_\\d]+\\.sqlite3$")).size(), 1);
        QCOMPARE(left.filter(QRegularExpression("^before_restore_photos_[-_\\d]+$")).size(), 1);
        QCOMPARE(left.filter(QStringLiteral("restore_tmp_")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFullBackup)
#include "test_full_backup.moc"
