#pragma once
// The last step of every restore: the database and the photo folder are exchanged by renames
// within the data root, recorded first in a small journal beside the database. A restore that a
// crash or a kill cut short is finished or undone by the next start from that journal, so the
// data are never a mixture of the old and the new.
#include <QString>
#include <functional>
#include <optional>

#include "storage/storage_error.h"

namespace restore_swap {

// Thrown by swap_in before it changes anything: an earlier restore's journal or set-aside
// database is still there and could not be settled. The data are as they were.
class Blocked : public StorageError {
public:
    using StorageError::StorageError;
};

// A failed restore could not put the previous data back. The journal stays and the next start
// finishes the roll-back before the database is opened; until then nothing may open the
// database (SQLite would make an empty one where the previous one belongs) or restore again.
class RollBackFailed : public StorageError {
public:
    // copies: a sentence naming the safety copies, or empty.
    explicit RollBackFailed(const QString& copies = QString());
};

// What one swap moves where. Every path is absolute; photo paths are empty when the restore
// leaves the photos alone.
struct Plan {
    QString db;        // the database file in use (DB_PATH)
    QString db_new;    // the restored database, ready beside it or in the work folder
    QString db_aside;  // where the current database goes
    bool keep_db_aside = false;  // a damaged database set aside stays; otherwise it is removed
    QString photo_dir;           // PHOTO_DIR
    QString photos_new;          // the restored photo folder (missing: the photos become none)
    QString photos_aside;        // where the current photo folder goes (the safety copy)
    bool had_photos = true;      // set by swap_in: whether there was a photo folder to move
    QString thumb_dir;           // its *.jpg files are dropped with the old photos
    QString work;                // the restore's working folder, removed at the end
    QString source;              // the backup file, for the log and the messages

    bool has_photos() const { return !photo_dir.isEmpty(); }
};

// DATA_DIR/kronlist.restore-journal
QString journal_path(const QString& data_dir);

// Settles an earlier restore's journal first (throws Blocked when that fails or a set-aside
// database remains), flushes the new database to the disk, then writes the journal and makes
// the renames; the new database is then in place, closed. Returns the plan as recorded (roll_back and commit take that one). Throws
// StorageError when a step fails, after putting back what was moved, or RollBackFailed when
// that failed too.
Plan swap_in(Plan plan, const QString& journal);
// Marks the swap done (the point of no return; throws StorageError when that cannot be
// written), then removes what the old data left, never throwing: what fails there is left for
// the next start.
void commit(const Plan& plan, const QString& journal);
// Puts the data of before the swap back, however far it came; false when a step failed (the
// journal then stays, so the next start tries again). The database is touched only when the
// swap moved it: a file at the set-aside name is never taken for it before that.
bool roll_back(const Plan& plan, const QString& journal);

// What the start found.
struct Finished {
    bool ok = true;   // false: the unfinished restore could neither be finished nor undone
    QString message;  // Russian, for the window's box or the command's standard error
};
// At start, before the database is opened, holding the data lock: an unfinished restore
// recorded in DATA_DIR is completed (when it had passed its point of no return) or rolled back.
// Nothing when there was none.
std::optional<Finished> finish_unfinished(const QString& data_dir);

// Tests: called after every numbered step of swap_in and commit (1 = journal written).
void set_step_hook(std::function<void(int step)> hook);

}  // namespace restore_swap
