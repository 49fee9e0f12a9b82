#pragma once
// The one door for the file operations that backups, restores and database replacement make.
// Every operation asks allow() first, so a test can install a file system that refuses the
// Nth step and prove that each failure leaves the user's data as it was.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

class FileSystem {
public:
    enum class Op { MakePath, Copy, Rename, Remove, RemoveTree, Write, OpenDatabase };

    virtual ~FileSystem() = default;

    // True when the step may go ahead. The real file system always allows it.
    virtual bool allow(Op op, const QString& path);

    bool make_path(const QString& dir);
    // Copies a file, keeping its modification time, through "<target>.part" and a rename; an
    // existing target is replaced only once the copy is complete.
    bool copy_file(const QString& source, const QString& target);
    // Renames (moves) a file or folder, replacing an existing target file.
    bool rename(const QString& source, const QString& target);
    // Removes a file; a missing file counts as removed.
    bool remove_file(const QString& path);
    // Removes a folder with everything in it; a missing folder counts as removed.
    bool remove_tree(const QString& dir);
    // Copies a folder tree into target (created as needed), merging with what is there.
    bool copy_tree(const QString& source, const QString& target);
    // Removes the -wal, -shm and -journal files that SQLite keeps beside a database file.
    bool remove_database_companions(const QString& db_file);
};

// Writes a file meant for the user through a temporary file beside it (QSaveFile, no
// direct-write fallback), so the target is replaced only once every byte is on disk and a
// failure leaves an earlier file as it was. Returns the system's reason on failure.
std::optional<QString> save_bytes(const QString& path, const QByteArray& bytes);

// The file system in use; the real one unless a test installed another.
FileSystem& file_system();

// Installs a file system for the lifetime of the object (tests).
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fs);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

// Long work reports (done, total) through this; returning false asks to stop, which is honoured
// only while the work can still be undone without a trace.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Thrown when the caller stopped the work through its progress callback.
class OperationCancelled : public std::runtime_error {
public:
    OperationCancelled() : std::runtime_error("operation cancelled") {}
};

// Keeps a running count against a fixed total and passes it to a Progress.
class ProgressMeter {
public:
    ProgressMeter(const Progress& progress, qint64 total) : progress_(progress), total_(total) {}
    void set_total(qint64 total) { total_ = total; }
    qint64 total() const { return total_; }
    // Adds to the count and reports; throws OperationCancelled when the caller said stop and
    // cancellable is true.
    void advance(qint64 amount, bool cancellable = true);
    void finish();

private:
    const Progress& progress_;
    qint64 total_ = 0;
    qint64 done_ = 0;
};
