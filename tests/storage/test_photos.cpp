// Photo copies, stored paths, thumbnails, the start-up migration of absolute paths and deletion.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "app/paths.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {
void make_picture(const QString& path, int w, int h, const char* format = "PNG") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY2(image.save(path, format), qPrintable(path));
}

void write_text(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString log_text() {
    QFile f(app_paths().LOG_PATH);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int files_below(const QString& dir) {
    return QDir(dir).entryList(QDir::Files).size();
}
}  // namespace

class TestPhotos : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;
    long long client_id = 0;

    long long insert_photo_row(const QString& file_path, QVariant job_id = QVariant()) {
        return sql_exec(store->conn,
                        "INSERT INTO photos (client_id, job_id, file_path, caption) VALUES (?, ?, "
                        "?, '')",
                        {client_id, job_id.isValid() ? job_id : sql_null(), file_path})
            .lastInsertId()
            .toLongLong();
    }
    QString stored_path(long long photo_id) {
        return sql_scalar(store->conn, "SELECT file_path FROM photos WHERE id = ?", {photo_id})
            .toString();
    }
    void restart() {
        store.reset();
        store = std::make_unique<Storage>(app_paths().DB_PATH);
    }
    QString outside(const QString& name) const { return root->path() + "/outside/" + name; }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>(app_paths().DB_PATH);
        client_id = sql_exec(store->conn, "INSERT INTO clients (name) VALUES ('Фотов')")
                        .lastInsertId()
                        .toLongLong();
    }
    void cleanup() {
        store.reset();
        root.reset();
    }

    void add_photo_copies_and_records_data() {
        QTest::addColumn<QString>("source_name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("upper-case extension") << "Site.JPG"
                                              << ".jpg";
        QTest::newRow("no extension") << "site"
                                      << ".jpg";
        QTest::newRow("other extension") << "Plan.PNG"
                                         << ".png";
    }
    void add_photo_copies_and_records() {
        QFETCH(QString, source_name);
        QFETCH(QString, suffix);
        const PinnedClock clock(QDateTime(QDate(2025, 5, 5), QTime(14, 3, 22, 123)));
        const QString source = outside(source_name);
        make_picture(source, 40, 30, "PNG");
        const QDateTime mtime(QDate(2020, 1, 2), QTime(3, 4, 5));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
        }

        const QString copy = store->add_photo(client_id, source);

        const QFileInfo info(copy);
        QVERIFY(info.exists());
        QCOMPARE(info.absolutePath(), app_paths().PHOTO_DIR + "/" + QString::number(client_id));
        QVERIFY2(QRegularExpression("^20250505_140322_123\\d{3}\\" + suffix + "$")
                     .match(info.fileName())
                     .hasMatch(),
                 qPrintable(info.fileName()));
        QCOMPARE(info.lastModified(), mtime);
        QVERIFY(QFileInfo::exists(source));

        const Rows rows = store->photos(client_id);
        QCOMPARE(rows.size(), 1);
        const Row& r = rows.first();
        QCOMPARE(r.text("file_path"),
                 "Photos/" + QString::number(client_id) + "/" + info.fileName());
        QCOMPARE(store->photo_path(r.text("file_path")), copy);
        QCOMPARE(r.text("caption"), source_name);
        QVERIFY(r.is_null("job_id"));
        QCOMPARE(r.text("uuid").size(), 36);
        QCOMPARE(r.text("created_at"), QString("2025-05-05T14:03:22"));
        QVERIFY(QFileInfo::exists(store->thumbnail_path(r.text("file_path"))));
        QCOMPARE(store->photo_count(), 1);
        QVERIFY(log_text().contains("Photo saved: client_id=" + QString::number(client_id) +
                                    "; file=" + copy + "; db=" + app_paths().DB_PATH));
    }

    void copies_in_one_millisecond_never_collide() {
        const PinnedClock clock(QDateTime(QDate(2025, 5, 5), QTime(14, 3, 22, 123)));
        const QString source = outside("a.png");
        make_picture(source, 10, 10);
        const QString first = store->add_photo(client_id, source);
        const QString second = store->add_photo(client_id, source);
        QVERIFY(first != second);
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
        const Rows rows = store->photos(client_id);
        QCOMPARE(rows.size(), 2);
        // newest first
        QVERIFY(rows.at(0).integer("id") > rows.at(1).integer("id"));
        QCOMPARE(store->photo_path(rows.at(0).text("file_path")), second);
    }

    void failed_copy_writes_no_row() {
        const QString missing = outside("Пропавшее.jpg");
        try {
            store->add_photo(client_id, missing);
            QFAIL("no error for a missing source");
        } catch (const StorageError& e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(missing)),
                     qPrintable(e.message()));
        }
        QCOMPARE(store->photo_count(), 0);
    }

    void add_work_photo_records_job_and_category() {
        const long long job =
            sql_exec(store->conn, "INSERT INTO jobs (client_id, job_date) VALUES (?, '2025-05-05')",
                     {client_id})
                .lastInsertId()
                .toLongLong();
        const QString source = outside("Before.JPEG");
        make_picture(source, 10, 10, "JPEG");

        const long long with_category = store->add_work_photo(job, source, QString("До работ"));
        const long long without = store->add_work_photo(job, source);

        const OptRow r = store->row("SELECT * FROM photos WHERE id = ?", {with_category});
        QVERIFY(r);
        QCOMPARE(r->integer("client_id"), client_id);
        QCOMPARE(r->integer("job_id"), job);
        QCOMPARE(r->text("category"), QString("До работ"));
        QCOMPARE(r->text("caption"), QString("Before.JPEG"));
        const QString name = QFileInfo(r->text("file_path")).fileName();
        QVERIFY2(QRegularExpression("^[0-9a-f-]{36}\\.jpeg$").match(name).hasMatch(),
                 qPrintable(name));
        QVERIFY(name.left(36) != r->text("uuid"));
        QVERIFY(QFileInfo::exists(store->photo_path(r->text("file_path"))));
        QVERIFY(store->row("SELECT * FROM photos WHERE id = ?", {without})->is_null("category"));
        // job photos are not the client's own photos
        QCOMPARE(store->photos(client_id).size(), 0);
        QCOMPARE(store->photo_count(), 2);

        try {
            store->add_work_photo(job + 100, source);
            QFAIL("no error for a missing job");
        } catch (const StorageError& e) {
            QCOMPARE(e.message(), QString("Работа не найдена"));
        }
        QCOMPARE(store->photo_count(), 2);
    }

    void thumbnail_fits_the_box_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumbnail");
        QTest::newRow("small, enlarged") << QSize(100, 50) << QSize(320, 160);
        QTest::newRow("large, reduced") << QSize(4000, 3000) << QSize(293, 220);
        QTest::newRow("tall") << QSize(100, 400) << QSize(55, 220);
    }
    void thumbnail_fits_the_box() {
        QFETCH(QSize, picture);
        QFETCH(QSize, thumbnail);
        const QString stored = "Photos/1/pic.png";
        make_picture(app_paths().DATA_DIR + "/" + stored, picture.width(), picture.height());

        const QString thumb = store->thumbnail_for(stored);

        const QString digest =
            QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha1).toHex();
        QCOMPARE(thumb, app_paths().THUMB_DIR + "/" + digest + ".jpg");
        QCOMPARE(store->thumbnail_path(stored), thumb);
        QImageReader reader(thumb);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), thumbnail);
    }

    void thumbnails_follow_the_stored_text() {
        // Paths differing only in letter case are different stored paths, so different thumbnails.
        QVERIFY(store->thumbnail_path("Photos/1/a.jpg") != store->thumbnail_path("Photos/1/A.jpg"));
        // An existing thumbnail is used as it lies.
        const QString stored = "Photos/1/cached.png";
        make_picture(app_paths().DATA_DIR + "/" + stored, 100, 100);
        make_picture(store->thumbnail_path(stored), 7, 7, "JPEG");
        QCOMPARE(QImage(store->thumbnail_for(stored)).size(), QSize(7, 7));
        // A file that is no picture gets no thumbnail: the photo's own path comes back.
        const QString broken = "Photos/1/broken.jpg";
        write_text(app_paths().DATA_DIR + "/" + broken, "not a picture");
        QCOMPARE(store->thumbnail_for(broken), app_paths().DATA_DIR + "/" + broken);
        QVERIFY(!QFileInfo::exists(store->thumbnail_path(broken)));
    }

    void photo_path_resolves() {
        QCOMPARE(store->photo_path(""), app_paths().DATA_DIR);
        QCOMPARE(store->photo_path("Photos/3/x.jpg"), app_paths().DATA_DIR + "/Photos/3/x.jpg");
        const QString absolute = outside("x.jpg");
        QCOMPARE(store->photo_path(absolute), absolute);
    }

    void ensure_local_photos_migrates_absolute_paths() {
        const QString data_dir = app_paths().DATA_DIR;
        const QString picture = outside("Сад.PNG");
        make_picture(picture, 20, 20);
        const QString secret = outside("id_rsa");
        write_text(secret, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
        const QString other_case = data_dir.toUpper() + "/Photos/7/Old Site.jpg";
        const QString sibling = data_dir + "2/Photos/7/x.jpg";
        const QString missing_elsewhere = outside("gone.jpg");

        const long long outside_id = insert_photo_row(picture);
        const long long secret_id = insert_photo_row(secret);
        const long long case_id = insert_photo_row(other_case);
        const long long sibling_id = insert_photo_row(sibling);
        const long long missing_id = insert_photo_row(missing_elsewhere);
        const long long relative_id = insert_photo_row("Photos/1/kept.jpg");
        const QString photo_dir = app_paths().PHOTO_DIR + "/" + QString::number(client_id);

        restart();  // the start brings them in

        const QString copied = stored_path(outside_id);
        QVERIFY2(copied.startsWith("Photos/" + QString::number(client_id) + "/") &&
                     copied.endsWith(".png"),
                 qPrintable(copied));
        QVERIFY(QFileInfo::exists(store->photo_path(copied)));
        QCOMPARE(QFileInfo(store->photo_path(copied)).lastModified(),
                 QFileInfo(picture).lastModified());
        QVERIFY(QFileInfo::exists(picture));
        QCOMPARE(stored_path(secret_id), secret);
        QCOMPARE(stored_path(case_id), QString("Photos/7/Old Site.jpg"));
        QCOMPARE(stored_path(sibling_id), sibling);
        QCOMPARE(stored_path(missing_id), missing_elsewhere);
        QCOMPARE(stored_path(relative_id), QString("Photos/1/kept.jpg"));
        QCOMPARE(files_below(photo_dir), 1);  // the key file was not copied

        const QString log = log_text();
        QVERIFY(log.contains("Photo migration failed for " + secret + ": not a picture"));
        QVERIFY(log.contains("Photo migration failed for " + sibling + ": "));
        QVERIFY(!log.contains("Photo migration failed for " + missing_elsewhere));
        QCOMPARE(log.count("Photo paths migrated to local storage: 2"), 1);

        // The next start has nothing left to move.
        restart();
        QCOMPARE(stored_path(outside_id), copied);
        QCOMPARE(files_below(photo_dir), 1);
        QCOMPARE(log_text().count("Photo paths migrated to local storage:"), 1);
    }

    void delete_photo_touches_only_the_photo_folder_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("file_stays");
        QTest::newRow("copy inside the folder") << "inside" << false;
        QTest::newRow("file outside the folder") << "outside" << true;
        QTest::newRow("relative path escaping the folder") << "escape" << true;
        QTest::newRow("link inside pointing outside") << "link" << true;
        QTest::newRow("file missing") << "missing" << false;
    }
    void delete_photo_touches_only_the_photo_folder() {
        QFETCH(QString, where);
        QFETCH(bool, file_stays);
        const QString source = outside("p.png");
        make_picture(source, 10, 10);
        QString stored;
        QString file;
        if (where == "inside") {
            file = store->add_photo(client_id, source);
            stored = store->photos(client_id).first().text("file_path");
        } else if (where == "outside") {
            stored = file = source;
        } else if (where == "escape") {
            file = app_paths().DATA_DIR + "/keep.png";
            make_picture(file, 5, 5);
            stored = "Photos/../keep.png";
        } else if (where == "link") {
            QDir().mkpath(app_paths().PHOTO_DIR + "/9");
            stored = "Photos/9/link.png";
            QVERIFY(QFile::link(source, app_paths().DATA_DIR + "/" + stored));
            file = source;
        } else {
            stored = "Photos/9/missing.png";
        }
        const long long id = where == "inside" ? store->photos(client_id).first().integer("id")
                                               : insert_photo_row(stored);
        store->thumbnail_for(stored);

        store->delete_photo(id);

        QCOMPARE(store->photo_count(), 0);
        if (!file.isEmpty()) QCOMPARE(QFileInfo::exists(file), file_stays);
        QVERIFY(!QFileInfo::exists(store->thumbnail_path(stored)));
        store->delete_photo(id);  // a second time: nothing there, no error
    }
};

QTEST_MAIN(TestPhotos)
#include "test_photos.moc"
