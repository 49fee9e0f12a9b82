/*
 * Makes the daily automatic backup of the database, prunes old copies, records each attempt in the
 * settings, and finds and restores a usable copy when the database is damaged. make_copy writes
 * the backup under a ".part" name, extracts its database to a ".check" file and tests it, and only
 * then renames it to the day's name and applies retention through to_remove. run_if_due ties this
 * to the settings and the day. newest_usable and usable_copies scan the folders from
 * folders_for_recovery newest first, and recover swaps a chosen copy's database in for the damaged
 * one, keeping the old file set aside.
 */
#include "exchange/auto_copies.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "exchange/database_file.h"
#include "exchange/restorable.h"
#include "exchange/universal_backup.h"
#include "exchange/zip_archive.h"
#include "storage/storage.h"

namespace auto_copies {
namespace {

const QString PREFIX = QStringLiteral("Кронлист автокопия ");
const QString SUFFIX = QStringLiteral(".klbackup");
const QString PART = QStringLiteral(".part");
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd");
const QString SHOWN_TIME = QStringLiteral("dd.MM.yyyy HH:mm");

// What a copy interrupted by a crash or a kill may leave: the copy under its temporary name,
// the zip writer's and the snapshot's own temporary files, and the load check's database.
const QRegularExpression& leftover_pattern() {
    // Matches only names built from a copy's ".part" name: the bare .part, a zip temporary with 12
    // hex digits, the snapshot's .db.tmp with its SQLite companions, and the .check database with
    // its own; a leading dot is allowed. A finished copy has no ".part" and never matches.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.?Кронлист автокопия \\d{4}-\\d{2}-\\d{2}\\.klbackup\\.part"
                       "(\\.[0-9a-f]{12}\\.tmp|\\.db\\.tmp(\\.part)?(-journal|-wal|-shm)?|"
                       "\\.check(-journal|-wal|-shm)?)?$"));
    return pattern;
}

void remove_leftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (leftover_pattern().match(name).hasMatch()) {
            file_system().remove_file(dir.filePath(name));
            diagnostic_log(QStringLiteral("Auto copy leftover removed: ") + dir.filePath(name));
        }
}

QStringList apply_retention(const QString& folder, const QDate& today) {
    const QDir dir(folder);
    QStringList removed;
    // A failed removal is only logged: the copy itself is already made, and the name left behind
    // is offered to to_remove again on the next run.
    for (const QString& name : to_remove(dir.entryList(QDir::Files), today)) {
        if (file_system().remove_file(dir.filePath(name)))
            removed << name;
        else
            diagnostic_log(QStringLiteral("Auto copy not removed: ") + dir.filePath(name));
    }
    return removed;
}

void remove_with_companions(const QString& db_file) {
    QFile::remove(db_file);
    file_system().remove_database_companions(db_file);
}

QString error_text(const std::exception& e) {
    // The module's own errors carry their message text; any other exception falls back to what().
    if (const auto* u = dynamic_cast<const UniversalBackupError*>(&e)) return u->message();
    if (const auto* s = dynamic_cast<const StorageError*>(&e)) return s->message();
    return QString::fromUtf8(e.what());
}

QString shown(const QString& iso) {
    // Turns a stored ISO time into day.month.year hours:minutes; a value that does not parse gives
    // an empty string.
    return QDateTime::fromString(iso, Qt::ISODate).toString(SHOWN_TIME);
}

const QString DAMAGED_TEXT = QStringLiteral(
    "файл данных повреждён: копия базы не прошла проверку целостности. Прежние автокопии "
    "сохранены.");

}  // namespace

QString file_name(const QDate& day) {
    return PREFIX + day.toString(DATE_FORMAT) + SUFFIX;
}

std::optional<QDate> day_of(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^Кронлист автокопия (\\d{4}-\\d{2}-\\d{2})\\.klbackup$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), DATE_FORMAT);
    // Only the name this program would write for that day: no 2026-02-30, no other spelling.
    if (!day.isValid() || file_name(day) != name) return std::nullopt;
    return day;
}

