#pragma once
// The phone calendar kept in the automatic copies' folder: when the user switched it on,
// "Кронлист календарь.ics" there is written again after the day's automatic copy and when the
// window closes after a change, so a cloud folder carries it to the phone. Nothing here needs a
// window; write() opens its own connection and may run on any thread.
#include <QDateTime>
#include <QString>

#include "exchange/icalendar.h"

class Storage;

namespace auto_calendar {

// Settings keys: the switch ("1" on, off when missing) and the last attempt's outcome.
inline const QString ENABLED_KEY = QStringLiteral("auto_copies_calendar");
inline const QString LAST_KEY = QStringLiteral("auto_copies_calendar_last");
inline const QString FILE_NAME = QStringLiteral("Кронлист календарь.ics");

bool enabled(const Storage& storage);
// The file in the automatic copies' folder (the chosen one, else the default).
QString path(const Storage& storage);

struct Outcome {
    bool written = false;
    QDateTime at;
    QString path;
    QString error;  // Russian, for the card and the log
    icalendar::Counts counts;
};

// Writes the calendar of the database at db_path (default period around now's day) to path,
// creating its folder. Opens its own read-only connection. Never throws.
Outcome write(const QString& db_path, const QString& path, const QDateTime& now);
// Keeps the outcome in LAST_KEY (a failure keeps the time of the last good file).
void record(Storage& storage, const Outcome& outcome);
// The card's line: "Календарь обновлён: DD.MM.YYYY HH:MM", or why the last attempt failed;
// empty before the first attempt.
QString status_text(const QString& last_value);

}  // namespace auto_calendar
