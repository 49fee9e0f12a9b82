#pragma once
// The schedule for a phone: an iCalendar file (.ics) with one all-day event per job that is not
// cancelled and one per call reminder of the seasonal call list, over a period. Every phone
// calendar reads it; a UID per job and per reminder lets a phone update an event on the next
// import instead of doubling it.
//
//   const icalendar::Counts n = icalendar::write(storage, path, icalendar::default_period(today),
//                                                clock_::now());   // throws CalendarWriteError
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <stdexcept>

class Storage;

class CalendarWriteError : public std::runtime_error {
public:
    explicit CalendarWriteError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

namespace icalendar {

struct Period {
    QDate from, to;  // both included
};
// From 30 days before today to 365 days after it.
Period default_period(const QDate& today);

struct Counts {
    int jobs = 0;
    int calls = 0;
    int events() const { return jobs + calls; }
};

struct Built {
    QByteArray bytes;
    Counts counts;
};

// The text rules of the format: a text value with "\", ";", "," and line breaks escaped (other
// control characters dropped), and one content line folded at 75 octets, never inside a UTF-8
// letter, each piece ended by CRLF.
QString escape_text(const QString& text);
QByteArray content_line(const QString& line);

// The file for the data in storage over period, stamped with now. A job or reminder whose
// date is no real day is left out and logged.
Built build(const Storage& storage, const Period& period, const QDateTime& now);

// Builds the file and writes it to path through a temporary file and a rename, so a reader
// never sees half a file and a failure leaves an earlier file as it was. Throws StorageError
// (reading) or CalendarWriteError (writing, Russian text with the system's reason).
Counts write(const Storage& storage, const QString& path, const Period& period,
             const QDateTime& now);

// The name as saved from the window: a name that does not end in ".ics" gets it.
QString ics_file_name(const QString& chosen);

// "Событий: N (работ: J, звонков: C)."
QString counts_text(const Counts& counts);

}  // namespace icalendar
