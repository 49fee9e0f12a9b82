// Fuzz target: the backup-archive reader as a restore and a backup check use it. Whatever the
// bytes, reading must end in a handled error or a result, and nothing may be written outside
// the working folder.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/paths.h"
#include "exchange/backup_files.h"
#include "exchange/universal_backup.h"
#include "exchange/zip_archive.h"

namespace {

struct Scratch {
    QTemporaryDir root;
    QString input;
    QString work;
    Scratch() {
        // The diagnostic log of the code under test goes to the scratch folder too.
        qputenv("LOCALAPPDATA", root.filePath(QStringLiteral("appdata")).toUtf8());
        init_paths();
        input = root.filePath(QStringLiteral("input.zip"));
        work = root.filePath(QStringLiteral("sandbox/work"));
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// Every path below the sandbox must lie inside the working folder.
void check_sandbox(const QString& sandbox, const QString& work) {
    QDirIterator it(sandbox, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != work && !path.startsWith(work + QLatin1Char('/'))) {
            std::fprintf(stderr, "written outside the working folder: %s\n", qPrintable(path));
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    {
        QFile f(s.input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString sandbox = QFileInfo(s.work).absolutePath();
    QDir(sandbox).removeRecursively();
    QDir().mkpath(s.work);
    try {
        ZipReader reader(s.input);
        extract_full_backup(reader, QDir(s.work).filePath(QStringLiteral("kronlist.sqlite3")),
                            QDir(s.work).filePath(QStringLiteral("Photos")), nullptr);
    } catch (const StorageError&) {
    }
    try {
        universal_backup::inspect(s.input);
    } catch (const UniversalBackupError&) {
    }
    check_sandbox(sandbox, s.work);
    return 0;
}
