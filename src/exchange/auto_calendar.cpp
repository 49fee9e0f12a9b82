/*
 * Writes the phone calendar file and keeps the outcome of each attempt in the settings. write()
 * creates the target folder, opens its own read-only Storage on db_path, and turns every caught
 * failure into the Outcome's error text instead of an exception. record() then stores that Outcome
 * under LAST_KEY through the automatic copies' shared attempt record, and status_text() turns the
 * stored value back into the card's lines.
 */
#include "exchange/auto_calendar.h"

#include <QDir>
#include <QFileInfo>

#include "app/file_system.h"
#include "app/log.h"
#include "exchange/auto_copies.h"
#include "storage/storage.h"

namespace auto_calendar {
bool enabled(const Storage& storage) {
    return storage.setting(ENABLED_KEY) == QLatin1String("1");
}

QString path(const Storage& storage) {
    return QDir(auto_copies::read_settings(storage).folder).filePath(FILE_NAME);
}

Outcome write(const QString& db_path, const QString& file, const QDateTime& now) {
    Outcome outcome;
    outcome.at = now;
    outcome.path = file;
    try {
        const QString folder = QFileInfo(file).absolutePath();
        if (!file_system().make_path(folder))
            throw CalendarWriteError(QStringLiteral("не удалось создать папку ") +
                                     QDir::toNativeSeparators(folder));
        const Storage storage(db_path, Storage::StartUp::ReadOnly);
        outcome.counts =
            icalendar::write(storage, file, icalendar::default_period(now.date()), now);
        outcome.written = true;
    } catch (const CalendarWriteError& e) {
        outcome.error = e.message();
    } catch (const StorageError& e) {
        outcome.error = e.message();
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    // Only failures are logged; written is set last, so an exception from icalendar::write leaves
    // it false.
    if (!outcome.written)
        diagnostic_log(QStringLiteral("Calendar file failed: path=") + file +
                       QStringLiteral("; error=") + outcome.error);
    return outcome;
}

void record(Storage& storage, const Outcome& outcome) {
    auto_copies::record_attempt(storage, LAST_KEY, outcome.written, outcome.at, outcome.error);
}

QString status_text(const QString& last_value) {
    return auto_copies::attempt_lines(last_value, QStringLiteral("Календарь не записан "),
                                      QStringLiteral("Календарь обновлён: "))
        .join(QLatin1Char('\n'));
}

}  // namespace auto_calendar
