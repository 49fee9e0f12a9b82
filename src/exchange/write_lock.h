#pragma once
// Backup files are written by one process at a time: the writer holds ".NAME.lock" beside the
// target, so a second backup to the same file is told so instead of tearing the first one's
// temporary files apart. Holding that lock also makes the target's leftovers from killed runs
// safe to remove.
#include <QLockFile>
#include <QString>
#include <memory>

class TargetWriteLock {
public:
    // Takes the lock of target; throws UniversalBackupError ("Файл … сейчас записывает другая
    // команда.") while another live process holds it. A folder where no lock can be made at all
    // is left to the writer, which reports the real cause.
    explicit TargetWriteLock(const QString& target);
    ~TargetWriteLock();
    TargetWriteLock(const TargetWriteLock&) = delete;
    TargetWriteLock& operator=(const TargetWriteLock&) = delete;

private:
    std::unique_ptr<QLockFile> lock_;
};

// A hidden temporary name beside target, unique to this writer: ".NAME.<id><suffix>".
QString unique_temp_name(const QString& target, const QString& suffix);

// Removes the temporary files that killed backup writers left in folder: only the program's
// own names, and only those of targets that no live process is writing now. held names the
// target whose lock the caller holds (its leftovers are dead, since the caller starts afresh).
void remove_backup_leftovers(const QString& folder, const QString& held = QString());
