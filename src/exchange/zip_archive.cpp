/*
 * Writes and reads zip archives through QuaZip, always in chunks of CHUNK bytes. ZipWriter fills a
 * hidden temporary file beside the target and renames it into place only in commit; a writer
 * destroyed before that deletes the temporary file and leaves the target as it was. ZipReader
 * lists every entry's name, stated size and folder flag when it is opened. visit then walks the
 * archive again in the same order and hands each entry an EntryStream, which inflates the entry,
 * caps it at its stated size and can hash it with SHA-256. The free-space check and the name
 * helpers guard extraction to disk.
 */
#include "exchange/zip_archive.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include "exchange/write_lock.h"

#include "app/platform.h"

namespace {
// 1 << 20 bytes is the size of every read and write buffer here, small enough for the int casts
// below.
constexpr qint64 CHUNK = 1 << 20;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Its result becomes FileSystemError's flag, the same flag the writer computes as denied from its
// probes.
bool permission_error(const QFileDevice& f) {
    return f.error() == QFileDevice::PermissionsError;
}

// The hash as lower-case hex, or empty text when none was kept.
QString hex_of(QCryptographicHash* hash) {
    // A null hash gives empty text, which is how an entry handled with no checksum reports none.
    return hash ? QString::fromLatin1(hash->result().toHex()) : QString();
}

// Reads the archive's current entry. It keeps references to the reader's QuaZip and entry info, so
// it is valid only inside the visit call that made it, while the archive stays on that entry.
class EntryStream final : public ZipEntryStream {
public:
    EntryStream(QuaZip& zip, const ZipEntryInfo& info) : zip_(zip), info_(info) {}

