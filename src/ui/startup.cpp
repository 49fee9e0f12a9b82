/*
 * Opens the main window over the database and, when that fails, runs the recovery dialogue.
 * open_main_window tries once through try_open; on failure it logs the reason, lists the usable
 * automatic copies once and loops on a choice box offering the newest copy, another copy from a
 * list, a backup file, or closing. A restore puts the data in place and goes through reopen_after,
 * which tries the open again and queues the result message for when the window is on screen. A
 * cancelled or refused choice returns to the box; a failed reopen, a failed copy recovery or
 * closing ends the start with nullptr after the failure text is shown.
 */
#include "ui/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <exception>

#include "app/log.h"
#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "exchange/damaged_restore.h"
#include "exchange/restore_journal.h"
#include "exchange/universal_backup.h"
#include "storage/database_damage.h"
#include "ui/flows/auto_copy.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"

namespace {

// Russian and practical: the technical text (SQLite's or Qt's, in English) goes to the details
// and the log, not here.
QString database_failure_text(const AppPaths& paths) {
    // The same text serves the final refusal in open_main_window and every failed reopen; the
    // paths are shown with the platform's native separators.
    return QStringLiteral(
               "Не удалось открыть базу данных Кронлиста: файл данных повреждён или "
               "недоступен.\n\nФайл данных:\n") +
           QDir::toNativeSeparators(paths.DB_PATH) +
           QStringLiteral("\n\nРезервные копии лежат в папке «07 резервные копии»:\n") +
           QDir::toNativeSeparators(paths.BACKUP_DIR) +
           QStringLiteral(
               "\n\nЧто сделать: закройте это окно и перенесите файл данных в другую папку "
               "вместе с файлами -wal и -shm рядом с ним, если они есть (не удаляйте их). При "
               "следующем запуске Кронлист создаст новую базу; затем "
               "загрузите последнюю резервную копию: «Настройки» → «Загрузить копию».");
}

// The window over the database, or the technical reason it could not be opened. Damage that
// SQLite reported while the window was being built counts as a failed open, even when a page
// caught it.
std::unique_ptr<MainWindow> try_open(QString& error) {
    // Cleared before the window is built, so only damage reported during this construction counts;
    // otherwise a flag left by an earlier attempt would make the reopen after a restore fail as
    // well.
    database_damage::reset();
    try {
        auto window = std::make_unique<MainWindow>();
        // A window built without an exception is still discarded when damage was reported, since a
        // page may have caught the SQLite error and carried on.
        if (!database_damage::seen()) return window;
        error = QStringLiteral("database damage reported while opening");
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    return nullptr;
}

}  // namespace

namespace {

// These texts double as the answers: prompt::choose gives back the chosen button's text, and
// open_main_window compares it against these.
const QString OTHER_COPY = QStringLiteral("Другая автокопия…");
const QString CHOOSE_FILE = QStringLiteral("Выбрать файл копии…");
const QString CLOSE = QStringLiteral("Закрыть");

// One copy, for example "05.03.2025 — клиентов: 3, работ: 12"; used both in the offer text and as
// the list items, whose position maps back to the copy.
QString copy_line(const auto_copies::Found& copy) {
    return copy.day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" — клиентов: ") +
           QString::number(copy.clients) + QStringLiteral(", работ: ") +
           QString::number(copy.works);
}

QString offer_text(const AppPaths& paths, const QList<auto_copies::Found>& copies) {
    QString text = QStringLiteral(
                       "Не удалось открыть базу данных Кронлиста: файл данных повреждён или "
                       "недоступен.\n\nФайл данных:\n") +
                   QDir::toNativeSeparators(paths.DB_PATH) + QStringLiteral("\n\n");
    // With no copies the text says so, and the box then offers only a backup file or closing.
    if (copies.isEmpty()) {
        text += QStringLiteral("Автоматических копий не найдено.");
    } else {
        text += QStringLiteral("Найдены автоматические копии (новые сверху):");
        // Listed in the order usable_copies returns them, which open_main_window treats as newest
        // first.
        for (const auto_copies::Found& copy : copies) text += QStringLiteral("\n• ") + copy_line(copy);
    }
    return text + QStringLiteral(
                      "\n\nКронлист может восстановить данные из автокопии или из любой "
                      "резервной копии (.klbackup, .zip, файл базы). Повреждённый файл будет "
                      "сохранён рядом под другим именем, ничего не удаляется. Изменения, "
                      "сделанные после копии, в неё не вошли.");
}

// The window after the data were put in place, with what to tell the user over it; nullptr
// after the failure has been shown.
std::unique_ptr<MainWindow> reopen_after(const AppPaths& paths, const QString& told) {
    QString error;
    // The same open as at start, with the damage flag cleared again, now over the file just put in
    // place.
    auto window = try_open(error);
    if (!window) {
        diagnostic_log(QStringLiteral("Storage start after recovery failed: db=") + paths.DB_PATH +
                       QStringLiteral("; error=") + error);
        // The start ends here: a failure after the data were replaced is not offered for recovery
        // again.
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME, error);
        return nullptr;
    }
    // Said once the window is on screen, over it.
    QTimer::singleShot(0, window.get(),
                       [w = window.get(), told] { prompt::information(w, told); });
    return window;
}

