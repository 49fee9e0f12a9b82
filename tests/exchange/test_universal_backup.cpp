// The portable backup file: writing, checking without changes, restoring with roll-back.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "backup_fixture.h"
#include "exchange/universal_backup.h"
#include "exchange/zip_archive.h"

using namespace backup_test;

namespace {
// Entries of an archive as (name, data) pairs, in order.
QVector<QPair<QString, QByteArray>> read_entries(const QString& path) {
    // Reads each entry in archive order with a cap of 1 << 30 bytes (1 GiB), which is enough to
    // hold any entry these tests write in one piece.
    QVector<QPair<QString, QByteArray>> out;
    ZipReader reader(path);
    reader.visit([&](const ZipEntryInfo& e, ZipEntryStream& s) {
        out.append({e.name, s.read(1 << 30)});
    });
    return out;
}

void write_entries(const QString& path, const QVector<QPair<QString, QByteArray>>& entries) {
    // Any file already at path is removed first; the entries are then written in the vector's
    // order, so an edit to the vector (an insert, a removal or changed bytes) decides the rebuilt
    // archive exactly.
    QFile::remove(path);
    ZipWriter zip(path);
    for (const auto& [name, data] : entries) zip.add_bytes(name, data);
    zip.commit();
}

// Returns the first manifest.json parsed as an object; an archive without one, or with data that
// is not a JSON object, gives an empty object.
QJsonObject manifest_of(const QVector<QPair<QString, QByteArray>>& entries) {
    for (const auto& [name, data] : entries)
        if (name == QStringLiteral("manifest.json")) return QJsonDocument::fromJson(data).object();
    return {};
}

// Serialises an edited manifest back to entry bytes; the tests use it to change one field and
// rewrite only that entry.
QByteArray with_manifest(QJsonObject m) {
    return QJsonDocument(m).toJson();
}
}  // namespace

class TestUniversalBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restores_into_a_fresh_data_folder() {
        QTemporaryDir out;
        const QString file = QDir(out.path()).filePath(QStringLiteral("копия.klbackup"));
        QStringList rows, photos;
        {
            // The source fixture lives only in this block, so the backup file alone carries its
            // data to the target.
            Fixture source(3, 2, QStringLiteral("Источник"));
            rows = source.rows();
            photos = source.photos();
            const QVariantMap made = create_universal_backup(*source.store, file);
            QCOMPARE(made.value("photos").toInt(), 6);
        }
        Fixture target(1, 1, QStringLiteral("Приёмник"));
        // The bytes and modification time are taken before inspection so the next checks can prove
        // it wrote nothing.
        const QByteArray bytes = read_file(file);
        const QDateTime stamp = QFileInfo(file).lastModified();
        const QVariantMap info = inspect_universal_backup(file);
        // inspect changes nothing, neither the file nor the data.
        QCOMPARE(read_file(file), bytes);
        QCOMPARE(QFileInfo(file).lastModified(), stamp);
        QCOMPARE(info.value("sourcePlatform").toString(), universal_backup::platform_id());
        const QDateTime created =
            QDateTime::fromString(info.value("createdAt").toString(), Qt::ISODate);
        QVERIFY(created.isValid());
        // The creation time must lie within two minutes of now, and the next check requires a
        // numeric offset such as +03:00 at its end.
        QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(
            info.value("createdAt").toString().contains(QRegularExpression("[+-]\\d\\d:\\d\\d$")));
        const QVariantMap counts = info.value("counts").toMap();
        QCOMPARE(counts.value("photos").toInt(), 6);
        QCOMPARE(counts.value("clients").toInt(),
                 rows.filter(QRegularExpression("^clients:")).size());
        // The manifest's "works" count is matched against rows that start with "jobs:".
        QCOMPARE(counts.value("works").toInt(), rows.filter(QRegularExpression("^jobs:")).size());

