#pragma once
// One lock file per data root: the window holds it while it runs and the commands that change
// the data take it too, so a restore or import never replaces a database that a window works on.
#include <QLockFile>
#include <QString>
#include <memory>

// DATA_DIR/kronlist.lock
QString data_lock_path();

// The lock, held, or nullptr when another live process holds it or the lock file cannot be
// written (error tells which: LockFailedError for a live owner). A lock left by a process that
// has died is taken over; a live owner's lock never expires, however old.
std::unique_ptr<QLockFile> take_data_lock(QLockFile::LockError* error = nullptr);