std::unique_ptr<MainWindow> restore_copy(const AppPaths& paths, const auto_copies::Found& copy) {
    QString aside;
    try {
        // Puts the copy in place of the database and returns where the damaged file was set aside;
        // that path goes into the message.
        aside = auto_copies::recover(copy.path, paths.DB_PATH);
    } catch (const std::exception& e) {
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME,
                         QString::fromStdString(e.what()));
        // A failed recovery ends the start rather than returning to the choice.
        return nullptr;
    }
    auto window = reopen_after(paths, recovered_text(copy.day, aside));
    if (!window) return nullptr;
    // Recorded through the new window's storage, so only after a successful reopen; a failure here
    // is only logged and the window is still returned.
    try {
        auto_copies::record_restored(window->storage(), copy.path);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Auto copy restore not recorded: ") +
                       QString::fromUtf8(e.what()));
    }
    return window;
}

// nullopt: the user went back to the choice (cancelled, or the file was refused and said so);
// no window: the failure was shown and the start ends.
std::optional<std::unique_ptr<MainWindow>> restore_file(const AppPaths& paths) {
    const QString path = prompt::open_file(
        nullptr, QStringLiteral("Загрузить резервную копию"), QDir::homePath(),
        QStringLiteral("Резервная копия Кронлист (*.klbackup);;Старые копии (*.zip *.sqlite3 "
                       "*.sqlite *.db)"));
    // An empty path is a cancelled file dialog, which goes back to the choice.
    if (path.isEmpty()) return std::nullopt;
    damaged_restore::Outcome outcome;
    try {
        outcome = damaged_restore::restore(path);
    } catch (const UniversalBackupError& e) {
        prompt::critical(nullptr, e.message());
        return std::nullopt;
    } catch (const restore_swap::RollBackFailed& e) {
        // Neither opened nor offered again: the next start finishes the roll-back first.
        diagnostic_log(QStringLiteral("Restore over a damaged database not rolled back: ") +
                       e.message());
        prompt::critical(nullptr, e.message());
        // An engaged optional holding no window: open_main_window returns it as it is and the
        // start ends.
        return std::unique_ptr<MainWindow>();
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Restore over a damaged database failed: ") +
                       QString::fromUtf8(e.what()));
        prompt::critical(nullptr,
                         QStringLiteral("Не удалось загрузить резервную копию. Выбранный файл "
                                        "поврежден или не относится к приложению «Кронлист». "
                                        "Повреждённая база осталась на месте."),
                         APP_NAME, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    // Missing counts read as 0, since an absent key gives an invalid QVariant.
    const QVariantMap& r = outcome.result;
    const QString told =
        QStringLiteral("Данные восстановлены из копии «") + QFileInfo(path).fileName() +
        QStringLiteral("». Клиентов: ") + QString::number(r.value("clients").toLongLong()) +
        QStringLiteral(". Работ: ") + QString::number(r.value("works").toLongLong()) +
        QStringLiteral(".\n\nПовреждённый файл сохранён:\n") +
        QDir::toNativeSeparators(outcome.aside);
    return reopen_after(paths, told);
}

}  // namespace

std::unique_ptr<MainWindow> open_main_window() {
    const AppPaths& paths = app_paths();
    QString error;
    // The common path: the database opens and nothing below runs.
    if (auto window = try_open(error)) return window;
    diagnostic_log(QStringLiteral("Storage start failed: db=") + paths.DB_PATH +
                   QStringLiteral("; error=") + error);
    // Found once, before the loop, so every return to the choice shows the same copies.
    const QList<auto_copies::Found> copies =
        auto_copies::usable_copies(auto_copies::folders_for_recovery(paths.DB_PATH));
    for (;;) {
        QList<prompt::Button> buttons;
        QString newest;
        // The newest copy gets its own button, labelled with its day.
        if (!copies.isEmpty()) {
            newest = recovery_button_text(copies.first().day);
            buttons << prompt::Button{newest, prompt::Role::Accept};
        }
        // A separate list only pays when there is something beyond the newest to pick from.
        if (copies.size() > 1) buttons << prompt::Button{OTHER_COPY, prompt::Role::Action};
        buttons << prompt::Button{CHOOSE_FILE, prompt::Role::Action}
                << prompt::Button{CLOSE, prompt::Role::Reject};
        const QString answer =
            prompt::choose(nullptr, prompt::Icon::Critical, APP_NAME, offer_text(paths, copies),
                           buttons, newest.isEmpty() ? CHOOSE_FILE : newest);
        // newest is empty when there are no copies; this check keeps that empty text from ever
        // matching the answer.
        if (!newest.isEmpty() && answer == newest) return restore_copy(paths, copies.first());
        if (answer == OTHER_COPY) {
            QStringList items;
            for (const auto_copies::Found& copy : copies) items << copy_line(copy);
            const std::optional<QString> picked = prompt::get_item(
                nullptr, APP_NAME, QStringLiteral("Автокопия (новые сверху):"), items);
            // Cancelling the list returns to the choice box.
            if (!picked) continue;
            // items was built from copies in the same order, so the picked text's position is the
            // copy's index.
            const qsizetype index = items.indexOf(*picked);
            if (index < 0) continue;
            return restore_copy(paths, copies.at(index));
        }
        if (answer == CHOOSE_FILE) {
            // An engaged result ends the loop even when it holds no window; nullopt means
            // cancelled or refused, so the box is shown again.
            if (auto opened = restore_file(paths)) return std::move(*opened);
            continue;
        }
        // Closing leaves everything as it is; the box said where the data and copies are.
        prompt::critical(nullptr, database_failure_text(paths), APP_NAME, error);
        return nullptr;
    }
}