        const QVariantMap result = restore_universal_backup(*target.store, file);
        QCOMPARE(result.value("clients").toInt(), counts.value("clients").toInt());
        QCOMPARE(result.value("works").toInt(), counts.value("works").toInt());
        QCOMPARE(target.rows(), rows);
        QCOMPARE(target.photos(), photos);
        // Adding a client after the restore shows the swapped-in database is open and writable.
        QVERIFY(target.store->add_client({{"name", "Новый"}}) > 0);
        // Exactly one before_restore_*.sqlite3 safety copy is expected per restore.
        QCOMPARE(target.backup_files()
                     .filter(QRegularExpression("^before_restore_.*\\.sqlite3$"))
                     .size(),
                 1);
    }

    void without_photos_leaves_them_out_and_keeps_the_folder() {
        Fixture f(2, 2);
        const QString file = QDir(f.root->path()).filePath(QStringLiteral("b.klbackup"));
        // Passing false writes the backup without photos: only the database and the manifest, in
        // that order.
        create_universal_backup(*f.store, file, false);
        QStringList names;
        for (const auto& e : read_entries(file)) names << e.first;
        QCOMPARE(names, QStringList({"database/kronlist.sqlite3", "manifest.json"}));
        QCOMPARE(inspect_universal_backup(file).value("counts").toMap().value("photos").toInt(), 0);
        const QStringList photos = f.photos();
        restore_universal_backup(*f.store, file);
        QCOMPARE(f.photos(), photos);
    }

    void damaged_or_foreign_files_are_refused_data_unchanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << "text"
                                   << "не является резервной копией";
        QTest::newRow("empty file") << "empty"
                                    << "не является резервной копией";
        QTest::newRow("no manifest") << "no_manifest"
                                     << "не является резервной копией";
        QTest::newRow("changed photo") << "changed_photo"
                                       << "контрольной суммой";
        QTest::newRow("unlisted entry") << "unlisted"
                                        << "посторонний файл";
        QTest::newRow("missing entry") << "missing"
                                       << "не хватает файлов";
        QTest::newRow("unsafe name listed") << "unsafe"
                                            << "недопустимая запись";
        QTest::newRow("newer format") << "newer"
                                      << "более новой версией";
        QTest::newRow("manifest not json") << "bad_json"
                                           << "не читается";
        // An empty expected text matches any message, so a truncated file only has to raise
        // UniversalBackupError.
        QTest::newRow("truncated") << "truncated"
                                   << "";
    }
    void damaged_or_foreign_files_are_refused_data_unchanged() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        Fixture f(2, 1);
        const QString file = QDir(f.root->path()).filePath(QStringLiteral("x.klbackup"));
        create_universal_backup(*f.store, file);
        auto entries = read_entries(file);
        QJsonObject m = manifest_of(entries);
        const auto set_manifest = [&](const QByteArray& data) {
            for (auto& e : entries)
                if (e.first == "manifest.json") e.second = data;
        };
        // The text, empty and truncated cases rewrite the file's bytes directly; every other case
        // edits entries and rebuilds the archive below.
        if (change == "text") write_file(file, "просто текст");
        if (change == "empty") write_file(file, "");
        if (change == "truncated")
            write_file(file, read_file(file).left(read_file(file).size() / 2));
        // manifest.json is the last entry, as the order checked in the no-photo test shows.
        if (change == "no_manifest") entries.removeLast();
        // Flips the lowest bit of byte 10 in the second entry, so its content no longer matches
        // its listed checksum.
        if (change == "changed_photo") entries[1].second[10] = char(entries[1].second[10] ^ 1);
        if (change == "unlisted") entries.insert(1, {"photos/1/лишнее.jpg", "x"});
        if (change == "missing") entries.removeAt(1);
        if (change == "unsafe") {
            // The entry is listed with its true size and SHA-256, so its name alone is what must
            // cause the refusal.
            entries.insert(1, {"photos/../evil.txt", "x"});
            QJsonArray files = m["files"].toArray();
            files.append(QJsonObject{
                {"name", "photos/../evil.txt"},
                {"size", 1},
                {"sha256",
                 QString(QCryptographicHash::hash("x", QCryptographicHash::Sha256).toHex())}});
            m["files"] = files;
            set_manifest(with_manifest(m));
        }
        if (change == "newer") {
            // Raises formatVersion to 2 so the file appears to come from a newer format.
            m["formatVersion"] = 2;
            set_manifest(with_manifest(m));
        }
        // Manifest bytes cut off inside the JSON object.
        if (change == "bad_json") set_manifest("{\"format\": ");
        if (!QStringList({"text", "empty", "truncated"}).contains(change))
            write_entries(file, entries);

        const QStringList rows = f.rows(), photos = f.photos();
        // Each file goes first to inspect and then to restore; both must throw with the expected
        // text.
        for (const bool restore : {false, true}) {
            try {
                if (restore)
                    restore_universal_backup(*f.store, file);
                else
                    inspect_universal_backup(file);
                QFAIL("accepted");
            } catch (const UniversalBackupError& e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
        }
        QCOMPARE(f.rows(), rows);
        QCOMPARE(f.photos(), photos);
        // A name with ".." must never be extracted one level up into the root folder.
        QVERIFY(!QFileInfo::exists(QDir(f.root->path()).filePath("evil.txt")));
        // The store must still accept writes after a refused restore.
        QVERIFY(f.store->add_client({{"name", "Дальше"}}) > 0);
    }

    void cancelled_write_leaves_the_earlier_file() {
        Fixture f(2, 3);
        const QString file = QDir(f.root->path()).filePath(QStringLiteral("c.klbackup"));
        write_file(file, "earlier");
        int calls = 0;
        // The progress callback returns true on calls one and two and false on call three, which
        // cancels the write.
        QVERIFY_THROWS_EXCEPTION(OperationCancelled,
                                 create_universal_backup(*f.store, file, true, [&](qint64, qint64) {
                                     return ++calls < 3;
                                 }));
        QCOMPARE(read_file(file), QByteArray("earlier"));
        // Only the earlier target remains in the folder: no hidden temporary file from the
        // cancelled write is left.
        QCOMPARE(QDir(f.root->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"c.klbackup"});
    }
};

// Supplies main with a QCoreApplication, as these tests need no GUI.
QTEST_GUILESS_MAIN(TestUniversalBackup)
#include "test_universal_backup.moc"
