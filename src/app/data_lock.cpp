#include "app/data_lock.h"

#include <QDir>

#include "app/paths.h"

QString data_lock_path() {
    return QDir(app_paths().DATA_DIR).filePath(QStringLiteral("kronlist.lock"));
}

std::unique_ptr<QLockFile> take_data_lock(QLockFile::LockError* error) {
    QDir().mkpath(app_paths().DATA_DIR);
    auto lock = std::make_unique<QLockFile>(data_lock_path());
    // The window may run for days: only a dead owner makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    const bool taken = lock->tryLock(0);
    if (error) *error = lock->error();
    if (!taken) return nullptr;
    return lock;
}
