#pragma once
// The one place that knows which operating system the program runs on.
#include <QString>

namespace platform {
// Per-user local application-data folder joined with "Kronlist".
QString data_root();
QString home_dir();
QString documents_dir();
// "Segoe UI" where installed, otherwise the system's sans-serif family.
QString ui_font_family();
// Folder holding the running executable, links resolved.
QString executable_dir();
// True when the system refuses this user the making of files in folder (no permission), as
// opposed to other failures such as a full disk. Qt's file errors do not tell these apart.
bool write_denied(const QString& folder);
// Bytes this user may still write on the volume of folder (an existing folder); -1 when the
// system does not say. One call, cheap enough to ask before every file.
qint64 free_bytes(const QString& folder);
// Waits until the file's contents are on the disk (fsync, FlushFileBuffers); false when the
// system refuses or reports an error.
bool flush_file(const QString& path);
// Waits until the folder's entries (names made, renamed or removed in it) are on the disk.
// Windows keeps no such record to flush: true there.
bool flush_folder(const QString& folder);

// A shared library opened so that its own dependencies come before the program's when it looks
// up a function: libxlsxwriter calls minizip functions whose names QuaZip exports too, with
// other arguments. Null where it cannot be opened; a library stays open for the program's life.
void* open_own_scope_library(const char* file);
void* library_function(void* library, const char* name);
}  // namespace platform
