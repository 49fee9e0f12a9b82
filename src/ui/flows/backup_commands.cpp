/*
 * Carries out the backup commands: creating a universal backup, and restoring from whatever file
 * the user picks. restore_backup chooses the route by file suffix. A .klbackup file goes through
 * examination, confirmation and restore; a .json file goes through the old web import with
 * duplicate handling; a .zip file goes through the full archive restore. Any other suffix is
 * treated as a database file to swap in. Long steps run under a ProgressBox whose report can
 * cancel: OperationCancelled ends the command silently, while other exceptions are logged and
 * shown as a message. Each successful restore or import calls announce_data_replaced before its
 * closing message.
 */
#include "ui/flows/backup_commands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "app/platform.h"
#include "exchange/backup_kind.h"
#include "exchange/full_backup.h"
#include "exchange/restorable.h"
#include "exchange/restore_journal.h"
#include "exchange/universal_backup.h"
#include "exchange/web_import.h"
#include "exchange/zip_archive.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"
#include "ui/context/navigator.h"
#include "ui/kit/error_kind.h"
#include "ui/kit/prompt.h"

namespace {

// This text ends with a blank line so that the specific reason can be appended directly.
const QString SAVE_FAILED = QStringLiteral("Не удалось сохранить резервную копию.\n\n");
const QString NOT_OURS = QStringLiteral(
    "Не удалось загрузить резервную копию. Выбранный файл поврежден или не относится к "
    "приложению «Кронлист».");
// KEPT is shown when an archive restore, a database replacement or a web import fails.
const QString KEPT =
    QStringLiteral("Не удалось загрузить резервную копию. Текущие данные сохранены без изменений.");

QString system_refused() {
#ifdef Q_OS_WIN
    const QString who = QStringLiteral("Windows");
#else
    const QString who = QStringLiteral("Система");
#endif
    // Only the name of the party that refused differs by platform; the rest of the sentence is
    // shared.
    return who + QStringLiteral(
                     " не позволила создать файл. Проверьте свободное место и выберите другую "
                     "папку.");
}

// A restore that failed: kept says the data are as they were. When they are not (the previous
// data could not be put back) only that is said, and the data are left closed until a restart;
// a restore refused over an earlier one's leftovers says why.
void restore_failed(QWidget* parent, const QString& operation, const std::exception& e,
                    const QString& kept) {
    diagnostic_log(operation + QStringLiteral(" failed: ") + error_kind_name(e) +
                   QStringLiteral(": ") + QString::fromStdString(e.what()));
    // The checks run from most to least specific. RollBackFailed replaces the kept text entirely,
    // since the old data were not put back. Blocked appends its reason to the kept text. Any other
    // error shows the kept text alone.
    if (const auto* lost = dynamic_cast<const restore_swap::RollBackFailed*>(&e))
        prompt::critical(parent, lost->message());
    else if (const auto* blocked = dynamic_cast<const restore_swap::Blocked*>(&e))
        prompt::critical(parent, kept + QStringLiteral("\n\n") + blocked->message());
    else
        prompt::critical(parent, kept);
}

// The archive and database restores share their question.
bool confirm_replace(QWidget* parent) {
    // The result is true only when the "Продолжить" text comes back; any other answer, including
    // closing the box, means no.
    return prompt::choose(parent, prompt::Icon::Warning, APP_NAME,
                          QStringLiteral("Загрузка резервной копии заменит текущие данные "
                                         "приложения. Продолжить?"),
                          {{QStringLiteral("Продолжить"), prompt::Role::Accept},
                           {QStringLiteral("Отмена"), prompt::Role::Reject}}) ==
           QStringLiteral("Продолжить");
}

QString count(const QVariantMap& result, const char* key) {
    // A missing key gives an invalid QVariant, which converts to 0, so the count shows "0" instead
    // of failing.
    return QString::number(result.value(QString::fromLatin1(key)).toLongLong());
}

// Shown only when the import had to replace amounts by 0.
QString bad_numbers_line(const QVariantMap& result) {
    const long long n = result.value(QStringLiteral("bad_numbers")).toLongLong();
    // Example: a bad_numbers value of 3 adds the line ending in ": 3". A value of 0, or a missing
    // key, adds an empty string.
    return n > 0 ? QStringLiteral("\nНеверных сумм записано как 0: %1").arg(n) : QString();
}

void restore_universal(QWidget* parent, AppContext& context, const QString& path) {
    // The figures shown come from the copy's own database, checked as the restore will check it;
    // a description that says otherwise is shown as a warning.
    ExaminedBackup examined;
    try {
        // The ProgressBox lives only inside the try block, so it is gone before any message below
        // appears.
        prompt::ProgressBox box(parent, QStringLiteral("Проверка резервной копии…"));
        examined = examine_universal_backup(path, box.report());
    } catch (const OperationCancelled&) {
        return;
    } catch (const UniversalBackupError& e) {
        prompt::critical(parent, e.message());
        return;
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Universal backup check failed: ") + error_kind_name(e) +
                       QStringLiteral(": ") + QString::fromStdString(e.what()));
        prompt::critical(parent,
                         QStringLiteral("Не удалось проверить целостность резервной копии."));
        return;
    }
    const QVariantMap& info = examined.info;
    const QVariantMap counts = info.value(QStringLiteral("counts")).toMap();
    // A createdAt that does not parse gives an invalid QDateTime, which formats as an empty string
    // in the text.
    const QDateTime created =
        QDateTime::fromString(info.value(QStringLiteral("createdAt")).toString(), Qt::ISODate);
    // The examination's warnings, one per line, are inserted before the closing sentence only when
    // there are any.
    const QString text = QStringLiteral("Источник: ") +
                         backup_origin(info.value(QStringLiteral("sourcePlatform")).toString()) +
                         QStringLiteral("\nСоздана: ") +
                         created.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")) +
                         QStringLiteral("\nКлиентов: ") + count(counts, "clients") +
                         QStringLiteral("\nРабот: ") + count(counts, "works") +
                         QStringLiteral("\nФотографий: ") + count(counts, "photos") +
                         (examined.warnings.isEmpty()
                              ? QString()
                              : QStringLiteral("\n\nВнимание: ") +
                                    examined.warnings.join(QStringLiteral("\n"))) +
                         QStringLiteral(
                             "\n\nДанные на этом устройстве будут заменены данными из выбранной "
                             "резервной копии.");
    const QString restore = QStringLiteral("Восстановить");
    if (prompt::choose(
            parent, prompt::Icon::Warning, QStringLiteral("Резервная копия Кронлиста"), text,
            {{restore, prompt::Role::Accept}, {QStringLiteral("Отмена"), prompt::Role::Reject}}) !=
        restore)
        return;
    QVariantMap result;
    try {
        prompt::ProgressBox box(parent, QStringLiteral("Восстановление данных…"));
        // The restore runs only after the user has accepted the figures from the examination; it
        // reports progress in a second box.
        result = restore_universal_backup(context.storage(), path, box.report());
    } catch (const OperationCancelled&) {
        return;
    } catch (const std::exception& e) {
        // The universal restore has its own kept text, which mentions the previous database; the
        // other restores share KEPT.
        restore_failed(parent, QStringLiteral("Universal backup restore"), e,
                       QStringLiteral("Восстановление не выполнено. Прежняя база сохранена."));
        return;
    }
    context.announce_data_replaced();
    prompt::information(parent, QStringLiteral("Перенос базы завершён. Клиентов: ") +
                                    count(result, "clients") + QStringLiteral(". Работ: ") +
                                    count(result, "works") + QStringLiteral("."));
}

