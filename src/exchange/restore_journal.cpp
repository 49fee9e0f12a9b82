#include "exchange/restore_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/file_system.h"
#include "app/log.h"
#include "app/platform.h"

namespace restore_swap {
namespace {

const char* const SUFFIXES[] = {"-wal", "-shm", "-journal"};

std::function<void(int)>& hook() {
    static std::function<void(int)> h;
    return h;
}

void step_done(int step) {
    if (hook()) hook()(step);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString& what, const QString& path) {
    throw StorageError(what + native(path));
}

QJsonObject to_json(const Plan& plan, const QString& phase) {
    return {{QStringLiteral("phase"), phase},
            {QStringLiteral("db"), plan.db},
            {QStringLiteral("db_new"), plan.db_new},
            {QStringLiteral("db_aside"), plan.db_aside},
            {QStringLiteral("keep_db_aside"), plan.keep_db_aside},
            {QStringLiteral("photo_dir"), plan.photo_dir},
            {QStringLiteral("photos_new"), plan.photos_new},
            {QStringLiteral("photos_aside"), plan.photos_aside},
            {QStringLiteral("had_photos"), plan.had_photos},
            {QStringLiteral("thumb_dir"), plan.thumb_dir},
            {QStringLiteral("work"), plan.work},
            {QStringLiteral("source"), plan.source}};
}

Plan from_json(const QJsonObject& o) {
    Plan p;
    p.db = o.value(QStringLiteral("db")).toString();
    p.db_new = o.value(QStringLiteral("db_new")).toString();
    p.db_aside = o.value(QStringLiteral("db_aside")).toString();
    p.keep_db_aside = o.value(QStringLiteral("keep_db_aside")).toBool();
    p.photo_dir = o.value(QStringLiteral("photo_dir")).toString();
    p.photos_new = o.value(QStringLiteral("photos_new")).toString();
    p.photos_aside = o.value(QStringLiteral("photos_aside")).toString();
    p.had_photos = o.value(QStringLiteral("had_photos")).toBool(true);
    p.thumb_dir = o.value(QStringLiteral("thumb_dir")).toString();
    p.work = o.value(QStringLiteral("work")).toString();
    p.source = o.value(QStringLiteral("source")).toString();
    return p;
}

void write_journal(const QString& journal, const QJsonObject& content) {
    if (!file_system().allow(FileSystem::Op::Write, journal) ||
        save_bytes(journal, QJsonDocument(content).toJson()))
        fail(QStringLiteral("Не удалось записать журнал восстановления "), journal);
}

bool exists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The photo folder that came in goes back to the work folder (a rename), or is removed.
bool take_out_new_photos(const Plan& plan) {
    if (!exists(plan.photo_dir)) return true;
    FileSystem& fs = file_system();
    if (!plan.photos_new.isEmpty() && !exists(plan.photos_new) && exists(plan.work) &&
        fs.rename(plan.photo_dir, plan.photos_new))
        return true;
    return fs.remove_tree(plan.photo_dir);
}

// Everything after the point of no return; each step may be repeated.
bool finish(const Plan& plan, const QString& journal) {
    FileSystem& fs = file_system();
    bool ok = true;
    if (!plan.keep_db_aside) {
        ok = fs.remove_database_companions(plan.db_aside) && ok;
        ok = fs.remove_file(plan.db_aside) && ok;
    }
    step_done(9);
    if (!plan.work.isEmpty()) ok = fs.remove_tree(plan.work) && ok;
    step_done(10);
    // The journal goes last: whatever failed above is tried again at the next start.
    if (ok) ok = fs.remove_file(journal);
    step_done(11);
    return ok;
}

Finished settle(const QString& journal);

// An earlier restore's journal is settled before this one is written over it: its roll-back
// would otherwise be lost, and the database it set aside would be taken for this swap's. A
// set-aside database still there after that is not this swap's either and stops it.
void make_way(const Plan& plan, const QString& journal) {
    if (QFileInfo::exists(journal)) {
        const Finished settled = settle(journal);
        if (!settled.ok)
            throw Blocked(settled.message +
                          QStringLiteral(" Новое восстановление не начато: закройте Кронлист и "
                                         "запустите его снова."));
    }
    QStringList left{journal, plan.db_aside};
    for (const char* suffix : SUFFIXES) left << plan.db_aside + QLatin1String(suffix);
    for (const QString& path : left)
        if (exists(path))
            throw Blocked(QStringLiteral("Восстановление не начато, данные не изменены: от "
                                         "прошлого восстановления остался файл ") +
                          native(path) +
                          QStringLiteral(", и убрать его не удалось. Закройте Кронлист и "
                                         "запустите его снова; если файл останется, перенесите "
                                         "его в другую папку и повторите."));
}

}  // namespace

RollBackFailed::RollBackFailed(const QString& copies)
    : StorageError(QStringLiteral("Не удалось вернуть прежние данные.") +
                   (copies.isEmpty() ? QString() : QLatin1Char(' ') + copies) +
                   QStringLiteral(" Закройте Кронлист и запустите его снова: при запуске он "
                                  "вернёт их на место. До этого данные не открыты.")) {}

QString journal_path(const QString& data_dir) {
    return QDir(data_dir).filePath(QStringLiteral("kronlist.restore-journal"));
}

void set_step_hook(std::function<void(int)> h) {
    hook() = std::move(h);
}

Plan swap_in(Plan plan, const QString& journal) {
    FileSystem& fs = file_system();
    make_way(plan, journal);
    // The old database is removed once the swap is done: the new one must be on the disk by
    // then, whatever wrote it (an archive's entry, a copy through SQLite).
    if (!platform::flush_file(plan.db_new))
        fail(QStringLiteral("Не удалось записать на диск новую базу данных "), plan.db_new);
    plan.had_photos = plan.has_photos() && QFileInfo(plan.photo_dir).isDir();
    const bool had_photos = plan.had_photos;
    write_journal(journal, to_json(plan, QStringLiteral("swap")));
    step_done(1);
    try {
        // SQLite's companions first and the database last: once the database has moved, all
        // that lies beside its name belongs to the new one.
        for (const char* suffix : SUFFIXES) {
            const QString from = plan.db + QLatin1String(suffix);
            if (exists(from) && !fs.rename(from, plan.db_aside + QLatin1String(suffix)))
                fail(QStringLiteral("Не удалось переместить "), from);
        }
        step_done(2);
        if (exists(plan.db) && !fs.rename(plan.db, plan.db_aside))
            fail(QStringLiteral("Не удалось переместить базу данных "), plan.db);
        step_done(3);
        if (!fs.rename(plan.db_new, plan.db))
            fail(QStringLiteral("Не удалось заменить базу данных "), plan.db);
        step_done(4);
        if (had_photos && !fs.rename(plan.photo_dir, plan.photos_aside))
            fail(QStringLiteral("Не удалось переместить папку фото "), plan.photo_dir);
        step_done(5);
        if (plan.has_photos()) {
            if (QFileInfo(plan.photos_new).isDir()) {
                if (!fs.rename(plan.photos_new, plan.photo_dir))
                    fail(QStringLiteral("Не удалось перенести фото в "), plan.photo_dir);
            } else if (!fs.make_path(plan.photo_dir)) {
                fail(QStringLiteral("Не удалось создать папку фото "), plan.photo_dir);
            }
        }
        step_done(6);
        // Thumbnails are made again when needed; an old one would show the wrong picture for a
        // restored photo stored under the same name.
        if (!fs.make_path(plan.thumb_dir))
            fail(QStringLiteral("Не удалось создать папку миниатюр "), plan.thumb_dir);
        const QDir thumbs(plan.thumb_dir);
        for (const QString& name : thumbs.entryList({QStringLiteral("*.jpg")}, QDir::Files))
            if (!fs.remove_file(thumbs.filePath(name)))
                fail(QStringLiteral("Не удалось удалить миниатюру "), thumbs.filePath(name));
        step_done(7);
    } catch (const StorageError&) {
        if (!roll_back(plan, journal)) throw RollBackFailed();
        throw;
    }
    return plan;
}

void commit(const Plan& plan, const QString& journal) {
    write_journal(journal, to_json(plan, QStringLiteral("done")));
    // The renames reach the disk before the database they moved aside is removed.
    if (!platform::flush_folder(QFileInfo(plan.db).absolutePath()))
        diagnostic_log(QStringLiteral("Data folder not flushed: ") + plan.db);
    step_done(8);
    if (!finish(plan, journal))
        diagnostic_log(QStringLiteral("Restore clean-up incomplete, left for the next start: ") +
                       journal);
}

bool roll_back(const Plan& plan, const QString& journal) {
    FileSystem& fs = file_system();
    bool ok = true;
    if (plan.has_photos()) {
        if (exists(plan.photos_aside)) {
            ok = take_out_new_photos(plan) && fs.rename(plan.photos_aside, plan.photo_dir) && ok;
        } else if (!plan.had_photos) {
            // Without a photo folder before, one there now came with the restore.
            ok = take_out_new_photos(plan) && ok;
        }
    }
    // Both the database and the new one still in their places: the swap never moved the
    // database, and whatever lies at the set-aside name is not its own.
    const bool moved = exists(plan.db_aside) && !(exists(plan.db) && exists(plan.db_new));
    if (moved) {
        // The database in place (if any) and all beside it are the new one's.
        ok = fs.remove_database_companions(plan.db) && ok;
        if (exists(plan.db)) {
            const bool back = !plan.db_new.isEmpty() && !exists(plan.db_new) &&
                              exists(QFileInfo(plan.db_new).absolutePath()) &&
                              fs.rename(plan.db, plan.db_new);
            ok = (back || fs.remove_file(plan.db)) && ok;
        }
    }
    for (const char* suffix : SUFFIXES) {
        const QString aside = plan.db_aside + QLatin1String(suffix);
        if (exists(aside)) ok = fs.rename(aside, plan.db + QLatin1String(suffix)) && ok;
    }
    if (moved) ok = ok && fs.rename(plan.db_aside, plan.db);
    if (!ok) {
        diagnostic_log(QStringLiteral("Restore roll-back incomplete: journal=") + journal);
        return false;
    }
    if (!plan.work.isEmpty() && !fs.remove_tree(plan.work))
        diagnostic_log(QStringLiteral("Restore work folder not removed: ") + plan.work);
    if (!fs.remove_file(journal)) {
        diagnostic_log(QStringLiteral("Restore journal not removed: ") + journal);
        return false;
    }
    return true;
}

std::optional<Finished> finish_unfinished(const QString& data_dir) {
    const QString journal = journal_path(data_dir);
    if (!QFileInfo::exists(journal)) return std::nullopt;
    return settle(journal);
}

namespace {

Finished settle(const QString& journal) {
    QFile file(journal);
    QJsonObject content;
    if (file.open(QIODevice::ReadOnly)) content = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString phase = content.value(QStringLiteral("phase")).toString();
    const Plan plan = from_json(content);
    const QString name = QFileInfo(plan.source).fileName();
    if (phase == QLatin1String("done")) {
        const bool ok = finish(plan, journal);
        diagnostic_log(QStringLiteral("Unfinished restore completed: source=") + plan.source +
                       QStringLiteral("; clean=") + (ok ? QStringLiteral("1") : QStringLiteral("0")));
        return Finished{true, QStringLiteral("Прошлое восстановление из резервной копии «") + name +
                                  QStringLiteral("» было прервано на последнем шаге. Оно "
                                                 "завершено: открыты данные из этой копии.")};
    }
    if (phase == QLatin1String("swap") && roll_back(plan, journal)) {
        diagnostic_log(QStringLiteral("Unfinished restore rolled back: source=") + plan.source);
        return Finished{true, QStringLiteral("Прошлое восстановление из резервной копии «") + name +
                                  QStringLiteral("» было прервано. Оно отменено: прежние данные "
                                                 "возвращены на место.")};
    }
    diagnostic_log(QStringLiteral("Unfinished restore left as it is: journal=") + journal +
                   QStringLiteral("; phase=") + phase);
    return Finished{false,
                    QStringLiteral("Прошлое восстановление из резервной копии было прервано, и "
                                   "вернуть данные на место не удалось. Ничего не удалено: "
                                   "прежняя база — ") +
                        native(plan.db_aside) +
                        (plan.photos_aside.isEmpty()
                             ? QString()
                             : QStringLiteral(", прежние фото — ") + native(plan.photos_aside)) +
                        QStringLiteral(", журнал — ") + native(journal) + QLatin1Char('.')};
}

}  // namespace

}  // namespace restore_swap
