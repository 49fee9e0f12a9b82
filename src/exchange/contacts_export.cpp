/*
 * Writes the clients as a vCard 3.0 file. A first query collects each client's latest job that is
 * not cancelled and is dated up to today; a second walks the clients sorted by name and writes one
 * card per client, with that job, the trees and the next call in its note. Every value is escaped
 * and every whole line folded by content_lines, in that order. export_contacts_vcard saves the
 * bytes and returns how many cards were written.
 */
#include "exchange/contacts_export.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include "app/clock.h"
#include "app/file_system.h"
#include "app/paths.h"
#include "app/values.h"
#include "exchange/contacts.h"
#include "exchange/content_lines.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace {

QString escaped(const QString& text) {
    QByteArray out;
    // The escaped UTF-8 goes back to QString so it can be joined with the property name before the
    // whole line is folded.
    content_lines::append_escaped(out, text, content_lines::Controls::Keep);
    return QString::fromUtf8(out);
}

void append_line(QByteArray& out, const QString& line) {
    // Folding works on the finished line's UTF-8 bytes, once per line.
    content_lines::append_folded(out, line.toUtf8());
}

struct LastJob {
    QString date;
    QString work_type;
};

}  // namespace

ContactsVcard contacts_vcard(const Storage& storage, bool archived, const QDate& today) {
    // The latest job of each client dated today or earlier that was not cancelled; on one date
    // the later entered. SQLite takes the bare columns from the row that gives the MAX.
    QHash<long long, LastJob> last_jobs;
    // The id is zero-padded so that text comparison follows number order: 9 gives "000000000009",
    // below "000000000010", whereas unpadded "9" would beat "10". char(1) sorts below any
    // printable character, so the date decides first. Dates compare as text with today's ISO date;
    // empty dates are left out.
    QSqlQuery jobs = sql_exec(
        storage.conn,
        QStringLiteral("SELECT client_id, job_date, work_type, "
                       "MAX(job_date || char(1) || printf('%012d', id)) FROM jobs "
                       "WHERE job_date <> '' AND job_date <= ? AND status <> 'Отменено' "
                       "GROUP BY client_id"),
        {today.toString(Qt::ISODate)});
    // Only client_id, date and work type are read; the MAX column serves only to pick the row.
    while (jobs.next())
        last_jobs.insert(jobs.value(0).toLongLong(),
                         {jobs.value(1).toString(), jobs.value(2).toString().trimmed()});

    QSqlQuery q = sql_exec(
        storage.conn,
        QStringLiteral("SELECT id, uuid, name, phone, phone2, town, address, trees, next_contact "
                       "FROM clients %1 ORDER BY name, id")
            .arg(archived ? QString()
                          : QStringLiteral("WHERE archived_at IS NULL OR archived_at = ''")));
    ContactsVcard result;
    QByteArray& out = result.bytes;
    while (q.next()) {
        const long long id = q.value(0).toLongLong();
        const QString uuid = q.value(1).toString();
        const QString name = q.value(2).toString().trimmed();
        const QString phone = q.value(3).toString().trimmed();
        const QString phone2 = q.value(4).toString().trimmed();
        const QString town = q.value(5).toString().trimmed();
        const QString address = q.value(6).toString().trimmed();
        const QString trees = q.value(7).toString().trimmed();
        const QString next_contact = display_date(q.value(8).toString());
        // A card needs a formatted name; a client without one shows under the number.
        const QString shown_name = !name.isEmpty()    ? name
                                   : !phone.isEmpty() ? phone
                                   : !phone2.isEmpty() ? phone2
                                                       : QStringLiteral("Без имени");
        append_line(out, QStringLiteral("BEGIN:VCARD"));
        append_line(out, QStringLiteral("VERSION:3.0"));
        // UID is written only when the client has a uuid.
        if (!uuid.isEmpty()) append_line(out, QStringLiteral("UID:") + escaped(uuid));
        append_line(out, QStringLiteral("FN:") + escaped(shown_name));
        // Which word is the family name is not known; the whole name stands there, so a phone
        // that sorts or shows by N shows it as written.
        append_line(out, QStringLiteral("N:") + escaped(shown_name) + QStringLiteral(";;;;"));
        if (!phone.isEmpty()) append_line(out, QStringLiteral("TEL;TYPE=CELL:") + escaped(phone));
        // phone2 is left out when it has the same last ten digits as phone, so "+7 911 …" and "8
        // 911 …" give one TEL line. A phone2 whose key is empty is always written.
        if (!phone2.isEmpty() && (phone_key(phone2).isEmpty() || phone_key(phone2) != phone_key(phone)))
            append_line(out, QStringLiteral("TEL;TYPE=CELL:") + escaped(phone2));
        // ADR's standard fields are PO box, extended address, street, locality, region, postal
        // code and country; the address is the street and the town the locality.
        if (!town.isEmpty() || !address.isEmpty())
            append_line(out, QStringLiteral("ADR:;;") + escaped(address) + QLatin1Char(';') +
                                 escaped(town) + QStringLiteral(";;;"));
        QStringList note;
        if (!trees.isEmpty()) note << trees;
        if (const auto job = last_jobs.constFind(id); job != last_jobs.constEnd()) {
            QString text = QStringLiteral("последняя работа ") + display_date(job->date);
            if (!job->work_type.isEmpty()) text += QLatin1Char(' ') + job->work_type;
            // Trimming removes the trailing blank left when display_date gives empty text and
            // there is no work type.
            note << text.trimmed();
        }
        if (!next_contact.isEmpty()) note << QStringLiteral("следующий звонок ") + next_contact;
        // The parts, in order trees, last job and next call, are joined by "; " after one
        // "Кронлист: " prefix, and NOTE is written only when at least one part exists.
        if (!note.isEmpty())
            append_line(out, QStringLiteral("NOTE:") +
                                 escaped(QStringLiteral("Кронлист: ") +
                                         note.join(QStringLiteral("; "))));
        append_line(out, QStringLiteral("CATEGORIES:") + escaped(APP_NAME));
        append_line(out, QStringLiteral("END:VCARD"));
        // One count per card written, which is the value export_contacts_vcard returns.
        ++result.clients;
    }
    return result;
}

long long export_contacts_vcard(const Storage& storage, const QString& path, bool archived) {
    const ContactsVcard vcard = contacts_vcard(storage, archived, clock_::today());
    // save_bytes gives an error text on failure; the file's absolute native path is put before it,
    // and nothing is counted.
    if (const std::optional<QString> error = save_bytes(path, vcard.bytes))
        throw StorageError(QStringLiteral("Не удалось сохранить файл контактов ") +
                           QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
                           QStringLiteral("\n\n") + *error);
    return vcard.clients;
}