void restore_archive(QWidget* parent, AppContext& context, const QString& path) {
    // The archive restore asks only the shared question and has no examination step.
    if (!confirm_replace(parent)) return;
    QVariantMap result;
    try {
        prompt::ProgressBox box(parent, QStringLiteral("Восстановление данных…"));
        result = restore_full_backup(context.storage(), path, box.report());
    } catch (const OperationCancelled&) {
        return;
    } catch (const std::exception& e) {
        restore_failed(parent, QStringLiteral("Full backup restore"), e, KEPT);
        return;
    }
    context.announce_data_replaced();
    prompt::information(parent, QStringLiteral("Резервная копия восстановлена. Клиентов: ") +
                                    count(result, "clients") + QStringLiteral(". Фотографий: ") +
                                    count(result, "photos") + QStringLiteral("."));
}

void replace_with_database(QWidget* parent, AppContext& context, const QString& path) {
    // The file is checked before the question, so an unrelated file gets NOT_OURS without the user
    // being asked to replace anything.
    if (!validate_database(path)) {
        prompt::critical(parent, NOT_OURS);
        return;
    }
    if (!confirm_replace(parent)) return;
    try {
        // No ProgressBox is shown here, so this try block has no OperationCancelled branch.
        replace_database(context.storage(), path);
    } catch (const std::exception& e) {
        restore_failed(parent, QStringLiteral("Database replacement"), e, KEPT);
        return;
    }
    context.announce_data_replaced();
    prompt::information(
        parent,
        QStringLiteral("Данные восстановлены. Эта резервная копия не содержит файлов фотографий."));
}

}  // namespace

