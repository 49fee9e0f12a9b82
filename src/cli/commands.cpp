/*
 * Implements the windowless sub-commands. Each *_command takes an Invocation carrying the parsed
 * arguments, the output and error streams and access to storage, checks its arguments, calls the
 * exchange and documents code, and turns the outcome into an exit status. Usage mistakes return
 * EXIT_USAGE before any data are touched. Operational failures go through failed, which prints the
 * user's message, logs the exception and shows the exception's own text only when it is Cyrillic
 * and not already included. A restore first checks whether the current database is damaged and, if
 * so, takes a separate path that locks the data folder and sets the damaged file aside.
 */
#include "cli/commands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/file_names.h"
#include "app/log.h"
#include "app/paths.h"
#include "app/search_fold.h"
#include "cli/reading_data.h"
#include "app/values.h"
#include "documents/core/catalogue.h"
#include "documents/core/column_order.h"
#include "documents/core/document_outputs.h"
#include "documents/core/document_rows.h"
#include "documents/core/docx_writer.h"
#include "documents/core/money_workbook.h"
#include "documents/core/xlsx_writer.h"
#include "exchange/auto_copies.h"
#include "exchange/backup_kind.h"
#include "exchange/damaged_restore.h"
#include "exchange/restore_journal.h"
#include "exchange/csv_writer.h"
#include "exchange/database_file.h"
#include "exchange/full_backup.h"
#include "exchange/money_csv.h"
#include "exchange/restorable.h"
#include "exchange/universal_backup.h"
#include "exchange/web_import.h"
#include "exchange/zip_archive.h"
#include "storage/storage.h"