QStringList to_remove(const QStringList& names, const QDate& today) {
    // Copies dated after today are never counted and so never removed.
    std::map<QDate, QString, std::greater<>> copies;  // newest first; one name per day
    for (const QString& name : names)
        if (const std::optional<QDate> day = day_of(name); day && *day <= today)
            copies.emplace(*day, name);
    // Months are counted from year 0, so consecutive months differ by 1 across a year's end:
    // December of year Y is Y*12+11 and the next January Y*12+12.
    const auto month_of = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    // The window covers today's month and the MONTHS_KEPT - 1 months before it.
    const int oldest_month = month_of(today) - (MONTHS_KEPT - 1);
    QSet<int> months_seen;
    QStringList removed;
    int rank = 0;
    for (const auto& [day, name] : copies) {
        const int month = month_of(day);
        // Walking newest first, the first copy met in a month is that month's newest, and it is
        // kept if the month lies in the window. The DAILY_KEPT newest copies are kept whatever
        // their month. rank counts every copy, so any later copy survives only as its month's
        // newest. months_seen also records months outside the window, and those keep no copy past
        // the daily ones.
        const bool newest_of_month = month >= oldest_month && !months_seen.contains(month);
        months_seen.insert(month);
        if (rank++ < DAILY_KEPT || newest_of_month) continue;
        removed << name;
    }
    return removed;
}

QString default_folder() {
    return QDir(app_paths().BACKUP_DIR).filePath(QStringLiteral("Автокопии"));
}

Settings read_settings(const Storage& storage) {
    Settings s;
    // Automatic copies are on unless the setting is exactly "0": a missing key reads as "1".
    s.enabled = storage.setting(ENABLED_KEY, QStringLiteral("1")) != QLatin1String("0");
    const QString chosen = storage.setting(FOLDER_KEY).trimmed();
    // A blank or whitespace-only choice falls back to default_folder().
    s.folder = chosen.isEmpty() ? default_folder() : chosen;
    return s;
}

bool is_due(const Settings& settings, const QDate& today) {
    // Due once a day: the day's file existing means today's copy was made, while a failed attempt
    // leaves no such file, so the next run tries again.
    return settings.enabled && !QFileInfo::exists(QDir(settings.folder).filePath(file_name(today)));
}

Outcome make_copy(const QString& db_path, const QString& folder, const QDateTime& now,
                  const Progress& progress) {
    Outcome outcome;
    outcome.at = now;
    const QString final_path = QDir(folder).filePath(file_name(now.date()));
    // The copy is written under this name and renamed only after the check passes, so the day's
    // name that is_due looks for appears only for a checked copy.
    const QString part = final_path + PART;
    const QString check = part + QStringLiteral(".check");
    // Every failure path removes the .part and .check files, sets the status and error, and logs
    // before returning.
    const auto give_up = [&](Outcome::Status status, const QString& error) {
        QFile::remove(part);
        remove_with_companions(check);
        outcome.status = status;
        outcome.error = error;
        diagnostic_log(QStringLiteral("Auto copy failed: db=") + db_path +
                       QStringLiteral("; target=") + final_path + QStringLiteral("; error=") +
                       error);
        return outcome;
    };
    try {
        if (!file_system().make_path(folder))
            return give_up(Outcome::Failed, QStringLiteral("не удалось создать папку ") +
                                                QDir::toNativeSeparators(folder));
        // Leftovers of an interrupted earlier run share the new .part's name, so they are cleared
        // before it is written.
        remove_leftovers(folder);
        try {
            universal_backup::create_without_photos(db_path, part, APP_VERSION, progress);
        } catch (const FileSystemError&) {
            // A file system error is no sign of damage: it is passed on and reported as Failed by
            // the outer handler.
            throw;
        } catch (const DamagedDatabaseError&) {
            return give_up(Outcome::Damaged, DAMAGED_TEXT);
        } catch (const StorageError& e) {
            // SQLite refused to read the database: damaged, unless it still checks whole (a
            // locked or vanished file).
            if (QFileInfo(db_path).isFile() && !usable_database(db_path))
                return give_up(Outcome::Damaged, DAMAGED_TEXT);
            throw;
        }
        // Closing the window between the two steps: the check is not started.
        if (progress && !progress(0, 0)) throw OperationCancelled();
        // The module's own load check, on the file as it will be kept.
        universal_backup::extract_database(part, check);
        const bool usable = usable_database(check);
        remove_with_companions(check);
        if (!usable) return give_up(Outcome::Damaged, DAMAGED_TEXT);
        if (!file_system().rename(part, final_path))
            return give_up(Outcome::Failed, QStringLiteral("не удалось переименовать ") +
                                                QDir::toNativeSeparators(part));
        outcome.status = Outcome::Made;
        outcome.path = final_path;
        // Retention runs only after a copy is made, with today's copy already in the folder, so it
        // counts among the newest.
        outcome.removed = apply_retention(folder, now.date());
        diagnostic_log(QStringLiteral("Auto copy made: ") + final_path +
                       QStringLiteral("; removed=") + outcome.removed.join(QStringLiteral(", ")));
        return outcome;
    } catch (const OperationCancelled&) {
        return give_up(Outcome::Cancelled, QStringLiteral("прервана при закрытии программы"));
    } catch (const std::exception& e) {
        // Any other exception, including a FileSystemError passed on above, becomes Failed with
        // its message.
        return give_up(Outcome::Failed, error_text(e));
    }
}