    // Checks space for the stated size, then streams into a truncated target file, hashing along
    // the way when asked. Returns the byte count and the hex digest, or empty text when no digest
    // was asked for.
    EntryDigest extract(const QString& target, ProgressMeter* meter, Checksum checksum) override {
        // An entry that states more than the disk holds is refused before a byte is written.
        check_free_space(QFileInfo(target).absolutePath(), info_.size);
        QFile out(target);
        if (!file_system().allow(FileSystem::Op::Write, target) ||
            !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemError(QStringLiteral("Не удалось создать файл ") + native(target),
                                  permission_error(out));
        try {
            std::optional<QCryptographicHash> hash;
            if (checksum == Checksum::Sha256) hash.emplace(QCryptographicHash::Sha256);
            const qint64 size = stream(
                [&](const char* data, qint64 n) {
                    if (hash) hash->addData(QByteArrayView(data, n));
                    if (out.write(data, n) != n)
                        throw FileSystemError(
                            QStringLiteral("Не удалось записать файл ") + native(target),
                            permission_error(out));
                },
                -1, meter);
            // Flushed before close so that a late write error is thrown instead of being lost in
            // close.
            if (!out.flush())
                throw FileSystemError(QStringLiteral("Не удалось записать файл ") + native(target),
                                      permission_error(out));
            out.close();
            return {size, hash ? hex_of(&*hash) : QString()};
        } catch (...) {
            out.close();
            QFile::remove(target);
            throw;
        }
    }

    // Reads the whole entry into memory. An entry longer than limit throws as damaged instead of
    // being cut short; -1 leaves only the stated-size cap.
    QByteArray read(qint64 limit) override {
        QByteArray data;
        stream([&](const char* chunk, qint64 n) { data.append(chunk, n); }, limit, nullptr);
        return data;
    }

    EntryDigest digest(ProgressMeter* meter) override {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const qint64 size = stream(
            [&](const char* data, qint64 n) { hash.addData(QByteArrayView(data, n)); }, -1, meter);
        return {size, hex_of(&hash)};
    }

private:
    // Inflates the entry chunk by chunk into sink; returns the byte count. The stated size is
    // never used to size a buffer.
    qint64 stream(const std::function<void(const char*, qint64)>& sink, qint64 limit,
                  ProgressMeter* meter) {
        // Opens whatever entry the archive is positioned on; visit does the positioning.
        QuaZipFile file(&zip_);
        if (!file.open(QIODevice::ReadOnly)) damaged();
        QByteArray buffer(static_cast<int>(CHUNK), Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const qint64 n = file.read(buffer.data(), CHUNK);
            if (n < 0) damaged();
            if (n == 0) break;
            total += n;
            // Never more than the archive states: a bomb stops here, not when the disk is full.
            if ((limit >= 0 && total > limit) || total > info_.size) damaged();
            // The check comes before this call. With a stated size of 1000, a chunk that brings
            // total to 5000 throws, and none of that chunk reaches the sink.
            sink(buffer.constData(), n);
            if (meter) meter->advance(n);
        }
        file.close();
        // A CRC mismatch shows only when the entry is closed after reading it through.
        if (file.getZipError() != UNZ_OK) damaged();
        return total;
    }

    // Marked noreturn so that callers can write a bare if followed by damaged() with no else
    // branch.
    [[noreturn]] void damaged() const {
        throw StorageError(QStringLiteral("Архив повреждён: не удалось прочитать ") + info_.name);
    }

    QuaZip& zip_;
    const ZipEntryInfo& info_;
};
}  // namespace

// --- writer ---

ZipWriter::ZipWriter(const QString& target, bool zip64) : target_(target) {
    // Produces a name like ".NAME.0123456789ab.tmp", which remove_backup_leftovers recognises, so
    // a killed run's file can be swept later.
    temp_ = unique_temp_name(target, QStringLiteral(".tmp"));
    if (!file_system().allow(FileSystem::Op::Write, temp_))
        throw FileSystemError(QStringLiteral("Не удалось создать файл ") + native(target), false);
    zip_ = std::make_unique<QuaZip>(temp_);
    // Names are written as UTF-8 and flagged so.
    zip_->setZip64Enabled(zip64);
    zip_->setUtf8Enabled(true);
    // When QuaZip cannot create the file, a plain open of the temporary name and the platform
    // check decide whether the cause was denied access. The probe's file is then removed again.
    if (!zip_->open(QuaZip::mdCreate)) {
        QFile probe(temp_);
        const bool denied = (!probe.open(QIODevice::WriteOnly) && permission_error(probe)) ||
                            platform::write_denied(QFileInfo(target).absolutePath());
        probe.remove();
        zip_.reset();
        throw FileSystemError(QStringLiteral("Не удалось создать файл ") + native(target), denied);
    }
}

// An uncommitted writer, whether abandoned or unwound by an exception, closes QuaZip before
// deleting the temporary file; the target is not touched here.
ZipWriter::~ZipWriter() {
    if (committed_) return;
    if (zip_ && zip_->isOpen()) zip_->close();
    zip_.reset();
    QFile::remove(temp_);
}

// Always throws. The probe opens in append mode so that the temporary archive's content is not
// truncated while the cause is checked.
void ZipWriter::fail(const QString& what) const {
    QFile probe(temp_);
    const bool denied = (!probe.open(QIODevice::Append) && permission_error(probe)) ||
                        platform::write_denied(QFileInfo(temp_).absolutePath());
    throw FileSystemError(what + QStringLiteral(" (") + native(target_) + QLatin1Char(')'), denied);
}

namespace {
// Pictures are compressed already: deflate finds nothing to gain in them and only costs time
// when writing and reading, so they are stored as they are; everything else is deflated.
bool is_packed(const QString& name) {
    static const QStringList PACKED = {QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                       QStringLiteral(".png"),  QStringLiteral(".heic"),
                                       QStringLiteral(".heif"), QStringLiteral(".webp"),
                                       QStringLiteral(".gif")};
    for (const QString& suffix : PACKED)
        if (name.endsWith(suffix, Qt::CaseInsensitive)) return true;
    return false;
}
}  // namespace

// A source that is missing when opened throws SourceVanishedError, while one that exists but
// cannot be read throws FileSystemError. This lets callers tell a file deleted meanwhile from one
// they cannot read.
EntryDigest ZipWriter::add_file(const QString& name, const QString& source, ProgressMeter* meter,
                                Checksum checksum) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) && !QFileInfo::exists(source))
        throw SourceVanishedError(source);
    if (!in.isOpen())
        throw FileSystemError(QStringLiteral("Не удалось прочитать файл ") + native(source),
                              permission_error(in));
    // Named from the open file: a QuaZipNewInfo built from the path would ask the system for the
    // path's details and permissions again for every file.
    QuaZipNewInfo info(name);
    info.dateTime = in.fileTime(QFileDevice::FileModificationTime);
    // Entries get read-write for the owner and read for group and others, whatever the source's
    // permissions.
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return write_entry(info, in, meter, checksum);
}

