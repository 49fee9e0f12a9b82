#pragma once
// Shared by the backup tests: a store over a fresh data root with a few rows and photo files,
// and snapshots of what the user would lose (rows and photo files) to compare before and after.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

#include "app/file_system.h"
#include "app/paths.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace backup_test {

inline void write_file(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of the user's tables, as text, in id order.
inline QStringList table_rows(const QSqlDatabase& db) {
    QStringList out;
    for (const char* table : {"clients", "jobs", "photos", "work_types", "settings", "work_expenses",
                              "expense_categories", "call_statuses", "reminders", "client_papers",
                              "paper_numbers"}) {
        const QString name = QString::fromLatin1(table);
        if (!table_exists(db, name)) continue;
        QSqlQuery q = sql_exec(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(name));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
            out << name + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Client names and job links: what init_schema never changes and what tells one data set from
// another.
inline QStringList identity(const QSqlDatabase& db) {
    QStringList out;
    for (const Row& r : sql_rows(db,
                                 "SELECT 'c' || id || ':' || name AS k FROM clients UNION ALL "
                                 "SELECT 'j' || id || ':' || client_id || ':' || price FROM jobs "
                                 "ORDER BY 1"))
        out << r.text("k");
    return out;
}

// Relative path and SHA-1 of every file below dir.
inline QStringList folder_state(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << QDir(dir).relativeFilePath(path) + QLatin1Char('=') +
                   QCryptographicHash::hash(read_file(path), QCryptographicHash::Sha1).toHex();
    }
    out.sort();
    return out;
}

// A small JPEG whose pixels depend on seed, so every photo file differs.
inline QByteArray picture(int seed) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

// A store with `clients` clients, one job each, and `photos_each` photo files with their rows.
struct Fixture {
    std::unique_ptr<TestDataRoot> root = std::make_unique<TestDataRoot>();
    std::unique_ptr<Storage> store = std::make_unique<Storage>();

    explicit Fixture(int clients = 2, int photos_each = 2,
                     const QString& tag = QStringLiteral("А")) {
        // Tests build hundreds of these; waiting for the disk on every commit only slows them.
        sql_exec_plain(store->conn, QStringLiteral("PRAGMA synchronous = OFF"));
        for (int c = 0; c < clients; ++c) {
            const long long id = store->add_client(
                {{"name", QStringLiteral("Клиент %1 %2").arg(tag).arg(c)}, {"town", "Тверь"}});
            store->add_job({{"client_id", id},
                            {"job_date", "2026-05-0" + QString::number(c % 9 + 1)},
                            {"price", 1000 + c},
                            {"paid", 500}});
            for (int p = 0; p < photos_each; ++p) {
                const QString rel = QStringLiteral("Photos/%1/фото_%2.jpg").arg(id).arg(p);
                write_file(QDir(app_paths().DATA_DIR).filePath(rel), picture(c * 10 + p));
                sql_exec(store->conn,
                         "INSERT INTO photos (client_id, file_path, caption) VALUES (?, ?, '')",
                         {id, rel});
            }
        }
        // Lets the schema module fill what raw inserts leave empty, as it does on every open.
        store->init_schema();
    }

    QStringList rows() const { return table_rows(store->conn); }
    QStringList photos() const { return folder_state(app_paths().PHOTO_DIR); }
    QStringList backup_files() const {
        return QDir(app_paths().BACKUP_DIR)
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// Fails the Nth step asked of it (counting from 1) and allows all others; counts every step.
class FailingFileSystem : public FileSystem {
public:
    explicit FailingFileSystem(int fail_at) : fail_at_(fail_at) {}
    bool allow(Op, const QString&) override { return ++calls_ != fail_at_; }
    int calls() const { return calls_; }
    bool failed() const { return calls_ >= fail_at_; }

private:
    int fail_at_;
    int calls_ = 0;
};

}  // namespace backup_test
