#pragma once
// Zip archives for backups: a writer that only ever shows a complete archive under its final
// name, a reader that streams entries without trusting their stated sizes, and the rule for
// entry names that may be extracted below a folder.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include "app/file_system.h"
#include "storage/storage_error.h"

class QuaZip;
struct QuaZipNewInfo;
class QIODevice;

// A failure of the file system while writing or reading; permission_denied tells a refused
// folder apart from other refusals (a full disk, a read-only medium).
class FileSystemError : public StorageError {
public:
    FileSystemError(const QString& message, bool permission_denied)
        : StorageError(message), permission_denied(permission_denied) {}
    bool permission_denied;
};

// A file listed for an archive was gone when its turn came (removed while the backup ran).
class SourceVanishedError : public FileSystemError {
public:
    explicit SourceVanishedError(const QString& path)
        : FileSystemError(QStringLiteral("Файл исчез во время копирования: ") + path +
                              QStringLiteral(". Копия не сохранена; повторите её."),
                          false) {}
};

// Size and SHA-256 (hex) of the data that went into or came out of an entry; sha256 is empty
// when none was asked for.
struct EntryDigest {
    qint64 size = 0;
    QString sha256;
};

// Whether writing or extracting an entry also hashes its data. The portable backup lists every
// file's SHA-256; the full archive relies on zip's own CRC, and hashing would only cost time.
enum class Checksum { Sha256, None };

// Writes to a temporary file in the target's folder; commit() renames it onto the target.
// Destroyed without commit(), it removes the temporary file and leaves the target alone.
// zip64 allows entries and archives beyond 4 GiB (photo folders); small files meant for other
// programs (Word) leave it off, as some readers stumble over the larger headers.
class ZipWriter {
public:
    explicit ZipWriter(const QString& target, bool zip64 = true);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Streams the file into a deflated entry, keeping its modification time; counts its bytes
    // on meter when given.
    EntryDigest add_file(const QString& name, const QString& source,
                         ProgressMeter* meter = nullptr, Checksum checksum = Checksum::Sha256);
    EntryDigest add_bytes(const QString& name, const QByteArray& data);
    void commit();
    // Deflates at zlib's fastest level from here on: for the safety copy a restore writes every
    // time and that is seldom read; the archive is a little larger.
    void prefer_speed() { level_ = 1; }

private:
    EntryDigest write_entry(const QuaZipNewInfo& info, QIODevice& source, ProgressMeter* meter,
                            Checksum checksum);
    [[noreturn]] void fail(const QString& what) const;

    QString target_;
    QString temp_;
    std::unique_ptr<QuaZip> zip_;
    bool committed_ = false;
    int level_ = -1;  // zlib's default
};

struct ZipEntryInfo {
    QString name;
    qint64 size = 0;  // as the archive states it, not trusted
    bool is_dir = false;
};

// The entry a ZipReader stands on during visit(); valid only inside the visitor call.
class ZipEntryStream {
public:
    // Streams the entry to target (replacing it), checking its CRC. An entry that states more
    // than the target's disk has free is refused before a byte is written, and one that inflates
    // beyond its stated size is stopped there. Throws on a damaged entry or a failed write; a
    // partial target is removed.
    virtual EntryDigest extract(const QString& target, ProgressMeter* meter = nullptr,
                                Checksum checksum = Checksum::Sha256) = 0;
    // Reads the whole entry, refusing one that inflates beyond limit bytes.
    virtual QByteArray read(qint64 limit) = 0;
    // Reads the entry through without keeping it, for its size and checksum.
    virtual EntryDigest digest(ProgressMeter* meter = nullptr) = 0;

protected:
    ~ZipEntryStream() = default;
};

// Reads a zip file's entries in archive order. Throws StorageError when the file is not a
// readable zip archive.
class ZipReader {
public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const QVector<ZipEntryInfo>& entries() const { return entries_; }
    // Calls visitor for every entry in order; the visitor reads the entry through the stream or
    // leaves it alone.
    void visit(const std::function<void(const ZipEntryInfo&, ZipEntryStream&)>& visitor);

private:
    QString path_;
    std::unique_ptr<QuaZip> zip_;
    QVector<ZipEntryInfo> entries_;
};

// Throws FileSystemError (a Russian message with both amounts) when the volume of folder has
// less than needed bytes free.
void check_free_space(const QString& folder, qint64 needed);

// The relative path that an entry name (after its folder prefix) may be extracted to, with
// forward slashes; nothing when it is empty or absolute, names a drive, or has a component that
// is empty, ".", "..", or holds a ":" or a control character.
std::optional<QString> safe_relative_path(const QString& name);

// dir/relative when that stays inside dir after cleaning; nothing otherwise.
std::optional<QString> path_below(const QString& dir, const QString& relative);

// Every file below dir, links not followed, as paths relative to dir with forward slashes, in a
// stable order; empty when dir does not exist.
QStringList files_below(const QString& dir);