void record(Storage& storage, const Outcome& outcome) {
    record_attempt(storage, LAST_KEY, outcome.status == Outcome::Made, outcome.at, outcome.error);
}

void record_attempt(Storage& storage, const QString& key, bool ok, const QDateTime& at,
                    const QString& error) {
    // A missing or malformed value parses as an empty object.
    QJsonObject last = QJsonDocument::fromJson(storage.setting(key).toUtf8()).object();
    const QString time = at.toString(Qt::ISODate);
    // A success replaces the whole record and drops an earlier failure; a failure keeps the last
    // "ok" time and overwrites only the failed time and error.
    if (ok) {
        last = QJsonObject{{QStringLiteral("ok"), time}};
    } else {
        last[QStringLiteral("failed")] = time;
        last[QStringLiteral("error")] = error;
    }
    storage.set_setting(key, QString::fromUtf8(QJsonDocument(last).toJson(QJsonDocument::Compact)));
}

QStringList attempt_lines(const QString& value, const QString& failed_prefix,
                          const QString& ok_prefix) {
    const QJsonObject last = QJsonDocument::fromJson(value.toUtf8()).object();
    const QString ok = last.value(QStringLiteral("ok")).toString();
    const QString failed = last.value(QStringLiteral("failed")).toString();
    QStringList lines;
    // The failure line comes first. Since a success clears "failed", both lines appear only when a
    // failure followed the last success.
    if (!failed.isEmpty())
        lines << failed_prefix + shown(failed) + QStringLiteral(": ") +
                     last.value(QStringLiteral("error")).toString();
    if (!ok.isEmpty()) lines << ok_prefix + shown(ok);
    return lines;
}

void record_restored(Storage& storage, const QString& copy) {
    Outcome restored;
    restored.status = Outcome::Made;
    // A restored copy is recorded as a made copy at its file's modification time.
    restored.at = QFileInfo(copy).lastModified();
    record(storage, restored);
}

QString status_text(const QString& last_value) {
    QStringList lines = attempt_lines(last_value, QStringLiteral("Автокопия не сделана "),
                                      QStringLiteral("Последняя автокопия: "));
    if (lines.isEmpty()) lines << QStringLiteral("Автокопий ещё не было.");
    return lines.join(QLatin1Char('\n'));
}

void run_if_due(Storage& storage) {
    try {
        const Settings settings = read_settings(storage);
        const QDateTime now = clock_::now();
        if (!is_due(settings, now.date())) return;
        record(storage, make_copy(storage.db_path, settings.folder, now));
    } catch (const std::exception& e) {
        // The settings could not be read or written: the copy is a convenience, never a reason
        // for the command to fail.
        diagnostic_log(QStringLiteral("Auto copy skipped: ") + QString::fromUtf8(e.what()));
    }
}

namespace {

// Every automatic copy in folders (each folder once, however it is named), newest first.
std::multimap<QDate, QString, std::greater<>> copies_in(const QStringList& folders) {
    std::multimap<QDate, QString, std::greater<>> copies;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        // Canonical paths merge a folder reached by two names, such as a chosen folder that is the
        // default; a folder that does not exist has an empty canonical path and is skipped.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical)) continue;
        seen.insert(canonical);
        // Only exact automatic copy names are taken; the multimap keeps copies of the same day
        // from different folders.
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files))
            if (const std::optional<QDate> day = day_of(name))
                copies.emplace(*day, dir.filePath(name));
    }
    return copies;
}

// The copy's database extracted to check and tested; counts filled when it is usable.
bool usable_copy(const QString& path, const QString& check, Found& found) {
    try {
        universal_backup::extract_database(path, check);
        const bool usable = usable_database(check);
        if (usable) {
            found.clients = count_rows(check, "clients");
            found.works = count_rows(check, "jobs");
        }
        // The same check file is reused for each copy, so it is removed on both paths before the
        // next copy is tried.
        remove_with_companions(check);
        return usable;
    } catch (const std::exception& e) {
        remove_with_companions(check);
        diagnostic_log(QStringLiteral("Auto copy unusable: ") + path + QStringLiteral("; error=") +
                       error_text(e));
        return false;
    }
}

}  // namespace

