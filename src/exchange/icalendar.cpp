/*
 * Builds an iCalendar file in memory and saves it. build writes the calendar header, then reads
 * the jobs and call reminders of the period from storage and writes one all-day VEVENT for each,
 * then closes the calendar. Every property goes through a Writer, which escapes and folds it
 * straight into the shared byte array. An entry whose date does not parse is logged and skipped,
 * and one outside the period is skipped silently, so Counts tallies only the events actually
 * written. write hands the bytes to save_bytes, and escape_text and content_line apply the same
 * text rules to a single value or line.
 */
#include "exchange/icalendar.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include "app/file_system.h"
#include "app/log.h"
#include "app/paths.h"
#include "app/values.h"
#include "exchange/content_lines.h"
#include "storage/calendar_reads.h"
#include "storage/call_message.h"
#include "storage/storage.h"

namespace icalendar {

// Declared ahead of the anonymous namespace so that Writer::raw can call it; the definition comes
// later in this namespace.
void append_line(QByteArray& out, const QString& line);

namespace {

// Name-based UIDs of call reminders live under this namespace, so they never meet a job's.
const QUuid CALL_NAMESPACE(QStringLiteral("{3b0f7a52-8c1e-4d6b-9a47-5e2c91d0f6a3}"));

// The 'T' and 'Z' are quoted so toString writes them literally. The time is converted to UTC
// first, so 10:00:00 at UTC+3 comes out as T070000Z.
QString utc_stamp(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString date_value(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// A stored local time (yyyy-mm-ddThh:mm:ss) in UTC form; empty when it is no time.
QString stored_time_stamp(const QString& stored) {
    // A string with no offset is read as local time, so the result is shifted by the local offset.
    // Text that does not parse gives an invalid time and an empty result, and stamp then leaves
    // the property out.
    const QDateTime at = QDateTime::fromString(stored.trimmed(), Qt::ISODate);
    return at.isValid() ? utc_stamp(at) : QString();
}

// The day of a stored date when it is a real day within the period.
std::optional<QDate> day_in(const QString& stored, const Period& period, const char* what,
                            long long id) {
    // An unparsable date is logged with its id so the missing event can be traced; a date that is
    // merely outside the period is not logged.
    const std::optional<QDate> day = parse_iso(stored);
    if (!day) {
        diagnostic_log(QStringLiteral("Calendar file: %1 left out, no real date: id=%2; date=%3")
                           .arg(QLatin1String(what))
                           .arg(id)
                           .arg(stored));
        return std::nullopt;
    }
    // Both ends are inclusive, matching Period.
    if (*day < period.from || *day > period.to) return std::nullopt;
    return day;
}

// Writes each property into one reused line, escaped and folded straight into the bytes.
class Writer {
public:
    // Holds a reference to out, so the array must outlive the Writer. line_ is one buffer reused
    // for every property.
    explicit Writer(QByteArray& out) : out_(out) {}

    void raw(const QString& line) { append_line(out_, line); }
    // The literal goes in as bytes, with no UTF-8 conversion and no escaping, so it suits only
    // fixed ASCII lines such as BEGIN:VEVENT.
    void raw(const char* line) { content_lines::append_folded(out_, QByteArrayView(line)); }
    // A text property; an empty value writes nothing (phones reject empty properties).
    void text(const char* name, const QString& value) {
        // Only the trimmed value is escaped; a value that is only spaces counts as empty and
        // writes nothing.
        const QStringView trimmed = QStringView(value).trimmed();
        if (trimmed.isEmpty()) return;
        line_ = name;
        line_ += ':';
        content_lines::append_escaped(line_, trimmed, content_lines::Controls::Drop);
        content_lines::append_folded(out_, line_);
    }
    // The value goes through toLatin1 without escaping, so it must already be ASCII, as dates and
    // UTC stamps are. An empty value, for example from an unparsable updated_at, drops the whole
    // property.
    void stamp(const char* name, const QString& value) {
        if (value.isEmpty()) return;
        line_ = name;
        line_ += ':';
        line_ += value.toLatin1();
        content_lines::append_folded(out_, line_);
    }
    // DTEND is exclusive, so a one-day event on day D ends on D+1.
    void all_day(const QDate& day) {
        stamp("DTSTART;VALUE=DATE", date_value(day));
        stamp("DTEND;VALUE=DATE", date_value(day.addDays(1)));
    }

private:
    QByteArray& out_;
    QByteArray line_;
};

// "Label: value" for each value that is not empty, one per line.
QString labelled_lines(std::initializer_list<std::pair<const char*, QString>> parts) {
    // An empty label gives the value alone, as used for the money line. The '\n' joins are later
    // escaped as line breaks by Writer::text.
    QStringList lines;
    for (const auto& [label, value] : parts) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) lines << QString::fromUtf8(label) + trimmed;
    }
    return lines.join(QLatin1Char('\n'));
}

// The UID is the job's uuid plus "@kronlist", or "job-<id>@kronlist" when the job has no uuid. The
// same job therefore keeps the same UID from one export to the next.
void job_event(Writer& w, const CalendarJob& job, const QDate& day, const QString& dtstamp) {
    const QString work = job.work_type.trimmed();
    const QString client = job.client_name.trimmed();
    const QString what = work.isEmpty() ? QStringLiteral("Работа") : work;
    QStringList place;
    for (const QString& part : {job.town.trimmed(), job.address.trimmed()})
        if (!part.isEmpty()) place << part;
    const QString status = job.status.trimmed();
    // The money line is never empty, even at zero kopecks, so every job event gets a DESCRIPTION.
    const QString money = QStringLiteral("Цена: ") + money_kopecks(job.price_kopecks) +
                          QStringLiteral(" · Получено: ") + money_kopecks(job.paid_kopecks);

    w.raw("BEGIN:VEVENT");
    w.text("UID", job.uuid.trimmed().isEmpty() ? QStringLiteral("job-%1@kronlist").arg(job.id)
                                               : job.uuid.trimmed() + QStringLiteral("@kronlist"));
    w.stamp("DTSTAMP", dtstamp);
    w.all_day(day);
    w.text("SUMMARY", client.isEmpty() ? what : what + QStringLiteral(" — ") + client);
    w.text("LOCATION", place.join(QStringLiteral(", ")));
    w.text("DESCRIPTION", labelled_lines({{"Телефон: ", combined_phone(job.phone, job.phone2)},
                                          {"Статус: ", status},
                                          {"", money},
                                          {"Описание: ", job.details},
                                          {"Комментарий: ", job.comment},
                                          {"Деревья: ", job.trees},
                                          {"Подъезд: ", job.site_access}}));
    // Only these two exact statuses, after trimming, give CONFIRMED; any other status, including
    // an empty one, gives TENTATIVE.
    const bool confirmed =
        status == QStringLiteral("Подтверждено") || status == QStringLiteral("Выполнено");
    w.raw(confirmed ? "STATUS:CONFIRMED" : "STATUS:TENTATIVE");
    w.text("CATEGORIES", status);
    w.stamp("LAST-MODIFIED", stored_time_stamp(job.updated_at));
    w.raw("END:VEVENT");
}

// The summary depends on which parts are present. Client "Иванов" with work "Обрезка" gives
// "Позвонить: Иванов (Обрезка)". Work alone gives "Позвонить: (Обрезка)", client alone gives
// "Позвонить: Иванов", and neither gives just "Позвонить".
void call_event(Writer& w, const CallReminder& call, const QDate& day, const QString& dtstamp,
                const QString& phones, const QString& message) {
    const QString client = call.client_name.trimmed();
    const QString work = call.title.trimmed();
    QString summary = QStringLiteral("Позвонить");
    if (!client.isEmpty() || !work.isEmpty()) summary += QStringLiteral(": ") + client;
    if (!work.isEmpty())
        summary += (client.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + work +
                   QLatin1Char(')');
    // One reminder is one job's next-contact date; a new date is a new reminder.
    const QString identity =
        QStringLiteral("call:%1:%2:%3").arg(call.client_id).arg(call.job_id).arg(call.date);

    w.raw("BEGIN:VEVENT");
    // The version-5 UUID is derived from the identity string, so the same client, job and date
    // give the same UID on every export. A changed date gives a new UID and so a new event on the
    // phone.
    w.text("UID", QUuid::createUuidV5(CALL_NAMESPACE, identity).toString(QUuid::WithoutBraces) +
                      QStringLiteral("@kronlist"));
    w.stamp("DTSTAMP", dtstamp);
    w.all_day(day);
    w.text("SUMMARY", summary);
    w.text("DESCRIPTION", labelled_lines({{"Телефон: ", phones}, {"", message}}));
    w.text("CATEGORIES", QStringLiteral("Звонок"));
    w.stamp("LAST-MODIFIED", stored_time_stamp(call.processed_at));
    w.raw("END:VEVENT");
}

}  // namespace

Period default_period(const QDate& today) {
    return {today.addDays(-30), today.addDays(365)};
}

// Uses the same escaping as Writer::text, but without trimming, then turns the UTF-8 bytes back
// into a QString.
QString escape_text(const QString& text) {
    QByteArray out;
    content_lines::append_escaped(out, text, content_lines::Controls::Drop);
    return QString::fromUtf8(out);
}

// Converts to UTF-8 and folds, but does not escape, so the caller's line must already be escaped.
void append_line(QByteArray& out, const QString& line) {
    content_lines::append_folded(out, line.toUtf8());
}

QByteArray content_line(const QString& line) {
    QByteArray out;
    append_line(out, line);
    return out;
}

// The storage queries take the period as ISO strings. day_in still checks each date, and entries
// whose date fails that check are dropped.
Built build(const Storage& storage, const Period& period, const QDateTime& now) {
    const QString from = iso_from_qdate(period.from);
    const QString to = iso_from_qdate(period.to);
    const QString dtstamp = utc_stamp(now);
    Built built;
    QByteArray& out = built.bytes;
    Writer w(out);
    w.raw("BEGIN:VCALENDAR");
    w.raw("VERSION:2.0");
    // PRODID is built at run time, so it goes through raw(QString) and is converted to UTF-8
    // before folding.
    w.raw(QStringLiteral("PRODID:-//") + APP_NAME + QStringLiteral("//") + APP_VERSION +
          QStringLiteral("//RU"));
    w.raw("CALSCALE:GREGORIAN");
    w.raw("METHOD:PUBLISH");
    w.text("X-WR-CALNAME", APP_NAME);

    const std::vector<CalendarJob> jobs = calendar_jobs(storage, from, to);
    const QVector<CallReminder> calls = storage.call_reminders_between(from, to);
    // Room for every event at once: a year of a large business is megabytes.
    out.reserve(qsizetype(jobs.size() + std::size_t(calls.size())) * 700 + 4096);
    for (const CalendarJob& job : jobs) {
        const std::optional<QDate> day = day_in(job.job_date, period, "job", job.id);
        if (!day) continue;
        job_event(w, job, *day, dtstamp);
        ++built.counts.jobs;
    }

    // The reminders of the seasonal call list in the period, with the list's message.
    if (!calls.isEmpty()) {
        // The message template and the phone map are read only when there are calls, so a period
        // without reminders costs no extra reads.
        const QString message_template = call_message_template(storage);
        const QHash<long long, QString> phones = client_phones(storage);
        for (const CallReminder& call : calls) {
            // Logged under the job's id, since that is the id a reminder carries.
            const std::optional<QDate> day = day_in(call.date, period, "call of job", call.job_id);
            if (!day) continue;
            // The client's phones from client_phones are preferred; the reminder's own phone is
            // used when the client is not in that map.
            call_event(w, call, *day, dtstamp, phones.value(call.client_id, call.phone),
                       call_message(message_template, call));
            ++built.counts.calls;
        }
    }
    w.raw("END:VCALENDAR");
    return built;
}

Counts write(const Storage& storage, const QString& path, const Period& period,
             const QDateTime& now) {
    const Built built = build(storage, period, now);
    // save_bytes returns a reason only on failure. An empty result means the file was written.
    if (const std::optional<QString> reason = save_bytes(path, built.bytes)) {
        diagnostic_log(QStringLiteral("Calendar file not written: path=") + path +
                       QStringLiteral("; error=") + *reason);
        // The user's message carries the absolute path with the system's own separators, plus the
        // reason.
        throw CalendarWriteError(QStringLiteral("Не удалось записать файл календаря ") +
                                 QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
                                 QStringLiteral(": ") + *reason);
    }
    diagnostic_log(QStringLiteral("Calendar file written: path=%1; jobs=%2; calls=%3")
                       .arg(path)
                       .arg(built.counts.jobs)
                       .arg(built.counts.calls));
    return built.counts;
}

QString ics_file_name(const QString& chosen) {
    // The check ignores case: "plan" becomes "plan.ics", "plan." becomes "plan.ics", and
    // "plan.ICS" is kept as it is.
    if (chosen.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive)) return chosen;
    return chosen.endsWith(QLatin1Char('.')) ? chosen + QLatin1String("ics")
                                             : chosen + QLatin1String(".ics");
}

QString counts_text(const Counts& counts) {
    return QStringLiteral("Событий: %1 (работ: %2, звонков: %3).")
        .arg(counts.events())
        .arg(counts.jobs)
        .arg(counts.calls);
}

}  // namespace icalendar
