/*
 * Implements the per-target write lock, the hidden temporary names and the sweep of leftovers.
 * Each target's lock is a QLockFile at lock_path in the target's folder. unique_temp_name makes
 * names that target_of recognises, so the sweep can map any leftover back to its target, try that
 * target's lock and remove the file only when no live process holds it.
 */
#include "exchange/write_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include "app/file_system.h"
#include "app/log.h"
#include "exchange/universal_backup.h"

namespace {

// For "/b/a.klbackup" this gives "/b/.a.klbackup.lock". The sweep builds the same path from a
// leftover's target, so the two must stay in step.
QString lock_path(const QString& target) {
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() +
                                       QStringLiteral(".lock"));
}

// The target a leftover belongs to, for the program's own temporary names of backup files:
// the archive writer's ".NAME.<id>.tmp", the database snapshot's ".NAME.<id>.db.tmp" with
// SQLite's companions, and the older "NAME.db.tmp" snapshot names.
QString target_of(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:\\.(.+\\.(?:klbackup|zip|part))\\.[0-9a-f]{12}(?:\\.tmp|\\.db\\.tmp(?:\\.part)?"
        "(?:-journal|-wal|-shm)?)|(.+\\.(?:klbackup|zip))\\.db\\.tmp(?:\\.part)?"
        "(?:-journal|-wal|-shm)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) return QString();
    // Only one alternative can match, so exactly one group is filled.
    // ".a.zip.0123456789ab.db.tmp-wal" yields "a.zip" from group 1, and "a.zip.db.tmp" yields it
    // from group 2.
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

}  // namespace

TargetWriteLock::TargetWriteLock(const QString& target)
    : lock_(std::make_unique<QLockFile>(lock_path(target))) {
    // Only a dead owner makes the lock stale: a large backup may take minutes.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return;
    if (lock_->error() == QLockFile::LockFailedError)
        throw UniversalBackupError(QStringLiteral("Файл ") + QDir::toNativeSeparators(target) +
                                   QStringLiteral(" сейчас записывает другая команда."));
    // Any other error leaves no lock held, and the constructor returns normally.
    lock_.reset();
}

TargetWriteLock::~TargetWriteLock() = default;

QString unique_temp_name(const QString& target, const QString& suffix) {
    const QFileInfo info(target);
    // The 12 hex digits of a fresh UUID are what target_of expects, so a killed writer's file can
    // be found later.
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                                       QUuid::createUuid().toString(QUuid::Id128).left(12) +
                                       suffix);
}

void remove_backup_leftovers(const QString& folder, const QString& held) {
    const QDir dir(folder);
    if (!dir.exists()) return;
    const QString held_name = held.isEmpty() ? QString() : QFileInfo(held).fileName();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = target_of(name);
        if (target.isEmpty()) continue;
        QLockFile lock(lock_path(dir.filePath(target)));
        lock.setStaleLockTime(0);
        // The caller's own target is not tried, because its lock is already held in this process
        // and tryLock would fail. Any lock taken here is released when lock goes out of scope at
        // the end of the iteration.
        if (target != held_name && !lock.tryLock(0)) continue;  // being written now
        // A file that cannot be removed is skipped without a message; only removals are logged.
        if (file_system().remove_file(dir.filePath(name)))
            diagnostic_log(QStringLiteral("Backup leftover removed: ") + dir.filePath(name));
    }
}