std::optional<Found> newest_usable(const QStringList& folders) {
    QTemporaryDir work;
    // Without a working temporary folder no copy can be checked, so none is offered.
    if (!work.isValid()) return std::nullopt;
    const QString check = work.filePath(QStringLiteral("check.sqlite3"));
    // Newest first, so the first usable copy is the newest one and older copies are not opened.
    for (const auto& [day, path] : copies_in(folders)) {
        Found found{path, day};
        if (usable_copy(path, check, found)) return found;
    }
    return std::nullopt;
}

QList<Found> usable_copies(const QStringList& folders) {
    QList<Found> out;
    QTemporaryDir work;
    if (!work.isValid()) return out;
    const QString check = work.filePath(QStringLiteral("check.sqlite3"));
    for (const auto& [day, path] : copies_in(folders)) {
        Found found{path, day};
        if (usable_copy(path, check, found)) out << found;
    }
    return out;
}

QStringList folders_for_recovery(const QString& db_path) {
    QStringList folders;
    // The damaged file may still answer this one question; if not, the default folder remains.
    sqlite3* db = nullptr;
    const QByteArray name = QDir::toNativeSeparators(db_path).toUtf8();
    if (QFileInfo(db_path).isFile() &&
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray key = FOLDER_KEY.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &stmt,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const QString chosen = text ? QString::fromUtf8(text).trimmed() : QString();
            if (!chosen.isEmpty()) folders << chosen;
        }
        sqlite3_finalize(stmt);
    }
    // sqlite3_close_v2 accepts a null handle, and a handle left by a failed open must still be
    // closed.
    sqlite3_close_v2(db);
    // The default folder is always searched, after the chosen one; copies_in skips it when both
    // name the same folder.
    folders << default_folder();
    return folders;
}

QString damaged_name(const QString& db_path) {
    const QFileInfo info(db_path);
    // The damaged file's name with the time added, for example "kronlist.db" becomes "kronlist
    // повреждён <time>.db". The time uses hyphens because colons are not allowed in Windows file
    // names.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" повреждён ") +
                               clock_::now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
                               QLatin1Char('.') + info.suffix());
}

QString recover(const QString& copy, const QString& db_path) {
    FileSystem& fs = file_system();
    const QString aside = damaged_name(db_path);
    const QString incoming = db_path + QStringLiteral(".restore.tmp");
    remove_with_companions(incoming);
    universal_backup::extract_database(copy, incoming);
    // The copy is checked before anything of the damaged set is moved, so a bad copy leaves the
    // database as it was.
    if (!usable_database(incoming)) {
        remove_with_companions(incoming);
        throw StorageError(QStringLiteral("В автокопии нет пригодной базы данных Кронлиста."));
    }
    // The damaged set moves together, so that it stays one database that could still be read.
    QList<std::pair<QString, QString>> moved;
    // undo renames the moved files back in reverse order and then throws, so neither the loop nor
    // the final rename continues after it.
    const auto undo = [&](const QString& why) {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) fs.rename(it->second, it->first);
        remove_with_companions(incoming);
        diagnostic_log(QStringLiteral("Auto copy recovery failed: db=") + db_path +
                       QStringLiteral("; error=") + why);
        throw StorageError(QStringLiteral("Не удалось восстановить данные из автокопии: ") + why);
    };
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString from = db_path + suffix;
        // Only files that exist are moved; a missing -wal or -journal is normal.
        if (!QFileInfo::exists(from)) continue;
        if (!fs.rename(from, aside + suffix))
            undo(QStringLiteral("не удалось переименовать ") + QDir::toNativeSeparators(from));
        moved << std::pair{from, aside + suffix};
    }
    if (!fs.rename(incoming, db_path))
        undo(QStringLiteral("не удалось записать ") + QDir::toNativeSeparators(db_path));
    diagnostic_log(QStringLiteral("Auto copy restored: copy=") + copy + QStringLiteral("; db=") +
                   db_path + QStringLiteral("; damaged kept as ") + aside);
    // Empty when there was no database file to set aside; otherwise, the name the damaged file now
    // has.
    return moved.isEmpty() ? QString() : aside;
}

}  // namespace auto_copies
