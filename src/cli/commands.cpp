#include "cli/commands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/file_names.h"
#include "app/log.h"
#include "app/paths.h"
#include "app/search_fold.h"
#include "documents/core/catalogue.h"
#include "documents/core/column_order.h"
#include "documents/core/document_outputs.h"
#include "documents/core/document_rows.h"
#include "documents/core/docx_writer.h"
#include "exchange/auto_copies.h"
#include "exchange/backup_kind.h"
#include "exchange/csv_writer.h"
#include "exchange/full_backup.h"
#include "exchange/money_csv.h"
#include "exchange/universal_backup.h"
#include "exchange/web_import.h"
#include "exchange/zip_archive.h"
#include "storage/storage.h"

namespace cli {
namespace {

const QString NOT_OURS = QStringLiteral(
    "Не удалось загрузить резервную копию. Выбранный файл поврежден или не относится к "
    "приложению «Кронлист».");
const QString KEPT_AS_IS =
    QStringLiteral("Не удалось загрузить резервную копию. Текущие данные сохранены без изменений.");

QString native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString error_text(const std::exception& e) {
    if (const auto* u = dynamic_cast<const UniversalBackupError*>(&e)) return u->message();
    if (const auto* c = dynamic_cast<const CsvWriteError*>(&e)) return c->message();
    if (const auto* d = dynamic_cast<const DocumentWriteError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// A failure: the user's message, then the technical reason when it adds something.
int failed(Invocation& in, const QString& message, const std::exception* cause = nullptr) {
    *in.err << message << '\n';
    if (cause) {
        const QString reason = error_text(*cause);
        if (!reason.isEmpty() && !message.contains(reason)) *in.err << reason << '\n';
    }
    return EXIT_FAILED;
}

// createdAt as the user reads it: local time, dd.mm.yyyy hh:mm. Without a zone it is local.
QString local_time_text(const QString& iso) {
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid()) return iso;
    return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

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

int inspect_universal(Invocation& in, const QString& path) {
    std::pair<QVariantMap, QVariantMap> result;
    try {
        result = universal_backup::inspect(path);
    } catch (const UniversalBackupError& e) {
        return failed(in, e.message());
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Не удалось проверить целостность резервной копии."), &e);
    }
    *in.out << "Резервная копия: " << native(path) << '\n';
    print_universal_info(in, result.first);
    *in.out << "Целостность: файл цел, проверено файлов внутри: "
            << result.second.value(QStringLiteral("files")).toLongLong() << '\n';
    return EXIT_OK;
}

// A full backup archive: every entry read through its checksum, the database entry checked as a
// database, the manifest shown. Nothing is written outside a temporary folder.
int inspect_full_archive(Invocation& in, const QString& path) {
    QJsonObject manifest;
    bool has_database = false;
    bool database_ok = false;
    long long files = 0;
    try {
        QTemporaryDir work;
        if (!work.isValid()) throw std::runtime_error("no temporary folder");
        ZipReader reader(path);
        reader.visit([&](const ZipEntryInfo& entry, ZipEntryStream& stream) {
            if (entry.is_dir) return;
            ++files;
            if (entry.name == QLatin1String("database/kronlist.sqlite3")) {
                const QString copy = work.filePath(QStringLiteral("kronlist.sqlite3"));
                stream.extract(copy);
                has_database = true;
                database_ok = validate_database(copy);
            } else if (entry.name == QLatin1String("backup_manifest.json")) {
                manifest = QJsonDocument::fromJson(stream.read(1 << 20)).object();
            } else {
                stream.digest();
            }
        });
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Архив повреждён или не читается: ") + native(path), &e);
    }
    *in.out << "Полная резервная копия: " << native(path) << '\n';
    if (!manifest.isEmpty()) {
        *in.out << "Источник: " << manifest.value(QStringLiteral("app")).toString() << ' '
                << manifest.value(QStringLiteral("version")).toString() << '\n'
                << "Создана: "
                << local_time_text(manifest.value(QStringLiteral("created_at")).toString()) << '\n'
                << "Клиентов: " << manifest.value(QStringLiteral("clients")).toInteger() << '\n'
                << "Фотографий: " << manifest.value(QStringLiteral("photos")).toInteger() << '\n'
                << "Записей о фотографиях: "
                << manifest.value(QStringLiteral("photo_records")).toInteger() << '\n';
    }
    if (!has_database) return failed(in, QStringLiteral("В архиве нет базы данных."));
    if (!database_ok) return failed(in, QStringLiteral("База данных в архиве повреждена."));
    *in.out << "Целостность: архив цел, проверено файлов внутри: " << files << '\n';
    return EXIT_OK;
}

void print_import_result(Invocation& in, const QVariantMap& r) {
    *in.out << "Импорт завершен успешно\n\n"
            << "Добавлено клиентов: " << r.value(QStringLiteral("clients")).toLongLong() << '\n'
            << "Пропущено дубликатов: " << r.value(QStringLiteral("duplicate")).toLongLong() << '\n'
            << "Добавлено работ: " << r.value(QStringLiteral("jobs")).toLongLong() << '\n'
            << "Добавлено видов работ: " << r.value(QStringLiteral("work_types")).toLongLong()
            << '\n'
            << "Пропущено некорректных записей: " << r.value(QStringLiteral("invalid")).toLongLong()
            << '\n';
}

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

bool file_missing(Invocation& in, const QString& path) {
    if (QFileInfo(path).isFile()) return false;
    *in.err << "Файл не найден: " << native(path) << '\n';
    return true;
}

}  // namespace

int backup_command(Invocation& in) {
    const bool full = in.is_set(QStringLiteral("full"));
    if (full && in.is_set(QStringLiteral("no-photos"))) {
        *in.err << "Полный архив всегда содержит фотографии: --full и --no-photos вместе не "
                   "используются.\n";
        return EXIT_USAGE;
    }
    const QString target = full ? with_backup_suffix(in.args.first(), QStringLiteral("zip"))
                                : with_backup_suffix(in.args.first());
    if (QFileInfo(target).isDir())
        return failed(in, QStringLiteral("На месте файла резервной копии находится папка: ") +
                              native(target));
    if (QFileInfo::exists(target) && !in.is_set(QStringLiteral("force")))
        return failed(in, QStringLiteral("Файл с таким именем уже существует: ") + native(target) +
                              QStringLiteral("\nЧтобы заменить его, добавьте --force."));
    Storage& storage = in.storage();
    const QString cannot_save = QStringLiteral("Не удалось сохранить резервную копию.\n\n");
    try {
        if (full) {
            create_full_backup(storage, target);
            *in.out << "Полная резервная копия сохранена: " << native(target) << '\n';
            return EXIT_OK;
        }
        const QVariantMap r =
            create_universal_backup(storage, target, !in.is_set(QStringLiteral("no-photos")));
        *in.out << "Универсальная резервная копия успешно сохранена.\n"
                << "Файл: " << native(target) << '\n'
                << "Клиентов: " << r.value(QStringLiteral("clients")).toLongLong() << '\n'
                << "Работ: " << r.value(QStringLiteral("works")).toLongLong() << '\n'
                << "Фотографий: " << r.value(QStringLiteral("photos")).toLongLong() << '\n';
        return EXIT_OK;
    } catch (const UniversalBackupError& e) {
        return failed(in, cannot_save + e.message());
    } catch (const FileSystemError& e) {
        return failed(in,
                      cannot_save + (e.permission_denied
                                         ? QStringLiteral("Нет доступа к выбранной папке.")
                                         : QStringLiteral("Система не позволила создать файл. "
                                                          "Проверьте свободное место и выберите "
                                                          "другую папку.")),
                      &e);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Command line backup failed: ") +
                       QString::fromUtf8(e.what()));
        return failed(in, QStringLiteral("Не удалось сохранить резервную копию."), &e);
    }
}

int inspect_command(Invocation& in) {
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
    if (!in.is_set(QStringLiteral("yes"))) {
        *in.err << "Восстановление заменит текущие данные и ничего не спрашивает: добавьте "
                   "--yes, чтобы подтвердить.\n";
        return EXIT_USAGE;
    }
    if (file_missing(in, path)) return EXIT_FAILED;
    switch (backup_kind(path)) {
        case BackupKind::Universal: {
            QVariantMap info;
            try {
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
                return failed(in,
                              QStringLiteral("Восстановление не выполнено. Прежняя база "
                                             "сохранена."),
                              &e);
            }
            *in.out << "Перенос базы завершён. Клиентов: "
                    << r.value(QStringLiteral("clients")).toLongLong()
                    << ". Работ: " << r.value(QStringLiteral("works")).toLongLong() << ".\n";
            return EXIT_OK;
        }
        case BackupKind::WebJson:
            return import_web(in, path, true);
        case BackupKind::FullArchive: {
            Storage& storage = in.storage();
            QVariantMap r;
            try {
                r = restore_full_backup(storage, path);
            } catch (const std::exception& e) {
                return failed(in, KEPT_AS_IS, &e);
            }
            *in.out << "Резервная копия восстановлена. Клиентов: "
                    << r.value(QStringLiteral("clients")).toLongLong()
                    << ". Фотографий: " << r.value(QStringLiteral("photos")).toLongLong() << ".\n";
            return EXIT_OK;
        }
        case BackupKind::DatabaseFile: {
            if (!validate_database(path)) return failed(in, NOT_OURS);
            Storage& storage = in.storage();
            try {
                replace_database(storage, path);
            } catch (const std::exception& e) {
                return failed(in, KEPT_AS_IS, &e);
            }
            *in.out << "Данные восстановлены. Эта резервная копия не содержит файлов "
                       "фотографий.\n";
            return EXIT_OK;
        }
    }
    return EXIT_FAILED;
}

int import_web_command(Invocation& in) {
    if (file_missing(in, in.args.first())) return EXIT_FAILED;
    return import_web(in, in.args.first(), !in.is_set(QStringLiteral("all")));
}

int check_command(Invocation& in) {
    Storage& storage = in.storage();
    QStringList problems;
    for (const Row& r : storage.rows(QStringLiteral("PRAGMA integrity_check")))
        problems << r.text(QStringLiteral("integrity_check"));
    const bool intact = problems == QStringList{QStringLiteral("ok")};
    const Rows broken_links = storage.rows(QStringLiteral("PRAGMA foreign_key_check"));
    long long missing_files = 0;
    for (const Row& r : storage.rows(QStringLiteral("SELECT file_path FROM photos")))
        if (!QFileInfo::exists(storage.photo_path(r.text(QStringLiteral("file_path")))))
            ++missing_files;
    const OptRow jobs = storage.row(QStringLiteral("SELECT COUNT(*) AS n FROM jobs"));

    *in.out << "База данных: " << native(storage.db_path) << '\n';
    *in.out << "Целостность: " << (intact ? QStringLiteral("в порядке") : problems.join("; "))
            << '\n';
    *in.out << "Связи между таблицами: "
            << (broken_links.isEmpty()
                    ? QStringLiteral("в порядке")
                    : QStringLiteral("нарушено записей: %1").arg(broken_links.size()))
            << '\n';
    *in.out << "Клиентов: " << storage.client_count() << '\n'
            << "Работ: " << (jobs ? jobs->value(QStringLiteral("n")).toLongLong() : 0) << '\n'
            << "Фотографий: " << storage.photo_count() << '\n'
            << "Нет файлов фотографий: " << missing_files << '\n';
    const std::optional<auto_copies::Found> copy = auto_copies::newest_usable(
        {auto_copies::read_settings(storage).folder, auto_copies::default_folder()});
    *in.out << "Последняя автокопия: "
            << (copy ? copy->day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" (") +
                           native(copy->path) + QLatin1Char(')')
                     : QStringLiteral("нет пригодной"))
            << '\n';
    if (!intact || !broken_links.isEmpty()) {
        *in.err << "База данных повреждена.\n";
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int export_money_command(Invocation& in) {
    const QString path = with_file_suffix(in.args.first(), QStringLiteral("csv"));
    Storage& storage = in.storage();
    try {
        export_money_csv(storage, path);
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Не удалось создать файл: ") + native(path), &e);
    }
    *in.out << "Файл для Excel создан: " << native(path) << '\n';
    return EXIT_OK;
}

namespace {

int bad_usage(Invocation& in, const QString& message) {
    *in.err << message << "\nСправка: kronlist export --help\n";
    return EXIT_USAGE;
}

// A document by its number in the catalogue (1-10) or its title, letter case aside.
QString document_named(const QString& given) {
    bool number = false;
    const int index = given.toInt(&number);
    if (number)
        return index >= 1 && index <= DOCUMENTS.size() ? DOCUMENTS[index - 1].name : QString();
    const QString folded = fold_for_search(given.simplified());
    for (const DocumentKind& kind : DOCUMENTS)
        if (fold_for_search(kind.name) == folded) return kind.name;
    return QString();
}

// YYYY-MM-DD exactly, a real day; empty otherwise.
QString iso_date(const QString& text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() && text.size() == 10 ? day.toString(Qt::ISODate) : QString();
}

enum class Format { Pdf, Csv, Docx };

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
    const QString from = iso_date(in.parser->value(QStringLiteral("from")));
    const QString to = iso_date(in.parser->value(QStringLiteral("to")));
    if (from.isEmpty() || to.isEmpty())
        return bad_usage(in, QStringLiteral("Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД."));
    if (from > to) return bad_usage(in, QStringLiteral("Начало периода позже его конца."));
    QList<Format> formats;
    if (in.is_set(QStringLiteral("pdf"))) formats << Format::Pdf;
    if (in.is_set(QStringLiteral("csv"))) formats << Format::Csv;
    if (in.is_set(QStringLiteral("docx"))) formats << Format::Docx;
    if (formats.size() != 1)
        return bad_usage(in, QStringLiteral("Укажите один формат: --pdf, --csv или --docx."));

    const Format format = formats.first();
    // Named as the window names them: a bare name gets the format's suffix.
    const QString path =
        with_file_suffix(in.args[1], format == Format::Pdf   ? QStringLiteral("pdf")
                                     : format == Format::Csv ? QStringLiteral("csv")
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
        }
        *in.out << "Документ «" << document << "» создан: " << native(path) << '\n'
                << "Строк: " << printable.document.rows.size() << '\n';
    } catch (const std::exception& e) {
        return failed(in, QStringLiteral("Не удалось создать документ: ") + native(path), &e);
    }
    return EXIT_OK;
}

}  // namespace cli
