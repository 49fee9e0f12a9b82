/*
 * Answers operating-system questions through free functions, each choosing its Windows or POSIX
 * branch at compile time: where per-user data and the executable live, which interface font to
 * use, whether a folder refuses writing, how much space a volume has left, flushing a file or a
 * folder's entries to disk, and loading a shared library with its own symbol scope. Nothing is
 * kept between calls. flush_file and flush_folder share one POSIX helper that opens a descriptor,
 * fsyncs it and closes it.
 */
#include "app/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUuid>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <dlfcn.h>
#endif

namespace platform {

QString home_dir() {
    return QDir::homePath();
}

QString documents_dir() {
    return QDir(home_dir()).filePath(QStringLiteral("Documents"));
}

// LOCALAPPDATA wins on every system, which lets tests move the data root by setting it. Otherwise
// Windows uses the home's AppData/Local and other systems follow the XDG rule: with no
// XDG_DATA_HOME and home /home/u the result is /home/u/.local/share/Kronlist.
QString data_root() {
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty()) return QDir(local).filePath(QStringLiteral("Kronlist"));
#ifdef Q_OS_WIN
    return QDir(home_dir()).filePath(QStringLiteral("AppData/Local/Kronlist"));
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir(home_dir()).filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("Kronlist"));
#endif
}

QString ui_font_family() {
    if (QFontDatabase::families().contains(QStringLiteral("Segoe UI")))
        return QStringLiteral("Segoe UI");
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// When no QCoreApplication exists yet, the path comes from the system instead: GetModuleFileNameW
// on Windows, the /proc/self/exe link on Linux. Other systems get an empty path there and fall
// back to the current folder.
QString executable_dir() {
    QString exe;
    if (QCoreApplication::instance()) {
        exe = QCoreApplication::applicationFilePath();
    } else {
#if defined(Q_OS_WIN)
        // 32768 wide characters hold the longest extended-length path Windows allows; n is the
        // count written, without the terminator.
        wchar_t buf[32768];
        const DWORD n = GetModuleFileNameW(nullptr, buf, DWORD(std::size(buf)));
        exe = QString::fromWCharArray(buf, int(n));
#elif defined(Q_OS_LINUX)
        exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
    }
    if (exe.isEmpty()) return QDir::currentPath();
    // canonicalFilePath resolves links but is empty when the file cannot be reached; the
    // unresolved path then still gives a folder.
    const QString resolved = QFileInfo(exe).canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? exe : resolved).absolutePath();
}

bool write_denied(const QString& folder) {
#ifdef Q_OS_WIN
    // Access control lists decide on Windows: ask by trying, with a name nobody else uses.
    const QString probe = QDir(folder).filePath(
        QStringLiteral(".kronlist-probe-") + QUuid::createUuid().toString(QUuid::Id128));
    const HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(probe).utf16()),
                                 GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    // Any other failure, such as a full disk or a missing folder, is not a denial.
    return GetLastError() == ERROR_ACCESS_DENIED;
#else
    const QByteArray path = QFile::encodeName(folder);
    // Making a file in a folder needs both write and search permission on it. Other errno values,
    // such as a missing folder or EROFS, count as not denied.
    if (::access(path.constData(), W_OK | X_OK) == 0) return false;
    return errno == EACCES || errno == EPERM;
#endif
}

qint64 free_bytes(const QString& folder) {
#ifdef Q_OS_WIN
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(folder).utf16()),
                             &available, nullptr, nullptr))
        return -1;
    return static_cast<qint64>(available.QuadPart);
#else
    struct statvfs volume;
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) != 0) return -1;
    // f_bavail counts the blocks open to unprivileged users, unlike f_bfree, which includes the
    // root reserve; multiplied by the fragment size it gives bytes.
    return static_cast<qint64>(volume.f_bavail) * static_cast<qint64>(volume.f_frsize);
#endif
}

namespace {
#ifndef Q_OS_WIN
// Opens path only to fsync it, with O_CLOEXEC so the descriptor is not inherited by child
// processes. fsync is retried while a signal interrupts it. The result of close is not checked, so
// the answer is the fsync's.
bool fsync_path(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}
#endif
}  // namespace

bool flush_file(const QString& path) {
#ifdef Q_OS_WIN
    // Opened for writing because FlushFileBuffers needs a handle with write access; the share
    // flags let the file stay open elsewhere while it is flushed.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(
                                        QDir::toNativeSeparators(path).utf16()),
                                    GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return ok;
#else
    return fsync_path(path, O_RDONLY);
#endif
}

bool flush_folder(const QString& folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true;
#else
    // O_DIRECTORY makes the open fail unless folder is a directory. fsync on its descriptor
    // commits the folder's entries, for example a rename that replaced a file.
    return fsync_path(folder, O_RDONLY | O_DIRECTORY);
#endif
}

void* open_own_scope_library(const char* file) {
#if defined(Q_OS_WIN)
    // A DLL binds every import to the DLL it names: no lookup in the program's scope.
    return LoadLibraryA(file);
#elif defined(RTLD_DEEPBIND)
    // RTLD_DEEPBIND puts the library's own dependencies ahead of already loaded global symbols,
    // and RTLD_LOCAL keeps its symbols out of later lookups. RTLD_NOW resolves everything at load,
    // so a missing symbol fails here rather than at a call.
    return dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#else
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
#endif
}

void* library_function(void* library, const char* name) {
    // A null library, such as a failed open_own_scope_library, gives null here instead of reaching
    // dlsym or GetProcAddress.
    if (!library) return nullptr;
#if defined(Q_OS_WIN)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

}  // namespace platform