namespace cli {

// Any Cyrillic character marks the text as the program's own wording for the user. A text with
// none, such as "disk I/O error", returns false, and so does an empty string.
bool for_the_user(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

namespace {

// Used when a file cannot be loaded as a backup at all: the web JSON could not be read or
// summarised, a database file failed validation, or the damaged restore reported an invalid or
// missing database.
const QString NOT_OURS = QStringLiteral(
    "Не удалось загрузить резервную копию. Выбранный файл поврежден или не относится к "
    "приложению «Кронлист».");
// Used when the backup was accepted but applying it failed. restore_failed replaces it when the
// previous data could not be put back.
const QString KEPT_AS_IS =
    QStringLiteral("Не удалось загрузить резервную копию. Текущие данные сохранены без изменений.");

// Gives an absolute path with the platform's separators, so every message shows the same full path
// whatever relative form the user typed.
QString native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The three exchange and document error types carry their own message(). Any other exception falls
// back to what() decoded as UTF-8.
QString error_text(const std::exception& e) {
    if (const auto* u = dynamic_cast<const UniversalBackupError*>(&e)) return u->message();
    if (const auto* c = dynamic_cast<const CsvWriteError*>(&e)) return c->message();
    if (const auto* d = dynamic_cast<const DocumentWriteError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// A failure: the user's message, then the reason when it is the program's own Russian text and
// adds something. The system's wording (SQLite's, Qt's) goes to the log only.
int failed(Invocation& in, const QString& message, const std::exception* cause = nullptr) {
    *in.err << message << '\n';
    // Whenever there is a cause, the full what() goes to the diagnostic log, even when nothing
    // extra is shown to the user.
    if (cause) {
        const QString reason = error_text(*cause);
        diagnostic_log(QStringLiteral("Command line failure: ") + message.simplified() +
                       QStringLiteral("; cause=") + QString::fromUtf8(cause->what()));
        // The reason is shown only when it is non-empty, not already part of the message, and
        // Cyrillic. A message ending in "Нет доступа" with that same reason prints it once, and an
        // English SQLite reason stays in the log only.
        if (!reason.isEmpty() && !message.contains(reason) && for_the_user(reason))
            *in.err << reason << '\n';
    }
    // Every path returns EXIT_FAILED (1), never the usage status, so callers can return the result
    // directly.
    return EXIT_FAILED;
}

// A failed restore: kept says the data are as they were, except when the previous data could
// not be put back; then only that is said (the next start finishes the roll-back).
int restore_failed(Invocation& in, const QString& kept, const std::exception& e) {
    // A RollBackFailed takes precedence over the caller's text. Its message replaces kept and is
    // passed without a cause, so the reassuring kept text never appears next to it.
    if (const auto* lost = dynamic_cast<const restore_swap::RollBackFailed*>(&e)) {
        diagnostic_log(QStringLiteral("Command line restore not rolled back: ") + lost->message());
        return failed(in, lost->message());
    }
    // Any other exception prints the caller's kept message, with the cause logged and possibly
    // shown by failed.
    return failed(in, kept, &e);
}

// createdAt as the user reads it: local time, dd.mm.yyyy hh:mm. Without a zone it is local.
QString local_time_text(const QString& iso) {
    // ISO with milliseconds is tried first, then plain ISO, so values with and without fractional
    // seconds both parse.
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(iso, Qt::ISODate);
    // An unparseable value is printed exactly as stored rather than dropped.
    if (!at.isValid()) return iso;
    // A value carrying a zone or offset is converted to local time. One without a zone is already
    // local, so its clock time is unchanged.
    return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Prints the source, creation time and counts from an info map. A missing key prints as an empty
// string or 0, the QVariant conversion defaults. Both inspect and restore of a universal backup
// use it.
void print_universal_info(Invocation& in, const QVariantMap& info) {
    const QVariantMap counts = info.value(QStringLiteral("counts")).toMap();
    *in.out << "Источник: "
            << backup_origin(info.value(QStringLiteral("sourcePlatform")).toString()) << '\n'
            << "Создана: " << local_time_text(info.value(QStringLiteral("createdAt")).toString())
            << '\n'
            << "Клиентов: " << counts.value(QStringLiteral("clients")).toLongLong() << '\n'
            << "Работ: " << counts.value(QStringLiteral("works")).toLongLong() << '\n'
            << "Фотографий: " << counts.value(QStringLiteral("photos")).toLongLong() << '\n';
}

// Each warning goes on its own line; an empty list prints nothing.
void print_warnings(Invocation& in, const QStringList& warnings) {
    for (const QString& w : warnings) *in.out << "Внимание: " << w << '\n';
}

// A UniversalBackupError already carries text for the user, so it is shown alone. Any other
// exception gets a generic integrity message, with the cause passed on for the log. The report is
// printed only after the examination succeeds, so a failure prints no partial details.
int inspect_universal(Invocation& in, const QString& path) {
    ExaminedBackup examined;
    try {
        examined = examine_universal_backup(path);
    } catch (const UniversalBackupError& e) {
        return failed(in, e.message());
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Не удалось проверить целостность резервной копии."), &e);
    }
    *in.out << "Резервная копия: " << native(path) << '\n';
    print_universal_info(in, examined.info);
    print_warnings(in, examined.warnings);
    *in.out << "Целостность: файл цел, база данных восстановится, проверено файлов внутри: "
            << examined.files << '\n';
    return EXIT_OK;
}

// A full backup archive: every entry read through its checksum, the database entry put through
// the restore's own test and counted, the manifest shown where it agrees. Nothing is written
// outside a temporary folder.
int inspect_full_archive(Invocation& in, const QString& path) {
    // These are filled inside the visit callback and read after the try block, so they are
    // declared outside it. held stays empty unless the database passed restore_refusal and
    // held_counts returned a value.
    QJsonObject manifest;
    bool has_database = false;
    QString refusal;
    std::optional<HeldCounts> held;
    long long files = 0;
    long long photo_files = 0;
    try {
        QTemporaryDir work;
        // A missing temporary folder is thrown into the catch below. It is then reported as an
        // unreadable archive, with the cause logged.
        if (!work.isValid()) throw std::runtime_error("no temporary folder");
        ZipReader reader(path);
        // A repeated entry name is refused before any entry is read. The name repeated_entry
        // reports is quoted in the message.
        if (const std::optional<QString> twice = repeated_entry(reader.entries()))
            return failed(in, QStringLiteral("Архив непригоден: файл «%1» записан в нём дважды, "
                                             "такой архив не восстанавливается.")
                                  .arg(*twice));
        reader.visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
            // Directory entries are skipped and not counted. files therefore counts every file
            // entry, the database and the manifest included.
            if (entry.is_dir) return;
            ++files;
            // The database entry is extracted to the temporary folder because restore_refusal and
            // held_counts both take a file path. An empty refusal means the restore would accept
            // it, and only then are the counts read.
            if (entry.name == QLatin1String("database/kronlist.sqlite3")) {
                const QString copy = work.filePath(QStringLiteral("kronlist.sqlite3"));
                stream.extract(copy);
                has_database = true;
                refusal = restore_refusal(copy);
                if (refusal.isEmpty()) held = held_counts(copy);
            } else if (entry.name == QLatin1String("backup_manifest.json")) {
                // read is given a limit of 1 << 20 (1048576) bytes. Text that is not a JSON object
                // yields an empty object, which later prints the missing-description warning.
                manifest = QJsonDocument::fromJson(stream.read(1 << 20)).object();
            } else {
                // Reading each remaining entry through digest means a damaged entry throws into
                // the catch below. Only names under photos/ count as photo files.
                if (entry.name.startsWith(QLatin1String("photos/"))) ++photo_files;
                stream.digest();
            }
        });
    } catch (const std::exception& e) {
        // Any exception from opening, listing or visiting the archive, the temporary-folder
        // failure included, becomes this one message, with the cause logged.
        return failed(in, QStringLiteral("Архив повреждён или не читается: ") + native(path), &e);
    }
    if (!has_database) return failed(in, QStringLiteral("В архиве нет базы данных."));
    // This guard makes the later held-> uses valid. An empty refusal with no counts is reported as
    // "не читается"; otherwise the refusal text is quoted.
    if (!refusal.isEmpty() || !held)
        return failed(in, QStringLiteral("База данных в архиве непригодна, архив не "
                                         "восстановится: ") +
                              (refusal.isEmpty() ? QStringLiteral("не читается") : refusal));
    *in.out << "Полная резервная копия: " << native(path) << '\n';
    // Only the manifest's source and time come from the manifest. The counts below are always
    // taken from the archive itself.
    if (!manifest.isEmpty())
        *in.out << "Источник: " << manifest.value(QStringLiteral("app")).toString() << ' '
                << manifest.value(QStringLiteral("version")).toString() << '\n'
                << "Создана: "
                << local_time_text(manifest.value(QStringLiteral("created_at")).toString())
                << '\n';
    *in.out << "Клиентов: " << held->clients << '\n'
            << "Фотографий: " << photo_files << '\n'
            << "Записей о фотографиях: " << held->photo_records << '\n';
    if (manifest.isEmpty()) {
        *in.out << "Внимание: в архиве нет описания (backup_manifest.json).\n";
    } else {
        QVariantMap described;
        // Only keys present in the manifest are compared, so a manifest without photo_records is
        // not checked on it. For example, a described "clients" of 12 against 11 counted gives a
        // mismatch to print.
        for (const char* key : {"clients", "photos", "photo_records"})
            if (manifest.contains(QLatin1String(key)))
                described[QLatin1String(key)] = manifest.value(QLatin1String(key)).toVariant();
        print_warnings(in, description_mismatches(
                               described, {{QStringLiteral("clients"), held->clients},
                                           {QStringLiteral("photos"), photo_files},
                                           {QStringLiteral("photo_records"), held->photo_records}}));
    }
    *in.out << "Целостность: архив цел, база данных восстановится, проверено файлов внутри: "
            << files << '\n';
    return EXIT_OK;
}

// Reads the import result by fixed keys; absent keys print 0. The bad-number line appears only
// when some amounts were written as 0.
void print_import_result(Invocation& in, const QVariantMap& r) {
    *in.out << "Импорт завершен успешно\n\n"
            << "Добавлено клиентов: " << r.value(QStringLiteral("clients")).toLongLong() << '\n'
            << "Пропущено дубликатов: " << r.value(QStringLiteral("duplicate")).toLongLong() << '\n'
            << "Добавлено работ: " << r.value(QStringLiteral("jobs")).toLongLong() << '\n'
            << "Добавлено видов работ: " << r.value(QStringLiteral("work_types")).toLongLong()
            << '\n'
            << "Пропущено некорректных записей: " << r.value(QStringLiteral("invalid")).toLongLong()
            << '\n';
    if (const long long bad = r.value(QStringLiteral("bad_numbers")).toLongLong(); bad > 0)
        *in.out << "Неверных сумм записано как 0: " << bad << '\n';
}

// The file is loaded twice. The summary comes from a separate load before importing, so the
// empty-card and duplicate notices appear before anything changes. A failure in the first pass
// means the file is not a usable backup. A failure in the second means the import itself failed.
int import_web(Invocation& in, const QString& path, bool skip_duplicates) {
    Storage& storage = in.storage();
    QVariantMap summary;
    try {
        summary = web_json_summary(storage, load_web_json_backup(path));
    } catch (const std::exception& e) {
        return failed(in, NOT_OURS, &e);
    }
    if (summary.value(QStringLiteral("empty_clients")).toLongLong() > 0)
        *in.out << "В резервной копии найдены незаполненные карточки клиентов. Они также будут "
                   "перенесены.\n";
    const long long duplicates = summary.value(QStringLiteral("duplicates")).toLongLong();
    // skip_duplicates only changes the wording here. It is passed on to the import, which decides
    // what is added.
    if (duplicates > 0)
        *in.out << "Найдено похожих записей: " << duplicates << ". "
                << (skip_duplicates ? "Они не импортируются (--all импортирует все)."
                                    : "Импортируются все (--all).")
                << '\n';
    QVariantMap result;
    try {
        result = import_web_json_backup(storage, path, skip_duplicates);
    } catch (const std::exception& e) {
        return failed(in, KEPT_AS_IS, &e);
    }
    print_import_result(in, result);
    return EXIT_OK;
}

// The database in use cannot be opened: it is kept aside and the backup's data take its place
// without the safety archive a sound database gets.
int restore_over_damaged(Invocation& in, const QString& path) {
    // The data folder lock is taken before the damaged file is moved. If a window or another
    // command holds the folder, the restore stops with nothing touched.
    if (!in.lock_data())
        return failed(in, QStringLiteral("Кронлист сейчас работает с этой папкой данных: открыто "
                                         "окно программы или выполняется другая команда. Данные "
                                         "не изменены."));
    *in.err << "База данных повреждена: она будет сохранена рядом под другим именем.\n";
    damaged_restore::Outcome outcome;
    try {
        outcome = damaged_restore::restore(path);
    } catch (const UniversalBackupError& e) {
        return failed(in, e.message());
    } catch (const std::exception& e) {
        // The damaged restore signals an unusable backup by two exact what() texts, which are
        // mapped to NOT_OURS. Any other wording counts as a restore failure, so renaming those
        // texts changes which message the user gets.
        const QString reason = QString::fromUtf8(e.what());
        if (reason == QLatin1String("invalid database") ||
            reason == QLatin1String("backup has no database"))
            return failed(in, NOT_OURS);
        return restore_failed(in,
                              QStringLiteral("Не удалось загрузить резервную копию. Повреждённая "
                                             "база осталась на месте."),
                              e);
    }
    // outcome.aside is where the damaged database was kept; it is shown so the user can find it.
    const QVariantMap& r = outcome.result;
    *in.out << "Данные восстановлены. Клиентов: " << r.value(QStringLiteral("clients")).toLongLong()
            << ". Работ: " << r.value(QStringLiteral("works")).toLongLong()
            << ". Фотографий: " << r.value(QStringLiteral("photos")).toLongLong() << ".\n"
            << "Повреждённый файл сохранён: " << QDir::toNativeSeparators(outcome.aside) << '\n';
    return EXIT_OK;
}

// Anything but a regular file is refused, saying what the name is.
bool file_missing(Invocation& in, const QString& path) {
    // Returns true when the caller must stop. The reason is printed before returning, so callers
    // only map true to EXIT_FAILED.
    const QFileInfo info(path);
    if (info.isFile()) return false;
    if (info.isDir())
        *in.err << "Указана папка, а не файл: " << native(path) << '\n';
    else if (info.exists())
        *in.err << "Это не обычный файл (устройство или канал): " << native(path) << '\n';
    else
        *in.err << "Файл не найден: " << native(path) << '\n';
    return true;
}

}  // namespace

int backup_command(Invocation& in) {
    // A full archive always holds photos, so --full together with --no-photos is a usage error
    // (exit 2) rather than being ignored.
    const bool full = in.is_set(QStringLiteral("full"));
    if (full && in.is_set(QStringLiteral("no-photos"))) {
        *in.err << "Полный архив всегда содержит фотографии: --full и --no-photos вместе не "
                   "используются.\n";
        return EXIT_USAGE;
    }
    // Requires at least one positional argument.
    const QString given = in.args.first();
    // A folder, or no name at all, would otherwise become a hidden ".klbackup" or a file
    // beside the folder.
    if (given.trimmed().isEmpty() || given.endsWith(QLatin1Char('/')) ||
        given.endsWith(QLatin1Char('\\')) || QFileInfo(given).isDir()) {
        *in.err << (given.trimmed().isEmpty()
                        ? QStringLiteral("Не указано имя файла резервной копии.")
                        : QStringLiteral("Указана папка, а нужно имя файла резервной копии: ") +
                              native(given))
                << "\nСправка: kronlist backup --help\n";
        return EXIT_USAGE;
    }
    // With --full the suffix is zip; otherwise with_backup_suffix adds its default. The final name
    // is tested again because adding a suffix can land on an existing folder.
    const QString target =
        full ? with_backup_suffix(given, QStringLiteral("zip")) : with_backup_suffix(given);
    if (QFileInfo(target).isDir())
        return failed(in, QStringLiteral("На месте файла резервной копии находится папка: ") +
                              native(target));
    // An existing file is replaced only with --force. Without it the command fails with status 1,
    // not the usage status.
    if (QFileInfo::exists(target) && !in.is_set(QStringLiteral("force")))
        return failed(in, QStringLiteral("Файл с таким именем уже существует: ") + native(target) +
                              QStringLiteral("\nЧтобы заменить его, добавьте --force."));
    Storage& storage = in.storage();
    const QString cannot_save = QStringLiteral("Не удалось сохранить резервную копию.\n\n");
    // Photos are included whenever --full is given; otherwise they are included unless --no-photos
    // is set.
    const bool photos = full || !in.is_set(QStringLiteral("no-photos"));
    const long long photo_records = storage.photo_count();
    // This is refused before anything is written: with photo records present but no photo folder,
    // the photos could not be copied. With zero records, or without photos, the folder is never
    // looked at.
    if (photos && photo_records > 0 && !QFileInfo(app_paths().PHOTO_DIR).isDir())
        return failed(in, cannot_save +
                              QStringLiteral("Папка фотографий не найдена: %1. В базе записей о "
                                             "фотографиях: %2. Проверьте, подключён ли диск; "
                                             "копия без фотографий: --no-photos.")
                                  .arg(native(app_paths().PHOTO_DIR))
                                  .arg(photo_records));
    try {
        if (full) {
            // The full archive reports only its file name, no counts.
            create_full_backup(storage, target, {}, true);
            *in.out << "Полная резервная копия сохранена: " << native(target) << '\n';
            return EXIT_OK;
        }
        const QVariantMap r = create_universal_backup(storage, target, photos);
        *in.out << "Универсальная резервная копия успешно сохранена.\n"
                << "Файл: " << native(target) << '\n'
                << "Клиентов: " << r.value(QStringLiteral("clients")).toLongLong() << '\n'
                << "Работ: " << r.value(QStringLiteral("works")).toLongLong() << '\n'
                << "Фотографий: " << r.value(QStringLiteral("photos")).toLongLong() << '\n';
        return EXIT_OK;
    } catch (const UniversalBackupError& e) {
        return failed(in, cannot_save + e.message());
    } catch (const SourceVanishedError& e) {
        return failed(in, cannot_save + QString::fromUtf8(e.what()));
    } catch (const FileSystemError& e) {
        return failed(in,
                      cannot_save + (e.permission_denied
                                         ? QStringLiteral("Нет доступа к выбранной папке.")
                                         : QStringLiteral("Система не позволила создать файл. "
                                                          "Проверьте свободное место и выберите "
                                                          "другую папку.")),
                      &e);
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Не удалось сохранить резервную копию."), &e);
    }
}

int inspect_command(Invocation& in) {
    // backup_kind picks the checker. Any other kind, such as web JSON or a bare database file, is
    // refused with status 1.
    const QString path = in.args.first();
    if (file_missing(in, path)) return EXIT_FAILED;
    switch (backup_kind(path)) {
        case BackupKind::Universal:
            return inspect_universal(in, path);
        case BackupKind::FullArchive:
            return inspect_full_archive(in, path);
        default:
            return failed(in, QStringLiteral("Проверить можно резервную копию .klbackup или "
                                             "полный архив .zip."));
    }
}

int restore_command(Invocation& in) {
    const QString path = in.args.first();
    // Confirmation is checked first, even before the file's existence, because the command never
    // prompts. A missing --yes is a usage error.
    if (!in.is_set(QStringLiteral("yes"))) {
        *in.err << "Восстановление заменит текущие данные и ничего не спрашивает: добавьте "
                   "--yes, чтобы подтвердить.\n";
        return EXIT_USAGE;
    }
    if (file_missing(in, path)) return EXIT_FAILED;
    // When the current database is damaged, every kind except web JSON is sent to the damaged
    // path. Web JSON goes through import_web into the existing database instead of replacing it.
    if (backup_kind(path) != BackupKind::WebJson &&
        damaged_restore::is_damaged(app_paths().DB_PATH))
        return restore_over_damaged(in, path);
    switch (backup_kind(path)) {
        case BackupKind::Universal: {
            QVariantMap info;
            try {
                // The backup is inspected and described before in.storage() is called, so a bad
                // file is refused before the current database is reached.
                info = inspect_universal_backup(path);
            } catch (const UniversalBackupError& e) {
                return failed(in, e.message());
            } catch (const std::exception& e) {
                return failed(in,
                              QStringLiteral("Не удалось проверить целостность резервной "
                                             "копии."),
                              &e);
            }
            print_universal_info(in, info);
            Storage& storage = in.storage();
            QVariantMap r;
            try {
                r = restore_universal_backup(storage, path);
            } catch (const std::exception& e) {
                return restore_failed(
                    in, QStringLiteral("Восстановление не выполнено. Прежняя база сохранена."), e);
            }
            *in.out << "Перенос базы завершён. Клиентов: "
                    << r.value(QStringLiteral("clients")).toLongLong()
                    << ". Работ: " << r.value(QStringLiteral("works")).toLongLong() << ".\n";
            return EXIT_OK;
        }
        case BackupKind::WebJson:
            // Restoring a web JSON is an import with duplicates skipped, the same as import-web
            // without --all.
            return import_web(in, path, true);
        case BackupKind::FullArchive: {
            Storage& storage = in.storage();
            QVariantMap r;
            try {
                r = restore_full_backup(storage, path);
            } catch (const std::exception& e) {
                return restore_failed(in, KEPT_AS_IS, e);
            }
            *in.out << "Резервная копия восстановлена. Клиентов: "
                    << r.value(QStringLiteral("clients")).toLongLong()
                    << ". Фотографий: " << r.value(QStringLiteral("photos")).toLongLong() << ".\n";
            return EXIT_OK;
        }
        case BackupKind::DatabaseFile: {
            // The file is validated before in.storage() is called, so a file that is not a usable
            // database leaves the current data alone.
            if (!validate_database(path)) return failed(in, NOT_OURS);
            Storage& storage = in.storage();
            try {
                replace_database(storage, path);
            } catch (const std::exception& e) {
                return restore_failed(in, KEPT_AS_IS, e);
            }
            *in.out << "Данные восстановлены. Эта резервная копия не содержит файлов "
                       "фотографий.\n";
            return EXIT_OK;
        }
    }
    return EXIT_FAILED;
}

// Duplicates are skipped unless --all is given.
int import_web_command(Invocation& in) {
    if (file_missing(in, in.args.first())) return EXIT_FAILED;
    return import_web(in, in.args.first(), !in.is_set(QStringLiteral("all")));
}

namespace {

// "Последняя автокопия: …" for the database at db_path, looked for where a damaged file still
// says and in the default folder.
QString newest_copy_line(const QString& db_path) {
    // When no usable copy is found in the searched folders the line ends in "нет". Otherwise it
    // shows the copy's day and full path.
    const std::optional<auto_copies::Found> copy =
        auto_copies::newest_usable(auto_copies::folders_for_recovery(db_path));
    return QStringLiteral("Последняя автокопия: ") +
           (copy ? copy->day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" (") +
                       native(copy->path) + QLatin1Char(')')
                 : QStringLiteral("нет"));
}

}  // namespace

// What the data root holds, found before anything is opened for writing: a missing or empty
// database is "no data", a file SQLite cannot read is damage, and each is said as such.
int check_command(Invocation& in) {
    // database_present is asked before anything is opened, so an absent or empty file is reported
    // as no data and is never opened.
    const QString db_path = app_paths().DB_PATH;
    *in.out << "База данных: " << native(db_path) << '\n';
    if (!database_present()) {
        *in.out << "Состояние: нет данных ("
                << (QFileInfo(db_path).isFile() ? "файл пуст" : "файла нет") << ")\n"
                << newest_copy_line(db_path) << '\n';
        *in.err << no_database_text() << '\n';
        return EXIT_FAILED;
    }
    std::unique_ptr<Storage> opened;
    try {
        // Opening can fail from damage or from the system refusing access. A non-empty answer from
        // unreadable_now marks a refusal and is reported as unchecked; an empty answer is reported
        // as damage.
        opened = open_existing_database();
    } catch (const DataUnavailable&) {
        // A full disk or a refused folder is not damage: the file may be perfectly sound.
        if (const QString why = unreadable_now(db_path); !why.isEmpty()) {
            diagnostic_log(QStringLiteral("Check could not read the database: ") + why);
            *in.out << "Целостность: не проверена\n";
            *in.err << "Не удалось прочитать базу данных: система не дала открыть файл (нет "
                       "места на диске или нет доступа к папке данных). Освободите место или "
                       "проверьте права и повторите.\n";
            return EXIT_FAILED;
        }
        *in.out << "Целостность: файл повреждён, он не читается как база данных\n"
                << newest_copy_line(db_path) << '\n';
        *in.err << "База данных повреждена.\n";
        return EXIT_FAILED;
    }
    Storage& storage = *opened;
    QStringList problems;
    // integrity_check yields a single "ok" row when the database is sound, otherwise a row per
    // problem. intact holds only for exactly that single "ok", and any problems are joined with ";
    // " for the report.
    for (const Row& r : storage.rows(QStringLiteral("PRAGMA integrity_check")))
        problems << r.text(QStringLiteral("integrity_check"));
    const bool intact = problems == QStringList{QStringLiteral("ok")};
    // foreign_key_check returns a row per broken reference. The number of rows is what gets
    // reported.
    const Rows broken_links = storage.rows(QStringLiteral("PRAGMA foreign_key_check"));
    // The restore's own test: what a backup of this database would be judged by.
    const QString refusal = intact ? restore_refusal(db_path) : QString();
    long long missing_files = 0;
    // Each photo record's file is resolved through photo_path and counted when absent. For
    // example, 3 records with 1 file gone gives 1.
    for (const Row& r : storage.rows(QStringLiteral("SELECT file_path FROM photos")))
        if (!QFileInfo::exists(storage.photo_path(r.text(QStringLiteral("file_path")))))
            ++missing_files;
    // If no row comes back, the jobs line prints 0.
    const OptRow jobs = storage.row(QStringLiteral("SELECT COUNT(*) AS n FROM jobs"));
    const long long photo_records = storage.photo_count();

    *in.out << "Целостность: " << (intact ? QStringLiteral("в порядке") : problems.join("; "))
            << '\n';
    if (!refusal.isEmpty())
        *in.out << "Копия этой базы не восстановится: " << refusal << '\n';
    *in.out << "Связи между таблицами: "
            << (broken_links.isEmpty()
                    ? QStringLiteral("в порядке")
                    : QStringLiteral("нарушено записей: %1").arg(broken_links.size()))
            << '\n';
    *in.out << "Клиентов: " << storage.client_count() << '\n'
            << "Работ: " << (jobs ? jobs->value(QStringLiteral("n")).toLongLong() : 0) << '\n'
            << "Фотографий: " << photo_records << '\n'
            << "Нет файлов фотографий: " << missing_files << '\n';
    const bool photo_dir_missing = !QFileInfo(app_paths().PHOTO_DIR).isDir();
    // Missing files are counted whether or not the folder exists. With the folder gone and 5
    // records, the report shows both this line and 5 missing files.
    if (photo_dir_missing && photo_records > 0)
        *in.out << "Папка фотографий не найдена: " << native(app_paths().PHOTO_DIR) << '\n';
    *in.out << newest_copy_line(db_path) << '\n';
    // The full report is printed before the status is chosen. Damage (integrity, broken links or a
    // refusal) is checked first, then missing photo files; each gives 1. Only a sound database
    // with every file present returns 0.
    if (!intact || !broken_links.isEmpty() || !refusal.isEmpty()) {
        *in.err << "База данных повреждена.\n";
        return EXIT_FAILED;
    }
    if (missing_files > 0) {
        *in.err << "Нет файлов фотографий: " << missing_files << ".\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int export_money_command(Invocation& in) {
    // A ".xlsx" name gets the workbook; any other the CSV, its suffix added to a bare name.
    const QString& given = in.args.first();
    // For example, "money" becomes "money.csv" through with_file_suffix, while "money.XLSX" is
    // kept as given. is_csv_name then chooses the writer from the final name.
    const QString path = given.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                             ? given
                             : with_file_suffix(given, QStringLiteral("csv"));
    Storage& storage = in.storage();
    try {
        if (is_csv_name(path))
            export_money_csv(storage, path);
        else
            export_money_xlsx(storage, path);
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Не удалось создать файл: ") + native(path), &e);
    }
    *in.out << "Файл для Excel создан: " << native(path) << '\n';
    return EXIT_OK;
}

namespace {

// Prints the message with a pointer to the export help and returns usage status 2.
int bad_usage(Invocation& in, const QString& message) {
    *in.err << message << "\nСправка: kronlist export --help\n";
    return EXIT_USAGE;
}

// A document by its number in the catalogue (1-10) or its title, letter case aside.
QString document_named(const QString& given) {
    // Any text that parses as an integer is treated only as a number. Out of range, for example 0,
    // it returns empty without being tried as a title.
    bool number = false;
    const int index = given.toInt(&number);
    if (number)
        return index >= 1 && index <= DOCUMENTS.size() ? DOCUMENTS[index - 1].name : QString();
    // The given text has its whitespace collapsed, and both sides are folded with fold_for_search
    // before comparing, so letter case does not matter.
    const QString folded = fold_for_search(given.simplified());
    for (const DocumentKind& kind : DOCUMENTS)
        if (fold_for_search(kind.name) == folded) return kind.name;
    return QString();
}

// A date as the program reads ISO dates everywhere (one-digit months and days too), in the
// stored form; empty when it is not one.
QString iso_date(const QString& text) {
    const std::optional<QDate> day = parse_iso(text);
    return day ? iso_from_qdate(*day) : QString();
}

// Written like a date, yet no such day: the user is told so rather than shown the form again.
bool impossible_date(const QString& text) {
    // The pattern is compiled once. anchoredPattern makes it match the whole text, so anything
    // with extra characters is not a date form and falls to the generic period message.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}")));
    // For example, a month of 13 or February 30 fits the form, but parse_iso rejects it.
    return form.match(text).hasMatch() && !parse_iso(text);
}

enum class Format { Pdf, Csv, Docx, Xlsx };

}  // namespace

int export_document_command(Invocation& in) {
    const QString document = document_named(in.args[0]);
    if (document.isEmpty()) {
        QStringList known;
        for (int i = 0; i < DOCUMENTS.size(); ++i)
            known << QStringLiteral("  %1  %2").arg(i + 1, 2).arg(DOCUMENTS[i].name);
        return bad_usage(in, QStringLiteral("Неизвестный документ: %1. Документы:\n%2")
                                 .arg(in.args[0], known.join(QLatin1Char('\n'))));
    }
    // Impossible dates are checked first so they get their own message. Any other unparseable
    // value, an empty option included, ends in the "specify the period" message.
    for (const QString& given :
         {in.parser->value(QStringLiteral("from")), in.parser->value(QStringLiteral("to"))})
        if (impossible_date(given))
            return bad_usage(in, QStringLiteral("Дата %1 не существует.").arg(given));
    const QString from = iso_date(in.parser->value(QStringLiteral("from")));
    const QString to = iso_date(in.parser->value(QStringLiteral("to")));
    if (from.isEmpty() || to.isEmpty())
        return bad_usage(in, QStringLiteral("Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД."));
    // The two dates are compared as strings in the stored form. Equal bounds make a one-day period
    // and are allowed.
    if (from > to) return bad_usage(in, QStringLiteral("Начало периода позже его конца."));
    QList<Format> formats;
    if (in.is_set(QStringLiteral("pdf"))) formats << Format::Pdf;
    if (in.is_set(QStringLiteral("csv"))) formats << Format::Csv;
    if (in.is_set(QStringLiteral("docx"))) formats << Format::Docx;
    if (in.is_set(QStringLiteral("xlsx"))) formats << Format::Xlsx;
    // Exactly one format flag is required; none or several are both usage errors.
    if (formats.size() != 1)
        return bad_usage(in,
                         QStringLiteral("Укажите один формат: --pdf, --csv, --docx или --xlsx."));

    const Format format = formats.first();
    // Named as the window names them: a bare name gets the format's suffix.
    const QString path =
        with_file_suffix(in.args[1], format == Format::Pdf    ? QStringLiteral("pdf")
                                     : format == Format::Csv  ? QStringLiteral("csv")
                                     : format == Format::Xlsx ? QStringLiteral("xlsx")
                                                              : QStringLiteral("docx"));
    Storage& storage = in.storage();
    try {
        DocumentChoice choice;
        choice.document = document;
        choice.start = from;
        choice.end = to;
        // The columns the builder would show checked, read without storing an order.
        for (const ColumnItem& item : column_items(storage, document))
            if (item.checked) choice.columns << item.title;
        // The document is built once. CSV is written from its document part only, while the other
        // formats take the whole printable.
        const PrintableDocument printable = printable_document(storage, choice);
        switch (format) {
            case Format::Pdf:
                write_document_pdf(printable, path);
                break;
            case Format::Csv:
                write_document_csv(printable.document, path);
                break;
            case Format::Docx:
                write_document_docx(printable, path);
                break;
            case Format::Xlsx:
                write_document_xlsx(printable, path);
                break;
        }
        *in.out << "Документ «" << document << "» создан: " << native(path) << '\n'
                << "Строк: " << printable.document.rows.size() << '\n';
    } catch (const std::exception& e) {
        // Any failure while building columns, rows or the file gives one message naming the target
        // path, with the cause logged.
        return failed(in, QStringLiteral("Не удалось создать документ: ") + native(path), &e);
    }
    return EXIT_OK;
}

}  // namespace cli
