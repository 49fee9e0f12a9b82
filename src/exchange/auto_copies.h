#pragma once
// Automatic daily copies: once a day the program writes a portable backup without photos named
// "Кронлист автокопия YYYY-MM-DD.klbackup" into a folder of its own (or one the user chose), keeps
// the last 14 of them and the newest of each of the last 12 months, and offers the newest one
// that still loads when the database cannot be opened. Nothing here needs a window.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/file_system.h"

class Storage;

namespace auto_copies {

// Settings keys of the backup card.
inline const QString ENABLED_KEY = QStringLiteral("auto_copies_enabled");
inline const QString FOLDER_KEY = QStringLiteral("auto_copies_folder");
inline const QString LAST_KEY = QStringLiteral("auto_copies_last");

inline constexpr int DAILY_KEPT = 14;
inline constexpr int MONTHS_KEPT = 12;

// "Кронлист автокопия 2026-12-16.klbackup".
QString file_name(const QDate& day);
// The day of a name that is exactly the program's own pattern with a real date, else nothing.
std::optional<QDate> day_of(const QString& name);
// Among names (plain file names), the automatic copies the rule no longer keeps: everything
// but the DAILY_KEPT newest days and the newest copy of each of the MONTHS_KEPT months up to
// today's. Names that are not automatic copies are never in the answer; neither is a copy dated
// after today (a clock set back must not cost the newest copies).
QStringList to_remove(const QStringList& names, const QDate& today);

// BACKUP_DIR/Автокопии.
QString default_folder();

struct Settings {
    bool enabled = true;
    QString folder;  // where copies go: the chosen folder, else default_folder()
};
Settings read_settings(const Storage& storage);

// What one attempt came to; record() keeps it in auto_copies_last.
struct Outcome {
    enum Status { Made, Failed, Damaged, Cancelled };
    Status status = Failed;
    QDateTime at;
    QString path;   // the copy made
    QString error;  // Russian, for the card and the log
    QStringList removed;
};

// True when copies are on and the folder has no copy of today yet.
bool is_due(const Settings& settings, const QDate& today);

// Makes today's copy of the database at db_path: written under a temporary name, kept only
// when its database loads back usable, then renamed; then the retention rule is applied. Opens
// its own connections only, so it may run on any thread. A copy whose database fails the
// integrity check means the database itself is damaged (Damaged). progress may stop the work
// (Cancelled); no file is then left behind. Never throws.
Outcome make_copy(const QString& db_path, const QString& folder, const QDateTime& now,
                  const Progress& progress = {});
// Stores the outcome in auto_copies_last (a failure keeps the time of the last good copy).
void record(Storage& storage, const Outcome& outcome);
// The same record for any such attempt under key: {"ok": time} after a success; a failure adds
// "failed" and "error" beside the last good time.
void record_attempt(Storage& storage, const QString& key, bool ok, const QDateTime& at,
                    const QString& error);
// The lines of such a record: failed_prefix, the time shown, ": " and the error; then ok_prefix
// and the time of the last success (each when there is one).
QStringList attempt_lines(const QString& value, const QString& failed_prefix,
                          const QString& ok_prefix);
// After a copy was put in place: its file's time becomes the last copy, so that the card does
// not show the older time the copy itself carries.
void record_restored(Storage& storage, const QString& copy);
// The card's line: "Последняя автокопия: DD.MM.YYYY HH:MM", or why the last attempt failed.
QString status_text(const QString& last_value);

// The command line's start: makes the copy when due, on this thread. Never throws.
void run_if_due(Storage& storage);

// The newest copy among folders whose database loads back usable.
struct Found {
    QString path;
    QDate day;
    long long clients = -1;  // rows of the copy's database
    long long works = -1;
};
std::optional<Found> newest_usable(const QStringList& folders);
// Every copy among folders whose database loads back usable, newest first.
QList<Found> usable_copies(const QStringList& folders);
// Where to look for copies when the database cannot be opened: the chosen folder as far as the
// damaged file still tells it, and the default folder.
QStringList folders_for_recovery(const QString& db_path);

// Where a damaged database is set aside: "kronlist повреждён yyyy-MM-dd HH-mm-ss.sqlite3" beside it.
QString damaged_name(const QString& db_path);

// Puts the copy's database in place of db_path without opening the damaged one: db_path and its
// -wal/-shm are moved aside as "kronlist повреждён yyyy-MM-dd HH-mm-ss.sqlite3" (never deleted),
// then the copy's database is written there. Returns the moved-aside database file ("" when
// there was none). Throws StorageError (Russian text) when anything fails; the damaged file is
// then back under its name.
QString recover(const QString& copy, const QString& db_path);

}  // namespace auto_copies