void create_backup(QWidget* parent, AppContext& context) {
    const QString with = QStringLiteral("С фотографиями");
    const QString without = QStringLiteral("Без фотографий");
    // Both inclusion choices carry the Accept role, so the answer text alone tells them apart. Any
    // other answer, including Отмена, ends the command.
    const QString answer = prompt::choose(parent, prompt::Icon::None, APP_NAME,
                                          QStringLiteral("Включить фотографии в резервную копию?"),
                                          {{with, prompt::Role::Accept},
                                           {without, prompt::Role::Accept},
                                           {QStringLiteral("Отмена"), prompt::Role::Reject}});
    if (answer != with && answer != without) return;

    const QString documents = platform::documents_dir();
    // The home directory is used when the documents path is not an existing directory.
    const QString folder = QFileInfo(documents).isDir() ? documents : platform::home_dir();
    const QDateTime now = clock_::now();
    // The default name is built from clock_::now at the moment of asking, in the form
    // Kronlist_Backup_<yyyy-MM-dd>_<HHmm>.klbackup.
    const QString name = QStringLiteral("Kronlist_Backup_") +
                         now.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
                         now.toString(QStringLiteral("HHmm")) + QStringLiteral(".klbackup");
    QString path = prompt::save_file(parent, QStringLiteral("Сохранить резервную копию"),
                                     QDir(folder).filePath(name),
                                     QStringLiteral("Резервная копия Кронлист (*.klbackup)"));
    // An empty path ends the command before anything is written.
    if (path.isEmpty()) return;

    // "copy.zip" becomes "copy.klbackup", "Копия 14.12.2026" gets ".klbackup" added.
    path = with_backup_suffix(path);
    // Asked here too because the dialog asked about the name typed, not this one.
    if (QFileInfo::exists(path) &&
        !prompt::question(parent,
                          QStringLiteral("Файл с таким именем уже существует. Заменить его?"),
                          APP_NAME, false))
        return;

    try {
        prompt::ProgressBox box(parent, QStringLiteral("Сохранение резервной копии…"));
        // answer == with decides whether photos are included in the backup.
        create_universal_backup(context.storage(), path, answer == with, box.report());
    } catch (const OperationCancelled&) {
        return;  // the half-written temporary file is already gone
    } catch (const UniversalBackupError& e) {
        prompt::critical(parent, SAVE_FAILED + e.message());
        return;
    } catch (const SourceVanishedError& e) {
        prompt::critical(parent, SAVE_FAILED + QString::fromUtf8(e.what()));
        return;
    } catch (const FileSystemError& e) {
        diagnostic_log(QStringLiteral("Universal backup write failed: ") +
                       QString::fromStdString(e.what()));
        // permission_denied selects the advice about folder access; any other file-system failure
        // gets the free-space hint from system_refused.
        prompt::critical(
            parent,
            SAVE_FAILED + (e.permission_denied ? QStringLiteral("Нет доступа к выбранной папке. "
                                                                "Выберите папку «Документы» или "
                                                                "другую доступную папку.")
                                               : system_refused()));
        return;
    } catch (const std::exception& e) {
        // Only the error kind is logged here, not its what() text.
        diagnostic_log(QStringLiteral("Universal backup creation failed: ") + error_kind_name(e));
        prompt::critical(
            parent,
            QStringLiteral("Не удалось сохранить резервную копию из-за внутренней ошибки."));
        return;
    }
    prompt::information(parent, QStringLiteral("Универсальная резервная копия успешно сохранена."));
}

