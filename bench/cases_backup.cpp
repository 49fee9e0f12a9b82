// Backups and restores against the standard tools doing the same file work in the same run:
// `zip -r` for writing an archive of the database and photos, `unzip` for reading one back.
// An aim of ≤ 1.25× the tool's time is ≥ 80 % of its throughput. A restore against a bare
// `unzip` also makes its safety copies (an archive of the current data), so its aim there is
// ≤ 2.5×.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/paths.h"
#include "bench/generator.h"
#include "bench/harness.h"
#include "exchange/full_backup.h"
#include "exchange/universal_backup.h"
#include "storage/storage.h"
#include "ui/main_window.h"

namespace {

using namespace bench;

// Only the second field is set here: the factor against the tool's time that the header describes.
// The validate row below sets only the first field, a plain limit with no tool to compare.
const Aim THROUGHPUT_AIM{std::nullopt, 1.25};
// Only the two restores against a bare unzip pass this aim. The last restore row, whose tool side
// also builds an archive, keeps the default 1.25.
const Aim RESTORE_AIM{std::nullopt, 2.5};

// Times one run of an external program in dir, from just before start until it exits, so the
// tool's start-up counts as part of its time. The result is in milliseconds.
double run_tool(const QString& program, const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // waitForFinished returns false both when the program cannot start and when the 600 000 ms
    // (ten minute) wait runs out. Either case, or a non-zero exit, throws with the program's
    // stderr text, so no time is returned for a failed run.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") +
                                  QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
    // Nanoseconds become milliseconds as a double: 2 345 678 901 ns gives 2345.678901 ms.
    return t.nsecsElapsed() / 1e6;
}

// Number of files below dir and their bytes.
std::pair<int, qint64> files_and_bytes(const QString& dir) {
    int files = 0;
    qint64 total = 0;
    // Only files are counted, in every subdirectory. A missing or empty dir gives {0, 0}.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
        total += it.fileInfo().size();
    }
    return {files, total};
}

// Times ours and the tool's run alternately, runs times each, and records one row.
void compare(const QString& operation, const QString& set, const QString& tool_text,
             const std::function<void()>& prepare, const std::function<void()>& ours,
             const std::function<double()>& tool, const QString& note,
             const Aim& aim = THROUGHPUT_AIM) {
    // When wanted rejects the operation, neither side runs and no row is recorded.
    if (!wanted(operation)) return;
    ResultRow row;
    row.operation = operation;
    row.set = set;
    row.aim = aim;
    row.note = note;
    std::vector<double> mine, theirs;
    // runs_wanted is clamped to 3..5: 1 gives 3, 4 stays 4, 10 gives 5.
    const int runs = std::max(3, std::min(runs_wanted, 5));
    // Ours and the tool alternate within each round, each after its own prepare. Both sides
    // therefore start from the same cleared state, and a slow stretch of the machine falls on
    // both.
    for (int i = 0; i < runs; ++i) {
        prepare();
        mine.push_back(time_once(ours));
        prepare();
        theirs.push_back(tool());
    }
    // Our times become the row's value and the tool's times its floor, labelled by tool_text. The
    // log line shows both medians.
    row.value = stats_of(mine);
    row.floor = stats_of(theirs);
    row.floor_kind = tool_text;
    results.push_back(row);
    err << "  " << operation << ": " << num(row.value->median) << " ms (" << tool_text << " "
        << num(row.floor->median) << " ms)" << Qt::endl;
}