EntryDigest ZipWriter::add_bytes(const QString& name, const QByteArray& data) {
    // QBuffer takes a non-const array, so it is given a copy rather than data.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime::currentDateTime();
    return write_entry(info, buffer, nullptr, Checksum::Sha256);
}

EntryDigest ZipWriter::write_entry(const QuaZipNewInfo& info, QIODevice& source,
                                   ProgressMeter* meter, Checksum checksum) {
    if (!file_system().allow(FileSystem::Op::Write, temp_ + QLatin1Char('/') + info.name))
        fail(QStringLiteral("Не удалось записать архив"));
    QuaZipFile out(zip_.get());
    const bool packed = is_packed(info.name);
    // Method 0 with level 0 stores the bytes as they are; all other names are deflated at level_.
    if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, packed ? 0 : Z_DEFLATED,
                  packed ? 0 : level_))
        fail(QStringLiteral("Не удалось записать архив"));
    std::optional<QCryptographicHash> hash;
    if (checksum == Checksum::Sha256) hash.emplace(QCryptographicHash::Sha256);
    QByteArray buffer(static_cast<int>(CHUNK), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = source.read(buffer.data(), CHUNK);
        if (n < 0) {
            out.close();
            // Only a QFile source has a name to report, so a buffer's failure names no file.
            const auto* file = qobject_cast<QFile*>(&source);
            throw FileSystemError(QStringLiteral("Не удалось прочитать файл ") +
                                      (file ? native(file->fileName()) : QString()),
                                  false);
        }
        if (n == 0) break;
        if (hash) hash->addData(QByteArrayView(buffer.constData(), n));
        if (out.write(buffer.constData(), n) != n) {
            out.close();
            fail(QStringLiteral("Не удалось записать архив"));
        }
        total += n;
        if (meter) meter->advance(n);
    }
    out.close();
    if (out.getZipError() != ZIP_OK) fail(QStringLiteral("Не удалось записать архив"));
    return {total, hash ? hex_of(&*hash) : QString()};
}

// Closes the central directory, checks it, then renames the temporary file over the target.
// committed_ is set only after the rename, so any failure here still lets the destructor delete
// the temporary file. zip_ is already reset by then, which the destructor's null check allows for.
void ZipWriter::commit() {
    zip_->close();
    const bool ok = zip_->getZipError() == ZIP_OK;
    zip_.reset();
    // An archive that closed cleanly is never empty; an empty file means the data never
    // reached the disk.
    if (!ok || QFileInfo(temp_).size() == 0) fail(QStringLiteral("Не удалось записать архив"));
    if (!file_system().rename(temp_, target_)) fail(QStringLiteral("Не удалось сохранить архив"));
    committed_ = true;
}

// --- reader ---