void restore_backup(QWidget* parent, AppContext& context, Navigator& navigator) {
    const QString path = prompt::open_file(
        parent, QStringLiteral("Загрузить резервную копию"), platform::home_dir(),
        QStringLiteral("Резервная копия Кронлист (*.klbackup);;Старые копии (*.zip *.sqlite3 "
                       "*.sqlite *.db *.json)"));
    if (path.isEmpty()) return;
    // The suffix is compared in lower case, so "KLBACKUP" and "klbackup" take the same route. The
    // .sqlite3, .sqlite and .db suffixes, and any other, fall through to the database replacement.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("klbackup"))
        restore_universal(parent, context, path);
    else if (suffix == QStringLiteral("json"))
        restore_web_json(parent, context, navigator, path);
    else if (suffix == QStringLiteral("zip"))
        restore_archive(parent, context, path);
    else
        replace_with_database(parent, context, path);
}

void restore_web_json(QWidget* parent, AppContext& context, Navigator& navigator,
                      const QString& path) {
    QVariantMap summary;
    try {
        // Reading and summarising both happen before any question. A failure at either step is
        // shown as NOT_OURS.
        summary = web_json_summary(context.storage(), load_web_json_backup(path));
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Web backup read failed: ") + error_kind_name(e) +
                       QStringLiteral(": ") + QString::fromStdString(e.what()));
        prompt::critical(parent, NOT_OURS);
        return;
    }
    const QString import = QStringLiteral("Импортировать");
    if (prompt::choose(parent, prompt::Icon::Question, APP_NAME,
                       QStringLiteral("Выбран файл резервной копии старой версии приложения. "
                                      "Данные будут перенесены в новую базу. Продолжить?"),
                       {{import, prompt::Role::Accept},
                        {QStringLiteral("Отмена"), prompt::Role::Reject}}) != import)
        return;
    // The warning about empty client cards is informational only: it offers no cancel, and the
    // import continues.
    if (summary.value(QStringLiteral("empty_clients")).toLongLong() > 0)
        prompt::warning(parent, QStringLiteral("В резервной копии найдены незаполненные карточки "
                                               "клиентов. Они также будут перенесены."));
    // Duplicates are skipped by default; the question about them is asked only when the summary
    // counted any.
    bool skip_duplicates = true;
    const long long duplicates = summary.value(QStringLiteral("duplicates")).toLongLong();
    if (duplicates > 0) {
        const QString skip = QStringLiteral("Не импортировать дубликаты");
        const QString all = QStringLiteral("Импортировать все");
        const QString answer = prompt::choose(
            parent, prompt::Icon::Warning, APP_NAME,
            QStringLiteral("Найдено похожих записей: %1.\nКак выполнить импорт?").arg(duplicates),
            {{skip, prompt::Role::Accept},
             {all, prompt::Role::Destructive},
             {QStringLiteral("Отмена"), prompt::Role::Reject}},
            skip);
        // "Импортировать все" turns skipping off. Отмена, or closing the box, ends the command
        // before anything is imported.
        if (answer == all)
            skip_duplicates = false;
        else if (answer != skip)
            return;
    }
    QVariantMap result;
    try {
        prompt::ProgressBox box(parent, QStringLiteral("Импорт данных…"));
        // path is loaded again here; the earlier load was used only for the summary.
        result = import_web_json_backup(context.storage(), path, skip_duplicates, box.report());
    } catch (const OperationCancelled&) {
        return;
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Web backup import failed: ") + error_kind_name(e) +
                       QStringLiteral(": ") + QString::fromStdString(e.what()));
        prompt::critical(parent, KEPT);
        return;
    }
    context.announce_data_replaced();
    const QString open = QStringLiteral("Открыть список клиентов");
    // The counts come from the import result, and bad_numbers_line adds its line only when amounts
    // were replaced by 0.
    const QString text =
        QStringLiteral("Импорт завершен успешно\n\nДобавлено клиентов: ") +
        count(result, "clients") + QStringLiteral("\nПропущено дубликатов: ") +
        count(result, "duplicate") + QStringLiteral("\nДобавлено работ: ") + count(result, "jobs") +
        QStringLiteral("\nДобавлено видов работ: ") + count(result, "work_types") +
        QStringLiteral("\nПропущено некорректных записей: ") + count(result, "invalid") +
        bad_numbers_line(result);
    // Accepting opens the clients page; "Закрыть", or closing the box, leaves the current page in
    // place.
    if (prompt::choose(parent, prompt::Icon::Information, APP_NAME, text,
                       {{open, prompt::Role::Accept},
                        {QStringLiteral("Закрыть"), prompt::Role::Reject}}) == open)
        navigator.show_page(Navigator::CLIENTS);
}
