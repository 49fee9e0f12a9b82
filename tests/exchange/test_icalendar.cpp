// The phone calendar file: the text rules of the format (escaping, folding at 75 octets without
// splitting a letter, CRLF), which jobs and calls become events over a period, stable UIDs, and
// the file as a real reader (Python's icalendar) reads it back.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QtTest>
#include <memory>

#include "app/paths.h"
#include "exchange/icalendar.h"
#include "storage/call_message.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {

// A fixed clock passed to every build. Its UTC form is what DTSTAMP must show, so no result
// depends on the real time.
const QDateTime NOW(QDate(2026, 6, 10), QTime(9, 30, 0));
// June 2026, inclusive at both ends, so jobs dated 2026-05-31 and 2026-07-01 fall just outside it.
const icalendar::Period PERIOD{QDate(2026, 6, 1), QDate(2026, 6, 30)};

using Event = QMap<QString, QString>;  // property name -> value read back (unescaped)

// Reverses the text escaping: a backslash keeps the next character as it is, except n or N, which
// becomes a line break. For example, "Сад\\, дом\\nb" gives "Сад, дом", a newline, then b. A
// backslash at the very end is kept.
QString unescape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar('\n') : next;
    }
    return out;
}

// Reads the file as a phone would, failing on any physical line that breaks the format's rules:
// a line without CRLF, longer than 75 octets, or not whole UTF-8 letters.
QList<Event> read_events(const QByteArray& file, Event* calendar = nullptr) {
    QList<Event> events;
    // QVERIFY returns from the function it sits in, so each check is wrapped in a lambda returning
    // void, and read_events can still return a list.
    [&] { QVERIFY2(file.endsWith("\r\n"), "the file ends with CRLF"); }();
    QByteArray unfolded;
    // The final CRLF is cut before splitting on LF. Every piece but the last must then still end
    // with CR, and the last has none.
    const QList<QByteArray> lines = file.left(file.size() - 2).split('\n');
    for (const QByteArray& raw : lines) {
        [&] {
            // Comparing addresses picks out the last piece, the only one allowed to lack its CR.
            QVERIFY2(raw.endsWith('\r') || &raw == &lines.last(), raw.constData());
            const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
            QVERIFY2(!line.contains('\r'), "a bare CR");
            // The limit is counted in bytes without the CR, before decoding, so each Cyrillic
            // letter counts two.
            QVERIFY2(line.size() <= 75, line.constData());
            // A stateless decoder handles each physical line on its own, so a letter whose bytes
            // straddle two lines shows as an error instead of being joined across calls.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = utf8(line);
            QVERIFY2(!utf8.hasError(), "a letter split between two lines");
            Q_UNUSED(decoded);
            // A leading space marks a continuation: the space is dropped and the rest appended.
            // Any other line starts a new logical line with a newline, so the text begins with an
            // empty line that SkipEmptyParts discards.
            if (line.startsWith(' '))
                unfolded += line.mid(1);
            else
                unfolded += '\n' + line;
        }();
    }
    // Reset to the last event right after each append, since appending may move the stored events.
    Event* current = nullptr;
    for (const QString& line : QString::fromUtf8(unfolded).split('\n', Qt::SkipEmptyParts)) {
        // Splits at the first colon only, so colons inside values stay in the value, while
        // parameters such as VALUE=DATE stay in the head.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString head = line.left(colon);
        const QString name = head.section(QLatin1Char(';'), 0, 0);
        const QString value = unescape(line.mid(colon + 1));
        if (line == QLatin1String("BEGIN:VEVENT")) {
            events.append(Event());
            current = &events.last();
        } else if (line == QLatin1String("END:VEVENT")) {
            current = nullptr;
        } else if (current) {
            current->insert(name, value);
            current->insert(head, value);  // DTSTART;VALUE=DATE as well as DTSTART
        } else if (calendar) {
            // Lines outside any event, such as VERSION and PRODID, go to the optional calendar
            // map.
            calendar->insert(name, value);
        }
    }
    return events;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the CRLF check in
// read_events.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Python's icalendar module, as Debian ships it (not a user's own interpreter).
QString python() {
    // Prefers the absolute path and otherwise leaves the lookup to PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

}  // namespace

// Each test starts from a new data root and storage, with clients and jobs built from fixed
// Cyrillic fields so that whole output texts can be compared.
class TestIcalendar : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;

    // The fixed town, address, trees and access notes fill LOCATION and the description lines
    // checked in a_job_event_and_a_call_event.
    long long client(const QString& name, const QString& phone = "+7 900 000-00-01",
                     const QString& phone2 = "") {
        return store->add_client({{"name", name},
                                  {"phone", phone},
                                  {"phone2", phone2},
                                  {"town", "Истра"},
                                  {"address", "ул. Лесная, 5"},
                                  {"trees", "Две ели"},
                                  {"site_access", "Ворота с торца"}});
    }
    // When next_contact is set, the job also gives a call event on that date.
    long long job(long long client_id, const QString& date, const QString& status = "Запланировано",
                  const QString& next_contact = "") {
        return store->add_job({{"client_id", client_id},
                               {"job_date", date},
                               {"status", status},
                               {"work_type", "Кронирование"},
                               {"details", "Обрезать сухие ветви"},
                               {"price", 1500},
                               {"paid", 500},
                               {"next_contact", next_contact}});
    }
    // Builds the file for the fixed period and clock, and parses it with read_events, so each
    // build also passes the format checks.
    QList<Event> events(Event* calendar = nullptr) {
        return read_events(icalendar::build(*store, PERIOD, NOW).bytes, calendar);
    }
    // A missing property gives an empty string, so the list has one entry per event.
    static QStringList values(const QList<Event>& events, const QString& name) {
        QStringList out;
        for (const Event& e : events) out << e.value(name);
        return out;
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>();
        // The demo clients of a new database are not part of these files.
        for (const Row& c : store->clients()) store->delete_client(c.integer("id"));
    }
    // The storage is released before the data root, the reverse of the order in init.
    void cleanup() {
        store.reset();
        root.reset();
    }

    void escaping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("comma, semicolon, backslash") << "Сад, участок; дом\\2"
                                                     << "Сад\\, участок\\; дом\\\\2";
        // CRLF counts as a single break, so "a\r\nb" gives one \\n, not two.
        QTest::newRow("line breaks of every kind") << "a\r\nb\nc\rd"
                                                   << "a\\nb\\nc\\nd";
        QTest::newRow("a control character dropped, a tab kept") << QString(
                                                                        "a\x01"
                                                                        "b\tc")
                                                                 << "ab\tc";
        QTest::newRow("html and emoji as they are") << "<b>Дуб</b> 🌳"
                                                    << "<b>Дуб</b> 🌳";
    }
    // Also checks the round trip: unescaping the result gives the input with every break turned
    // into LF and the character 1 removed.
    void escaping() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(icalendar::escape_text(text), escaped);
        QCOMPARE(unescape(escaped),
                 QString(text).replace("\r\n", "\n").replace('\r', '\n').remove(QChar(1)));
    }

    // Every start of a long text against the 75-octet boundary: letters of two and four octets
    // are never cut, the pieces rejoin to the same text.
    void folding_keeps_letters_whole() {
        // Mixes two-octet Cyrillic letters, a four-octet emoji and an escaped comma and semicolon,
        // then adds 200 two-octet letters so the line folds several times.
        const QString tail = QStringLiteral("Ёлка, 🌲; сосна ") + QString(200, QChar(u'ж'));
        // "DESCRIPTION:" is 12 bytes, so a padding of 60 to 67 puts the tail at bytes 72 to 79.
        // The 75-octet boundary then lands on each byte position of a multi-byte letter in turn.
        for (int pad = 0; pad < 8; ++pad) {
            const QString line = QStringLiteral("DESCRIPTION:") +
                                 QString(60 + pad, QLatin1Char('a')) + icalendar::escape_text(tail);
            const QByteArray folded = icalendar::content_line(line);
            QByteArray rejoined;
            // chopped(2) drops the final CRLF, so every remaining piece but the last ends with CR.
            for (const QByteArray& piece : folded.chopped(2).split('\n')) {
                const QByteArray body = piece.endsWith('\r') ? piece.chopped(1) : piece;
                QVERIFY(body.size() <= 75);
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = utf8(body);
                QVERIFY(!decoded.isEmpty());
                QVERIFY2(!utf8.hasError(), qPrintable(QString::number(pad)));
                // The first piece is kept whole, and each later piece loses its leading fold
                // space.
                rejoined += rejoined.isEmpty() ? body : body.mid(1);
            }
            QCOMPARE(QString::fromUtf8(rejoined), line);
        }
        // Exactly 75 octets stays on one line. At 76, the last byte moves to a continuation line
        // after a space.
        QCOMPARE(icalendar::content_line(QString(75, 'x')), QString(75, 'x').toUtf8() + "\r\n");
        QCOMPARE(icalendar::content_line(QString(76, 'x')),
                 QString(75, 'x').toUtf8() + "\r\n x\r\n");
    }

    // A client name whose Cyrillic letter sits on octets 75 and 76 of the SUMMARY line, with a
    // comma and a semicolon right after it, reads back unchanged, here and in Python's reader.
    void name_on_the_boundary_reads_back() {
        const QString prefix = QStringLiteral("SUMMARY:Кронирование — ");
        // ASCII padding brings the prefix to 74 octets, so the two-octet Ж takes octets 75 and 76;
        // the index 74 is zero-based.
        const QString name = QString(74 - prefix.toUtf8().size(), QLatin1Char('a')) +
                             QStringLiteral("Ж,;Ёлкин \\ «Сад»");
        QCOMPARE((prefix + name).toUtf8().indexOf("Ж"), 74);
        job(client(name), "2026-06-15");
        const QString path = QDir(root->path()).filePath("phone.ics");
        icalendar::write(*store, path, PERIOD, NOW);
        const QByteArray file = read_file(path);
        const QList<Event> read = read_events(file);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].value("SUMMARY"), QStringLiteral("Кронирование — ") + name);
        // Cut before the letter, the escapes after it on the next line.
        QVERIFY(file.contains((prefix + name.left(name.indexOf(u'Ж'))).toUtf8() + "\r\n Ж\\,\\;"));

        // A second, independent parser: the script prints each VEVENT's SUMMARY as JSON, and the
        // test compares it with the same expected text.
        QProcess py;
        py.start(python(), {"-c",
                            "import sys, json, icalendar\n"
                            "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                            "print(json.dumps([str(e['SUMMARY']) for e in cal.walk('VEVENT')]))",
                            path});
        // With no interpreter the test is skipped. An interpreter without the module exits
        // non-zero and fails at the exit-code check.
        if (!py.waitForStarted()) QSKIP("no Python interpreter");
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonArray summaries = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(summaries[0].toString(), QStringLiteral("Кронирование — ") + name);
    }

    // Jobs within the period (both ends) that are not cancelled; reminders the call list shows
    // within it. Dates that are no real day are left out and logged.
    void what_the_period_holds() {
        // Each job tests one rule: dates just outside the period, both inclusive ends, a cancelled
        // job, a date without zero padding, and two reminders, one hidden and one answered.
        const long long c = client("Ольга Смирнова");
        job(c, "2026-05-31");
        job(c, "2026-06-01", "Подтверждено", "2026-06-20");
        job(c, "2026-06-30", "Выполнено", "2026-07-01");
        job(c, "2026-07-01");
        job(c, "2026-06-10", "Отменено", "2026-06-11");
        // Read as 5 June; it shows up as 20260605 in the result.
        job(c, "2026-6-5");
        const long long hidden = job(c, "2026-01-01", "Запланировано", "2026-06-12");
        const long long called = job(c, "2026-01-02", "Запланировано", "2026-06-13");
        // The hidden reminder stays out of the file. The one that only gets a call status still
        // appears on 13 June.
        for (const CallReminder& r : store->call_reminders()) {
            if (r.job_id == hidden) store->hide_call_reminder(r);
            if (r.job_id == called) store->set_call_status(r, "Клиент отказался");
        }

        const icalendar::Built built = icalendar::build(*store, PERIOD, NOW);
        // Jobs on 1, 5 and 30 June; the cancelled job on the 10th drops out, and so does its
        // reminder on the 11th.
        QCOMPARE(built.counts.jobs, 3);
        // Calls on 13 and 20 June. 11 June belongs to the cancelled job, 12 June is hidden, and 1
        // July is past the period.
        QCOMPARE(built.counts.calls, 2);
        const QList<Event> read = read_events(built.bytes);
        QStringList seen;
        for (const Event& e : read)
            seen << e.value("DTSTART;VALUE=DATE") + ' ' + e.value("DTEND;VALUE=DATE") + ' ' +
                        e.value("STATUS") + ' ' + e.value("SUMMARY").section(':', 0, 0);
        seen.sort();
        QCOMPARE(seen, (QStringList{"20260601 20260602 CONFIRMED Кронирование — Ольга Смирнова",
                                    "20260605 20260606 TENTATIVE Кронирование — Ольга Смирнова",
                                    "20260613 20260614  Позвонить", "20260620 20260621  Позвонить",
                                    "20260630 20260701 CONFIRMED Кронирование — Ольга Смирнова"}));

        // A date with no real day must be skipped when the period covers it, and logged with the
        // job id.
        const long long impossible = job(c, "2026-02-30");
        QCOMPARE(icalendar::build(*store, {QDate(2026, 2, 1), QDate(2026, 3, 31)}, NOW).counts.jobs,
                 0);
        QFile log(app_paths().LOG_PATH);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY(logged.contains(
            QStringLiteral("Calendar file: job left out, no real date: id=%1; date=2026-02-30")
                .arg(impossible)));
    }

    void a_job_event_and_a_call_event() {
        const long long c = client("Игорь Соколов", "+7 921 000-00-02", "8 (999) 111-22-33");
        const long long j = job(c, "2026-06-15", "Подтверждено", "2026-06-20");
        // A direct SQL change sets a comment and a price of 150050 kopecks, which must read back
        // as "1 500,50 ₽" in place of the 1500 given to job().
        sql_exec(store->conn,
                 "UPDATE jobs SET comment = 'Позвонить за час', "
                 "price_kopecks = 150050 WHERE id = ?",
                 {j});
        // An empty client name with no work type and no status, to check the fallback texts.
        const long long bare = store->add_job(
            {{"client_id", store->add_client({{"name", ""}})}, {"job_date", "2026-06-16"}});
        // Set before the build, so the call description uses this template and ends with "Игорь,
        // Кронирование 20.06.2026".
        store->set_setting("call_message_template", "{Имя}, {ВидРаботы} {Дата}");

        Event calendar;
        const QList<Event> read = events(&calendar);
        QCOMPARE(calendar.value("VERSION"), "2.0");
        QCOMPARE(calendar.value("PRODID"), "-//Кронлист//1.0.4//RU");
        QCOMPARE(calendar.value("CALSCALE"), "GREGORIAN");
        QCOMPARE(calendar.value("X-WR-CALNAME"), "Кронлист");
        // Two jobs plus the one reminder: the events on 15 and 16 June, then the call.
        QCOMPARE(read.size(), 3);

        const Event& e = read[0];
        QCOMPARE(e.value("SUMMARY"), "Кронирование — Игорь Соколов");
        QCOMPARE(e.value("LOCATION"), "Истра, ул. Лесная, 5");
        QCOMPARE(e.value("DESCRIPTION"),
                 "Телефон: +7 921 000-00-02 / 8 (999) 111-22-33\nСтатус: Подтверждено\n"
                 "Цена: 1 500,50 ₽ · Получено: 500 ₽\nОписание: Обрезать "
                 "сухие "
                 "ветви\n"
                 "Комментарий: Позвонить за час\nДеревья: Две ели\nПодъезд: Ворота с торца");
        QCOMPARE(e.value("CATEGORIES"), "Подтверждено");
        // The job's stored uuid plus a fixed suffix, so the UID does not change between exports.
        QCOMPARE(e.value("UID"), store->job(j)->text("uuid") + "@kronlist");
        // The build time in UTC with a Z suffix.
        QCOMPARE(e.value("DTSTAMP"), NOW.toUTC().toString("yyyyMMdd'T'HHmmss'Z'"));
        QVERIFY(!e.value("LAST-MODIFIED").isEmpty());

        // A job with no client name, work type or status: no empty property is written.
        const Event& plain = read[1];
        QCOMPARE(plain.value("SUMMARY"), "Работа");
        // A job with no status is written as TENTATIVE.
        QCOMPARE(plain.value("STATUS"), "TENTATIVE");
        for (const char* name : {"LOCATION", "CATEGORIES"}) QVERIFY(!plain.contains(name));
        QCOMPARE(plain.value("UID"), store->job(bare)->text("uuid") + "@kronlist");
        for (const Event& any : read)
            for (auto it = any.begin(); it != any.end(); ++it)
                QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));

        // The call: the call list's own message, and the client's phones.
        const Event& call = read[2];
        QCOMPARE(call.value("SUMMARY"), "Позвонить: Игорь Соколов (Кронирование)");
        QCOMPARE(call.value("DTSTART;VALUE=DATE"), "20260620");
        // Only the first job has a next-contact date, so the first reminder is the one behind this
        // call.
        const CallReminder reminder = store->call_reminders().first();
        QCOMPARE(call.value("DESCRIPTION"),
                 "Телефон: +7 921 000-00-02 / 8 (999) 111-22-33\n" +
                     call_message(call_message_template(*store), reminder));
        QVERIFY(call.value("DESCRIPTION").endsWith("Игорь, Кронирование 20.06.2026"));
    }

    // Exports one after another give every event the same UID, and UIDs never repeat; a new
    // next-contact date is a new reminder with a UID of its own.
    void uids_are_stable() {
        const long long c = client("Ольга Смирнова");
        // Two jobs with next-contact dates give two job events and two call events, so four UIDs
        // in all.
        const long long a = job(c, "2026-06-03", "Запланировано", "2026-06-20");
        job(c, "2026-06-04", "Запланировано", "2026-06-20");
        const QStringList first = values(events(), "UID");
        QCOMPARE(first.size(), 4);
        QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), 4);
        store->update_job(a, {{"client_id", c},
                              {"job_date", "2026-06-05"},
                              {"status", "Запланировано"},
                              {"next_contact", "2026-06-20"}});
        // An hour later and with job a moved to 5 June, the UIDs are the same set: neither the
        // job's UID nor its reminder's follows the job date.
        const QStringList second =
            values(read_events(icalendar::build(*store, PERIOD, NOW.addSecs(3600)).bytes), "UID");
        QCOMPARE(QSet<QString>(second.begin(), second.end()),
                 QSet<QString>(first.begin(), first.end()));
        store->update_job(a, {{"client_id", c},
                              {"job_date", "2026-06-05"},
                              {"status", "Запланировано"},
                              {"next_contact", "2026-06-21"}});
        // Moving the next-contact date to 21 June replaces one call UID, and the other three stay.
        const QStringList moved = values(events(), "UID");
        QCOMPARE(QSet<QString>(moved.begin(), moved.end())
                     .intersect(QSet<QString>(first.begin(), first.end()))
                     .size(),
                 3);
    }

    // A folder that is not there: the write fails with the reason and leaves no file.
    void an_unwritable_target_fails_cleanly() {
        job(client("Ольга"), "2026-06-15");
        const QString path = QDir(root->path()).filePath("missing/phone.ics");
        try {
            icalendar::write(*store, path, PERIOD, NOW);
            QFAIL("no error");
        } catch (const CalendarWriteError& e) {
            QVERIFY(e.message().startsWith("Не удалось записать файл календаря"));
        }
        // The failed write must not create the missing folder either.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    }

    void file_names() {
        // ".ics" is appended unless the name already ends with it in any letter case. The dot in
        // "17.12" is not taken as an extension.
        QCOMPARE(icalendar::ics_file_name("/tmp/план"), "/tmp/план.ics");
        QCOMPARE(icalendar::ics_file_name("/tmp/план.ICS"), "/tmp/план.ICS");
        QCOMPARE(icalendar::ics_file_name("/tmp/план 17.12"), "/tmp/план 17.12.ics");
        // The default period runs from the first of the given month to the same day one year
        // later.
        QCOMPARE(icalendar::default_period(QDate(2026, 3, 31)).from, QDate(2026, 3, 1));
        QCOMPARE(icalendar::default_period(QDate(2026, 3, 31)).to, QDate(2027, 3, 31));
    }
};

QTEST_GUILESS_MAIN(TestIcalendar)
#include "test_icalendar.moc"