// Only set "T" gets the zip comparisons. Any other set returns after at most the validation row,
// and that row runs only on large sets.
void backup_cases(const SetContext& ctx) {
    Storage& storage = ctx.window.storage();
    const AppPaths& paths = app_paths();
    if (ctx.set != QLatin1String("T")) {
        // The check of a loaded database file, on the large set.
        if (is_large(ctx.set)) {
            QTemporaryDir tmp;
            const QString copy = QDir(tmp.path()).filePath(QStringLiteral("l.sqlite3"));
            // The database is copied into a temporary dir and the copy is validated, so the check
            // opens a separate file rather than the one the window's storage holds. The dir goes
            // when the branch ends.
            copy_database_to(storage, copy);
            measure(
                {QStringLiteral("validate_database (a loaded file checked)"), nullptr,
                 [&] { sink = sink + (validate_database(copy) ? 1 : 0); }, Aim{200.0, std::nullopt},
                 QStringLiteral("open read-only, tables, columns, integrity_check"), true},
                ctx.set, &ctx.floor);
        }
        return;
    }
    // findExecutable searches PATH and returns an empty string when the program is not found.
    // Without both tools, one not_available row stands for all the comparisons.
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (zip.isEmpty() || unzip.isEmpty()) {
        not_available(QStringLiteral("full backup vs zip -r"), ctx.set,
                      QStringLiteral("zip/unzip not installed"));
        return;
    }
    // Every archive, the tool's zip and the unpacked tree live under this temporary dir, which is
    // removed on return.
    QTemporaryDir tmp;
    const QDir out(tmp.path());
    const QString archive = out.filePath(QStringLiteral("full.zip"));
    const QString portable = out.filePath(QStringLiteral("copy.klbackup"));
    const QString tool_zip = out.filePath(QStringLiteral("tool.zip"));
    const QString unpacked = out.filePath(QStringLiteral("unpacked"));
    // For example, 1200 photo files of 30 000 000 bytes plus a 5 000 000 byte database give "1200
    // photo files, 35.0 MB with the database".
    const auto [photo_files, photo_bytes] = files_and_bytes(paths.PHOTO_DIR);
    const QString size_note =
        QStringLiteral("%1 photo files, %2 MB with the database")
            .arg(photo_files)
            .arg((photo_bytes + QFileInfo(paths.DB_PATH).size()) / 1e6, 0, 'f', 1);
    // Thumbnails are dropped by a restore; they are kept aside so later rows see them.
    const QString thumbs_aside = out.filePath(QStringLiteral("thumbs"));
    QDir().mkpath(thumbs_aside);
    for (const QString& f : QDir(paths.THUMB_DIR).entryList(QDir::Files))
        QFile::copy(QDir(paths.THUMB_DIR).filePath(f), QDir(thumbs_aside).filePath(f));

    // This runs as prepare before each side of every round. It removes tool.zip because zip -r
    // onto an existing archive updates it rather than writing it anew, and removes unpacked so
    // unzip writes every file afresh. archive and portable lie outside what is cleared, so the
    // restores can still read them.
    const auto clear_backups = [&] {
        QDir(paths.BACKUP_DIR).removeRecursively();
        QDir().mkpath(paths.BACKUP_DIR);
        QFile::remove(tool_zip);
        QDir(unpacked).removeRecursively();
        QDir(out.filePath(QStringLiteral("photos_copy"))).removeRecursively();
    };
    // Runs from DATA_DIR with the database file name and Photos as relative names, so the tool's
    // archive holds the same two items under short paths. -q keeps the tool quiet.
    const auto zip_r = [&] {
        return run_tool(zip,
                        {QStringLiteral("-r"), QStringLiteral("-q"), tool_zip,
                         QFileInfo(paths.DB_PATH).fileName(), QStringLiteral("Photos")},
                        paths.DATA_DIR);
    };
    // Returns a callable instead of timing now, so compare can call it once per round. file is
    // copied into the closure, and -o overwrites without prompting, so unzip never waits for
    // input.
    const auto unzip_it = [&](const QString& file) {
        return [&, file] {
            return run_tool(
                unzip,
                {QStringLiteral("-q"), QStringLiteral("-o"), file, QStringLiteral("-d"), unpacked},
                tmp.path());
        };
    };

    // The five rows, for the set's own photos and then again with a library of phone pictures.
    const auto compare_all = [&](const QString& what, const QString& size_note) {
        // The backup rows come first. The full restore reads the archive this row leaves, and the
        // portable restore reads the file of the next row, since prepare removes neither.
        compare(
            QStringLiteral("full backup with %1 (create_full_backup)").arg(what), ctx.set,
            QStringLiteral("zip -r of the database and Photos"), clear_backups,
            [&] { create_full_backup(storage, archive); }, zip_r, size_note);
        compare(
            QStringLiteral("portable backup with %1 (create_universal_backup)").arg(what), ctx.set,
            QStringLiteral("zip -r of the database and Photos"), clear_backups,
            [&] { create_universal_backup(storage, portable); }, zip_r,
            size_note + QStringLiteral("; adds SHA-256 of every file"));
        // Both restores pass RESTORE_AIM because our side also writes the safety copies, which a
        // bare unzip does not.
        compare(
            QStringLiteral("full restore with %1 (restore_full_backup)").arg(what), ctx.set,
            QStringLiteral("unzip of the same archive"), clear_backups,
            [&] { restore_full_backup(storage, archive); }, unzip_it(archive),
            QStringLiteral("includes the safety copies: an archive of the current data (pictures "
                           "stored) and the database; the photo folder is moved aside"),
            RESTORE_AIM);
        compare(
            QStringLiteral("portable restore with %1 (restore_universal_backup)").arg(what),
            ctx.set, QStringLiteral("unzip of the same file"), clear_backups,
            [&] { restore_universal_backup(storage, portable); }, unzip_it(portable),
            QStringLiteral("includes the safety copies and the SHA-256 check of every file"),
            RESTORE_AIM);
        // Here the tool side does comparable extra work, so the default aim applies. zip -n stores
        // files with the listed suffixes uncompressed, then our own archive is unpacked, and the
        // two times are summed.
        compare(
            QStringLiteral("full restore with %1, against the same work by tools").arg(what),
            ctx.set, QStringLiteral("zip -r -n .jpg (pictures stored) + unzip"), clear_backups,
            [&] { restore_full_backup(storage, archive); },
            [&] {
                return run_tool(zip,
                                {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-n"),
                                 QStringLiteral(".jpg:.jpeg:.png:.webp:.heic"), tool_zip,
                                 QFileInfo(paths.DB_PATH).fileName(), QStringLiteral("Photos")},
                                paths.DATA_DIR) +
                       unzip_it(archive)();
            },
            QStringLiteral("the safety archive is work a bare unzip does not do"));
    };
    // The first pass covers the set's own photos, with the size note built above.
    compare_all(QStringLiteral("photos"), size_note);

    // A photo library as phones take it: pictures of 2-4 MB that do not shrink when deflated.
    const QString library_what = QStringLiteral("a photo library");
    // The library is written only when library_photos is positive and wanted accepts the
    // operation. Its creation time is logged but is not part of any row.
    if (library_photos > 0 && wanted(library_what)) {
        const QString library = QDir(paths.PHOTO_DIR).filePath(QStringLiteral("library"));
        QElapsedTimer made;
        made.start();
        const qint64 bytes = write_photo_library(library, library_photos);
        err << "  photo library: " << library_photos << " pictures, " << num(bytes / 1e6)
            << " MB in " << num(made.elapsed() / 1000.0) << " s" << Qt::endl;
        // Counted again so the note covers the library plus the set's photos. For example, library
        // pictures totalling 600 000 000 bytes show as "(600 MB)", with no decimals.
        const auto [files, all_bytes] = files_and_bytes(paths.PHOTO_DIR);
        compare_all(library_what,
                    QStringLiteral("%1 pictures of 2-4 MB (%2 MB) beside the set's photos; "
                                   "%3 files, %4 MB with the database")
                        .arg(library_photos)
                        .arg(bytes / 1e6, 0, 'f', 0)
                        .arg(files)
                        .arg((all_bytes + QFileInfo(paths.DB_PATH).size()) / 1e6, 0, 'f', 0));
        // Removing the library leaves only the set's photos for later rows and sets.
        QDir(QDir(paths.PHOTO_DIR).filePath(QStringLiteral("library"))).removeRecursively();
    }
    // clear_backups leaves no tool archive or unpacked tree behind. THUMB_DIR is recreated before
    // the thumbnails are copied back, and QFile::copy leaves any file already there untouched.
    clear_backups();
    QDir().mkpath(paths.THUMB_DIR);
    for (const QString& f : QDir(thumbs_aside).entryList(QDir::Files))
        QFile::copy(QDir(thumbs_aside).filePath(f), QDir(paths.THUMB_DIR).filePath(f));
}

}  // namespace

// Hands backup_cases to BENCH_CASES under the name backup.
BENCH_CASES(backup, backup_cases);
