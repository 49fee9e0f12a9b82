/*
 * Keeps one real FileSystem and a pointer to the one in use, which ScopedFileSystem swaps for a
 * test's and puts back on destruction. Each operation asks the virtual allow() before it touches
 * the disk, so a refusing subclass can fail any chosen step. save_bytes writes through QSaveFile
 * and turns each failure into a Russian sentence for the user, while the system's own text goes to
 * the diagnostic log. ProgressMeter counts work against a total and can throw OperationCancelled.
 */
#include "app/file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

#include "app/log.h"

namespace {
FileSystem& real_file_system() {
    static FileSystem fs;
    return fs;
}
// Starts at the real file system; ScopedFileSystem saves and restores this pointer, so nested
// scopes unwind in order.
FileSystem*& current() {
    static FileSystem* fs = &real_file_system();
    return fs;
}
}  // namespace

namespace {

// What went wrong in words the user reads; the system's own text, in English, goes to the log.
QString failed_save(const QString& path, const QString& system_text, bool opened) {
    diagnostic_log(QStringLiteral("File not written: path=%1 reason=%2").arg(path, system_text));
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    // The checks run from the folder inward: a missing folder, a folder path that is not a
    // directory, a target that is a directory, then permissions only when opening failed; a
    // failure after a successful open is put down to a full disk.
    if (!folder.exists())
        return QStringLiteral("Папка %1 не существует.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 — не папка.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (target.isDir()) return QStringLiteral("По этому пути находится папка.");
    if (!opened) {
        if (target.exists() && !target.isWritable())
            return QStringLiteral("Файл защищен от записи.");
        return QStringLiteral("Нет прав на запись в папку %1.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    }
    return QStringLiteral("Не удалось записать данные: возможно, на диске нет места.");
}

}  // namespace

std::optional<QString> save_bytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed_save(path, file.errorString(), false);
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken first; cancelWriting then discards the temporary file, so the
        // existing target stays as it was.
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed_save(path, reason, true);
    }
    // commit is the step that replaces the target with the finished temporary file.
    if (!file.commit()) return failed_save(path, file.errorString(), true);
    return std::nullopt;
}

FileSystem& file_system() {
    return *current();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(current()) {
    current() = &fs;
}

ScopedFileSystem::~ScopedFileSystem() {
    current() = previous_;
}

// The base class never refuses; a test subclass overrides this to fail chosen steps.
bool FileSystem::allow(Op, const QString&) {
    return true;
}

bool FileSystem::make_path(const QString& dir) {
    // An existing folder succeeds without asking allow(), so a refusing file system cannot fail on
    // it.
    if (QFileInfo(dir).isDir()) return true;
    return allow(Op::MakePath, dir) && QDir().mkpath(dir);
}

bool FileSystem::copy_file(const QString& source, const QString& target) {
    // allow() is asked here and again by rename() for the same target, so one copy counts as two
    // steps to a refusing file system.
    if (!allow(Op::Copy, target)) return false;
    namespace fs = std::filesystem;
    const fs::path from(source.toStdU16String());
    const fs::path part((target + QStringLiteral(".part")).toStdU16String());
    std::error_code error;
    // The library's copy uses the system's own file copy (sendfile, CopyFileW); QFile::copy
    // goes through a temporary file of its own and costs several times more per photo.
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, error);
    // A failed permissions change sets error and fails the whole copy; a failed modification time
    // is ignored and the copy still succeeds.
    if (!error) {
        // A read-only original would give a copy the program cannot replace or delete later.
        fs::permissions(part, fs::perms::owner_write, fs::perm_options::add, error);
        std::error_code ignored;
        const fs::file_time_type modified = fs::last_write_time(from, ignored);
        if (!ignored) fs::last_write_time(part, modified, ignored);
    }
    const QString part_name = target + QStringLiteral(".part");
    // On any failure the ".part" file is removed, and the target is never touched.
    if (error || !rename(part_name, target)) {
        QFile::remove(part_name);
        return false;
    }
    return true;
}

bool FileSystem::rename(const QString& source, const QString& target) {
    if (!allow(Op::Rename, target)) return false;
    if (QFileInfo(source).isDir()) return QDir().rename(source, target);
    // A missing source file fails only after allow() has been asked.
    if (!QFileInfo::exists(source)) return false;
    // One atomic step that replaces an existing target (rename(2), MoveFileEx on Windows): a
    // removal followed by a rename would leave no file at all if the process died in between.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    return !error;
}

bool FileSystem::remove_file(const QString& path) {
    // QFileInfo::exists follows links and is false for a dangling link, so isSymLink is checked
    // too and such a link is still removed.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    return allow(Op::Remove, path) && QFile::remove(path);
}

bool FileSystem::remove_tree(const QString& dir) {
    // A missing folder counts as removed without asking allow().
    if (!QFileInfo::exists(dir)) return true;
    return allow(Op::RemoveTree, dir) && QDir(dir).removeRecursively();
}

bool FileSystem::copy_tree(const QString& source, const QString& target) {
    if (!make_path(target)) return false;
    const QDir from(source);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The path relative to source is rebuilt under target, so source/a/b.jpg becomes
        // target/a/b.jpg.
        const QString to = QDir(target).filePath(from.relativeFilePath(path));
        if (info.isSymLink()) continue;  // links could lead outside the folder being copied
        if (info.isDir()) {
            // The first failure stops the copy; files already copied stay in target.
            if (!make_path(to)) return false;
        } else if (!copy_file(path, to)) {
            return false;
        }
    }
    return true;
}

bool FileSystem::remove_database_companions(const QString& db_file) {
    bool ok = true;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ok = remove_file(db_file + QLatin1String(suffix)) && ok;
    return ok;
}

void ProgressMeter::advance(qint64 amount, bool cancellable) {
    done_ += amount;
    // The total is raised to match a count that passes it, so done never exceeds total in a
    // report.
    if (done_ > total_) total_ = done_;
    // When cancellable is false, a false answer from the callback is ignored and the work goes on.
    if (progress_ && !progress_(done_, total_) && cancellable) throw OperationCancelled();
}

void ProgressMeter::finish() {
    // Raises the count to the total and reports once more; finish() never throws
    // OperationCancelled.
    if (done_ < total_) done_ = total_;
    if (progress_) progress_(done_, total_);
}