ZipReader::ZipReader(const QString& path) : path_(path), zip_(std::make_unique<QuaZip>(path)) {
    // A missing path or a folder is refused before QuaZip is asked to open it.
    if (!QFileInfo(path).isFile() || !zip_->open(QuaZip::mdUnzip))
        throw StorageError(QStringLiteral("Файл не является zip-архивом: ") + native(path));
    for (bool more = zip_->goToFirstFile(); more; more = zip_->goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip_->getCurrentFileInfo(&info))
            throw StorageError(QStringLiteral("Архив повреждён: ") + native(path));
        // The size is the uncompressed size the archive states, which EntryStream enforces as a
        // cap. A trailing slash marks a folder entry.
        entries_.append({info.name, static_cast<qint64>(info.uncompressedSize),
                         info.name.endsWith(QLatin1Char('/'))});
    }
    // goToNextFile returns false both at the end and on an error; the zip error tells the two
    // apart.
    if (zip_->getZipError() != UNZ_OK)
        throw StorageError(QStringLiteral("Архив повреждён: ") + native(path));
}

ZipReader::~ZipReader() = default;

// Walks the entries again in the order the constructor listed them, pairing each position with its
// listed info. index stops the walk if the archive yields more entries than were listed.
void ZipReader::visit(const std::function<void(const ZipEntryInfo&, ZipEntryStream&)>& visitor) {
    int index = 0;
    for (bool more = zip_->goToFirstFile(); more && index < entries_.size();
         more = zip_->goToNextFile(), ++index) {
        EntryStream stream(*zip_, entries_.at(index));
        visitor(entries_.at(index), stream);
    }
    if (zip_->getZipError() != UNZ_OK)
        throw StorageError(QStringLiteral("Архив повреждён: ") + native(path_));
}

void check_free_space(const QString& folder, qint64 needed) {
    // Asked before every extracted file: one system call, the volume's name only for the message.
    const qint64 available = platform::free_bytes(folder);
    // A negative free size means it could not be found, and extraction then goes ahead unchecked.
    if (available < 0 || needed <= available) return;
    const QStorageInfo volume(folder);
    // Rounds up to whole megabytes: 1 byte shows as 1 MB and 1048577 bytes as 2 MB, so a shortfall
    // never shows as 0.
    const auto megabytes = [](qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    throw FileSystemError(
        QStringLiteral("Недостаточно места на диске (%1): нужно %2 МБ, свободно %3 МБ. "
                       "Освободите место и повторите.")
            .arg(native(volume.rootPath()))
            .arg(megabytes(needed))
            .arg(megabytes(available)),
        false);
}

// --- names and folders ---

std::optional<QString> safe_relative_path(const QString& name) {
    // Turns an entry name into a relative path with '/' separators, or gives nothing. For example,
    // "a\b/c.txt" becomes "a/b/c.txt". A leading separator, a ".." part or an empty part refuses
    // the name, so a folder name such as "dir/", which ends in an empty part, is refused too.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
        for (const QChar c : part)
            // ":" covers drive names and alternate data streams on Windows.
            if (c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7f)
                return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

std::optional<QString> path_below(const QString& dir, const QString& relative) {
    const QString base = QDir::cleanPath(QDir(dir).absolutePath());
    const QString target = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // The slash after base refuses both base itself and siblings that share its prefix. Under
    // "/x", "a/../../xy" cleans to "/xy" and is refused.
    if (!target.startsWith(base + QLatin1Char('/'))) return std::nullopt;
    return target;
}

// Lists every regular file below dir, hidden ones included, as sorted paths relative to dir. A
// missing dir gives an empty list.
QStringList files_below(const QString& dir) {
    QStringList out;
    if (!QFileInfo(dir).isDir()) return out;
    const QDir base(dir);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Links are judged by their own info, not their target's, so a link is left out wherever
        // it points.
        if (it.fileInfo().isSymLink()) continue;
        out << base.relativeFilePath(path);
    }
    // Sorted so the order does not depend on the file system's listing.
    out.sort();
    return out;
}
