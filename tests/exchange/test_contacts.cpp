// Clients from a phone's contacts and a spreadsheet, and back to the phone: the readers of each
// form phones and spreadsheets write, the repeat rule, adding in one transaction after a full
// backup, and the vCard written for the phone.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "exchange/contacts_csv.h"
#include "exchange/contacts_export.h"
#include "exchange/contacts_import.h"
#include "exchange/contacts_vcard.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

// Registering the types lets Contact and a vector of them serve as QTest data columns read back
// with QFETCH.
Q_DECLARE_METATYPE(Contact)
Q_DECLARE_METATYPE(std::vector<Contact>)

namespace {

// A fixed instant: the clock is pinned to it in init, and its date is passed to the vCard export,
// so dates written into the card do not depend on the day the test runs.
const QDateTime NOW(QDate(2025, 6, 10), QTime(9, 30));

// Fields go in the order name, phone, phone2, town, address, note, contact details, trees, the
// same order shown prints, and any left out stay empty strings.
Contact contact(const QString& name, const QString& phone, const QString& phone2 = {},
                const QString& town = {}, const QString& address = {}, const QString& note = {},
                const QString& details = {}, const QString& trees = {}) {
    return {name, phone, phone2, town, address, note, details, trees};
}

// Joining all eight fields with " | " turns a contact into one string, so a QCOMPARE failure
// prints which field differs instead of only saying two structs differ.
QString shown(const Contact& c) {
    return QStringList{c.name, c.phone, c.phone2, c.town, c.address, c.note, c.contact_details,
                       c.trees}
        .join(QStringLiteral(" | "));
}

QStringList shown(const std::vector<Contact>& contacts) {
    QStringList out;
    for (const Contact& c : contacts) out << shown(c);
    return out;
}

// Windows-1251 written out by hand (ASCII, А..я, Ё, ё), apart from the program's own table.
QByteArray cp1251(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            out += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            out += char(0xA8);
        else if (u == 0x0451)
            out += char(0xB8);
        else
            qFatal("no Windows-1251 form in the test helper");
    }
    return out;
}

// A base64 photo of about n bytes, folded as a 3.0 writer folds it (lines starting with a
// blank), or as a 2.1 writer (bare lines and a blank line after).
QByteArray photo_block(int n, bool v21) {
    QByteArray data(n, '\0');
    for (int i = 0; i < n; ++i) data[i] = char(i * 37 % 251);
    const QByteArray b64 = data.toBase64();
    QByteArray out = v21 ? "PHOTO;ENCODING=BASE64;JPEG:" : "PHOTO;ENCODING=b;TYPE=JPEG:";
    // The first chunk sits on the header line itself; each later one begins a new line, with a
    // leading space for the 3.0 fold and none for 2.1.
    for (qsizetype i = 0; i < b64.size(); i += 72)
        out += (i == 0 ? QByteArray() : QByteArray(v21 ? "" : " ")) + b64.mid(i, 72) + "\r\n";
    if (v21) out += "\r\n";
    return out;
}

}  // namespace

class TestContacts : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    // The data root, clock and store are rebuilt in init for every test, and cleanup drops them in
    // reverse order, store first.
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<Storage> store;

    // Writes the bytes under the test's data root, truncating any earlier file of that name, and
    // returns the path; a file that cannot be opened ends the run.
    QString write_file(const QByteArray& bytes, const QString& name) {
        const QString path = root->path() + "/" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }
    long long count(const QString& sql) {
        return sql_scalar(store->conn, sql).toLongLong();
    }
    // add_contacts makes a backup, and counting the zip files in the backup folder shows whether
    // one was made.
    QStringList backups() {
        return QDir(app_paths().BACKUP_DIR).entryList({"*.zip"}, QDir::Files);
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        store = std::make_unique<Storage>();  // with the two demo clients
    }
    void cleanup() {
        store.reset();
        clock.reset();
        root.reset();
    }

    // The expected contacts show what a reader keeps. In 2.1, only two of the three numbers
    // survive: the first cell number as phone and the home number as phone2. In 3.0, the cell
    // number is phone though the home one is marked pref. The street goes to address, the locality
    // to town, and the first e-mail to contact details. The tab-led fold is joined into the note.
    // The ORG is ignored while FN is there. In the 4.0 file the tel: prefix is dropped, a card
    // with a name and no phone is kept, and only the e-mail-only card is skipped.
    void reads_vcard_forms_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::vector<Contact>>("expected");
        QTest::addColumn<long long>("skipped");

        // Android's 2.1: quoted-printable UTF-8 whose soft line break falls between the two
        // bytes of "в" (D0 B2), bare types, a multi-line note, a bare base64 photo.
        QTest::newRow("2.1 quoted-printable")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                          "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD=D0="
                          "BE=D0=B2;=D0=9F=D1=91=D1=82=D1=80;;;\r\n"
                          "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=9F=D1=91=D1=82=D1=80 ="
                          "D0=98=D0=B2=D0=B0=D0=BD=D0=BE=D0=\r\n=B2\r\n"
                          "TEL;HOME:8 (812) 555-66-77\r\n"
                          "TEL;CELL:+7 911 000-00-09\r\n"
                          "TEL;CELL;PREF:+7 911 000-00-08\r\n"
                          "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=D0=B1=D0=B5=D1=80=D1=91=\r\n"
                          "=D0=B7=D0=B0=0D=0A=D0=B8 =D0=B4=D1=83=D0=B1\r\n") +
                   photo_block(3000, true) + "END:VCARD\r\n"
            << std::vector<Contact>{contact("Пётр Иванов", "+7 911 000-00-09",
                                            "8 (812) 555-66-77", {}, {}, "берёза\nи дуб")}
            << 0LL;

        // Apple's and Google's 3.0: folded lines (one fold inside the two bytes of "ч"),
        // grouped properties with repeated type parameters, escapes, a big photo.
        QTest::newRow("3.0 folded, grouped, escaped")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\n"
                          "N:Смирнова;Ольга;Петровна;;\r\nFN:Ольга Смирнова\r\n"
                          "ORG:Сад\\, парк;\r\n"
                          "item1.TEL;type=HOME;type=VOICE;type=pref:+7 812 111-11-11\r\n"
                          "item2.TEL;type=CELL;type=VOICE:+7 911 222-22-22\r\n"
                          "item3.ADR;type=HOME;type=pref:;;ул. Садовая\\, 12;Гат\xD1\r\n \x87ина;;188300;"
                          "Россия\r\nitem3.X-ABADR:ru\r\n"
                          "NOTE:Узкий въезд\\nзвонить\r\n\t заранее\\; собака\r\n"
                          "EMAIL;type=INTERNET;type=pref:olga@example.ru\r\n"
                          "EMAIL;type=INTERNET:second@example.ru\r\n") +
                   photo_block(200000, false) + "END:VCARD\r\n"
            << std::vector<Contact>{contact("Ольга Смирнова", "+7 911 222-22-22",
                                            "+7 812 111-11-11", "Гатчина", "ул. Садовая, 12",
                                            "Узкий въезд\nзвонить заранее; собака",
                                            "olga@example.ru")}
            << 0LL;

        // 4.0 with a byte-order mark and bare LF; names from N or ORG when FN is missing; a
        // contact with an e-mail only is skipped and counted.
        QTest::newRow("4.0, fallbacks, skipped")
            << QByteArray("\xEF\xBB\xBF"
                          "BEGIN:VCARD\nVERSION:4.0\nFN:Игорь Соколов\n"
                          "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+7-921-000-00-02\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:Ёлкин;Иван;Иванович;;\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nORG:СНТ Берёзка;Правление\n"
                          "TEL:+7 900 000-00-03\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nEMAIL:nobody@example.ru\nEND:VCARD\n")
            << std::vector<Contact>{contact("Игорь Соколов", "+7-921-000-00-02"),
                                    contact("Ёлкин Иван Иванович", ""),
                                    contact("СНТ Берёзка", "+7 900 000-00-03")}
            << 1LL;
    }
    // Each row is written to contacts.vcf and read as a vCard; besides the contacts, the skipped
    // count must match, so a reader that quietly drops cards fails.
    void reads_vcard_forms() {
        QFETCH(QByteArray, file);
        QFETCH(std::vector<Contact>, expected);
        QFETCH(long long, skipped);
        const ContactsSource source =
            read_contacts_file(write_file(file, "contacts.vcf"), ContactsKind::VCard);
        QCOMPARE(shown(source.read.contacts), shown(expected));
        QCOMPARE(source.read.skipped, skipped);
    }

    // In the Windows-1251 row the Сумма column has no target and its value vanishes, and a row
    // with an address but no name or phone is skipped and counted. The all-empty row ";;;;" is
    // dropped without being counted, since skipped is 1. Ёлкина Анна, with a name and no phone, is
    // kept. In the UTF-8 row the padded "  ФИО " still finds the name column, Тел. gives phone,
    // МОБИЛЬНЫЙ phone2, and Что растёт trees.
    void reads_csv_forms_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::vector<Contact>>("expected");
        QTest::addColumn<long long>("skipped");

        // A Russian Excel's "CSV (разделитель — точка с запятой)": Windows-1251, ";", a quoted
        // field with a line break and doubled quotes, a comma inside quotes.
        QTest::newRow("Windows-1251 with ;")
            << cp1251("Имя;Телефон;Адрес;Примечание;Сумма\r\n"
                      "Петров Пётр;8 911 123-45-67;\"ул. Ленина, 5\";\"первая строка\r\n"
                      "вторая \"\"строка\"\"\";1,5\r\n"
                      ";;Без имени и телефона;;\r\n"
                      ";;;;\r\n"
                      "Ёлкина Анна;;;\"\";\r\n")
            << std::vector<Contact>{contact("Петров Пётр", "8 911 123-45-67", {}, {},
                                            "ул. Ленина, 5", "первая строка\nвторая \"строка\""),
                                    contact("Ёлкина Анна", "")}
            << 1LL;

        // UTF-8 with a byte-order mark, ",": titles in other letter cases, blanks and ё;
        // a second phone column goes to phone2.
        QTest::newRow("UTF-8 with BOM and ,")
            << QByteArray("\xEF\xBB\xBF") +
                   QString("  ФИО ,Тел.,МОБИЛЬНЫЙ,Населённый пункт,Что растёт,Заметки\n"
                           "Анна,+7 900 1,+7 900 2,Гатчина,\"яблони, груши\",калитка\n")
                       .toUtf8()
            << std::vector<Contact>{contact("Анна", "+7 900 1", "+7 900 2", "Гатчина", {},
                                            "калитка", {}, "яблони, груши")}
            << 0LL;

        // The ";" inside the name and the ", " inside the comment stay as text, which holds only
        // if the tab is taken as the delimiter; Клиент, Город and Комментарий give name, town and
        // note.
        QTest::newRow("UTF-8 with tabs")
            << QString("Клиент\tТелефон\tГород\tКомментарий\nИгорь; Соколов\t921\tПавловск\t"
                       "x, y\n")
                   .toUtf8()
            << std::vector<Contact>{contact("Игорь; Соколов", "921", {}, "Павловск", {}, "x, y")}
            << 0LL;
    }
    // The upper-case .CSV extension does not matter here, since the kind is passed in explicitly.
    void reads_csv_forms() {
        QFETCH(QByteArray, file);
        QFETCH(std::vector<Contact>, expected);
        QFETCH(long long, skipped);
        const ContactsSource source =
            read_contacts_file(write_file(file, "clients.CSV"), ContactsKind::Csv);
        QCOMPARE(shown(source.read.contacts), shown(expected));
        QCOMPARE(source.read.skipped, skipped);
    }

    // The preview's choice of column targets: a column the guess left out can be used, and two
    // columns of one field are joined.
    void csv_columns_chosen_by_hand() {
        // Of the four titles only Имя is guessed (as Name), and a choice holding a Name column
        // draws no missing-columns message, while one with only a Town column does.
        const CsvTable table =
            read_csv(QString("Фамилия;Имя;Сотовый;Почта\nИванов;Иван;+7 1;i@x.ru\n").toUtf8());
        const std::vector<ContactField> guessed = guess_targets(table.titles);
        QCOMPARE(guessed, (std::vector<ContactField>{ContactField::None, ContactField::Name,
                                                     ContactField::None, ContactField::None}));
        QVERIFY(missing_columns_message(guessed).isEmpty());
        QVERIFY(!missing_columns_message({ContactField::None, ContactField::Town}).isEmpty());
        // Two columns both chosen as Name are joined in column order with a space, Иванов and Иван
        // giving "Иванов Иван"; Сотовый becomes the phone and Почта the contact details.
        const ContactsRead read = contacts_from_table(
            table, {ContactField::Name, ContactField::Name, ContactField::Phone,
                    ContactField::ContactDetails});
        QCOMPARE(shown(read.contacts), shown(std::vector<Contact>{contact("Иванов Иван", "+7 1", {}, {}, {}, {},
                                                      "i@x.ru")}));
    }

    // Each row gives the bytes, a file name whose extension picks the reader through
    // contacts_kind, and a part of the expected message. The PNG and UTF-16 rows pass an explicit
    // length because their literals hold NUL bytes, where a bare char pointer would stop.
    void refuses_bad_files_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "a.vcf" << "Файл пуст";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "a.csv"
                                << "двоичные данные";
        QTest::newRow("not a vCard") << QByteArray("Имя;Телефон\nА;1\n") << "a.vcf"
                                     << "не файл контактов vCard";
        QTest::newRow("broken quoted-printable")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:=D0=Z8\r\n"
                          "END:VCARD\r\n")
            << "a.vcf" << "quoted-printable (контакт № 1)";
        QTest::newRow("unknown charset")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=KOI8-R:\xF0\xC5\xD4\xD2\r\n"
                          "END:VCARD\r\n")
            << "a.vcf" << "Неизвестная кодировка «KOI8-R»";
        QTest::newRow("vCard not in UTF-8")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xCF\xE5\xF2\xF0\r\nEND:VCARD\r\n")
            << "a.vcf" << "не в кодировке UTF-8";
        QTest::newRow("UTF-16 table") << QByteArray("\xFF\xFEN\0a\0m\0e\0", 10) << "a.csv"
                                      << "UTF-16";
        QTest::newRow("quote left open")
            << QByteArray("Имя;Телефон\n\"Анна;1\nБорис;2\n") << "a.csv"
            << "открытая в строке 2";
    }
    // The kind comes from the file name, so a .csv holding binary or UTF-16 goes to the table
    // reader; any ContactsError passes if its message contains the expected part.
    void refuses_bad_files() {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString path = write_file(file, name);
        try {
            read_contacts_file(path, *contacts_kind(path));
            QFAIL("read without an error");
        } catch (const ContactsError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // A file far beyond any phone's export is refused before it is read.
    void refuses_a_huge_file() {
        // Resizing the empty file to 50 MiB makes it large without writing its contents; the read
        // must refuse it, with "слишком большой" (too big) in the message.
        const QString path = write_file({}, "huge.vcf");
        QFile f(path);
        QVERIFY(f.resize(50LL * 1024 * 1024));
        try {
            read_contacts_file(path, ContactsKind::VCard);
            QFAIL("read without an error");
        } catch (const ContactsError& e) {
            QVERIFY2(e.message().contains("слишком большой"), qPrintable(e.message()));
        }
    }

    // Against the two demo clients and the phoneless Ёлкин Иван added here, the flags follow the
    // inline notes. "ЕЛКИН иван" matches despite case and Е for Ё. "Ещё раз" matches a number
    // given earlier in the same file, though written without +7. So duplicates() counts the 4 true
    // flags, fresh() the other 3, and skipped is carried over from the read unchanged.
    void marks_repeats() {
        store->add_client({{"name", "Ёлкин Иван"}});  // no phone
        ContactsRead read;
        read.skipped = 2;
        read.contacts = {
            contact("Другое имя", "8 (911) 000-00-01"),         // a demo client's phone
            contact("Новый", "", "89210000002"),                // phone2 vs a demo client
            contact("ЕЛКИН иван", ""),                          // a name, neither has a phone
            contact("Ёлкин Иван", "+7 900 555-55-55"),          // has a phone: a new client
            contact("Ольга Смирнова", ""),                      // the client has a phone
            contact("Ещё раз", "900 555-55-55"),                // repeats a contact above
            contact("911 000", "000 01"),                       // too few digits to match
        };
        const ContactsPlan plan = plan_contacts(*store, read);
        QCOMPARE(plan.duplicate, (std::vector<bool>{true, true, true, false, false, true, false}));
        QCOMPARE(plan.duplicates(), 4);
        QCOMPARE(plan.fresh(), 3);
        QCOMPARE(plan.skipped, 2);
    }

    // Both contacts are added and one backup appears. Every field reaches its column,
    // contact_method stays empty, uuid has the 36 characters of a hyphenated UUID, and updated_at
    // is set.
    void adds_after_a_backup() {
        const long long before = store->client_count();
        const long long added = add_contacts(
            *store, {contact("Анна", "+7 1", "+7 2", "Гатчина", "ул. Лесная, 1", "заметка",
                             "a@x.ru", "яблони"),
                     contact("Борис", "+7 3")});
        QCOMPARE(added, 2);
        QCOMPARE(store->client_count(), before + 2);
        QCOMPARE(backups().size(), 1);
        const OptRow anna = store->row("SELECT * FROM clients WHERE name = 'Анна'");
        QVERIFY(anna);
        QCOMPARE(QStringList({anna->text("phone"), anna->text("phone2"), anna->text("town"),
                              anna->text("address"), anna->text("note"),
                              anna->text("contact_details"), anna->text("trees"),
                              anna->text("contact_method")}),
                 QStringList({"+7 1", "+7 2", "Гатчина", "ул. Лесная, 1", "заметка", "a@x.ru",
                              "яблони", ""}));
        QCOMPARE(anna->text("uuid").size(), 36);
        QVERIFY(!anna->text("updated_at").isEmpty());
    }

    // A failure on the third client leaves none of the file in the database and says why.
    void failure_rolls_everything_back() {
        // The trigger aborts only the insert of Сбой, the third of four. The error must say the
        // data was not changed ("данные не изменены") and carry SQLite's own text. The two clients
        // before it must be gone, so all four inserts share one transaction.
        sql_exec_plain(store->conn,
                       "CREATE TRIGGER refuse BEFORE INSERT ON clients WHEN NEW.name = 'Сбой' "
                       "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
        const long long before = store->client_count();
        try {
            add_contacts(*store, {contact("Анна", "1"), contact("Борис", "2"),
                                  contact("Сбой", "3"), contact("Вера", "4")});
            QFAIL("added despite the failure");
        } catch (const StorageError& e) {
            QVERIFY2(e.message().contains("данные не изменены") &&
                         e.message().contains("disk says no"),
                     qPrintable(e.message()));
        }
        QCOMPARE(store->client_count(), before);
        QCOMPARE(count("SELECT COUNT(*) FROM clients WHERE name IN ('Анна', 'Борис')"), 0);
        QCOMPARE(backups().size(), 1);  // the backup was made first and stays
    }

    // The progress callback returns false once 600 are done, which cancels with
    // OperationCancelled, and the count is unchanged, so the first 600 were rolled back too.
    void stopping_rolls_back() {
        const long long before = store->client_count();
        std::vector<Contact> many;
        for (int i = 0; i < 1000; ++i) many.push_back(contact(QString("К %1").arg(i), {}));
        QVERIFY_THROWS_EXCEPTION(
            OperationCancelled,
            add_contacts(*store, many, [](qint64 done, qint64) { return done < 600; }));
        QCOMPARE(store->client_count(), before);
    }

    void writes_vcard_for_the_phone() {
        // The name holds ";", "," and "\" to test escaping. phone2 has the same digits as phone,
        // and the trees text is long enough to need folding. Of the three jobs only the done one
        // of 20 May reaches the note; neither the cancelled job nor the one with no status dated
        // after NOW appears.
        const long long id = store->add_client(
            {{"name", "Мария; Петровна, \\ и сад"},
             {"phone", "+7 900 000-00-11"},
             {"phone2", "8 900 000 00 11"},  // the same number: written once
             {"town", "Сиверский"},
             {"address", "ул. Лесная, 3"},
             {"trees", "Три старые яблони, две груши, ёлка у ворот и туи вдоль всего забора"},
             {"next_contact", "2025-09-01"}});
        store->add_job({{"client_id", id}, {"job_date", "2025-05-20"}, {"status", "Выполнено"},
                        {"work_type", "Санитарная обрезка"}});
        store->add_job({{"client_id", id}, {"job_date", "2025-06-01"}, {"status", "Отменено"},
                        {"work_type", "Кронирование"}});
        store->add_job({{"client_id", id}, {"job_date", "2025-07-01"},
                        {"work_type", "Стрижка туй"}});
        const long long archived = store->add_client({{"name", "Архивный"}, {"phone", "5"}});
        store->archive_client(archived);

        // With false the archived client is left out, giving the two demo clients and Мария; with
        // true, further down, it is counted and the total is 4.
        const ContactsVcard vcard = contacts_vcard(*store, false, NOW.date());
        QCOMPARE(vcard.clients, 3);  // the demo clients and Мария
        const QByteArray& bytes = vcard.bytes;
        QVERIFY(bytes.endsWith("END:VCARD\r\n"));
        // Equal counts of CRLF and LF mean every line ends in CRLF.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        for (const QByteArray& line : bytes.split('\n')) {
            // A fold must never fall inside a multi-byte UTF-8 letter, so each physical line must
            // be valid UTF-8 on its own.
            QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the CR
            QVERIFY2(is_utf8(line), "a letter split by a fold");
        }
        QVERIFY(!bytes.contains("Архивный"));
        // Unfolded, the card reads as written.
        const QString text = QString::fromUtf8(QByteArray(bytes).replace("\r\n ", ""));
        const QString uuid = store->client(id)->text("uuid");
        QVERIFY(text.contains("UID:" + uuid + "\r\n"));
        // In text values ";" becomes "\;", "," becomes "\,", and "\" becomes "\\".
        QVERIFY(text.contains("FN:Мария\\; Петровна\\, \\\\ и сад\r\n"));
        QVERIFY(text.contains("N:Мария\\; Петровна\\, \\\\ и сад;;;;\r\n"));
        QCOMPARE(text.count("TEL;TYPE=CELL:+7 900 000-00-11\r\n"), 1);
        QVERIFY(!text.contains("8 900 000 00 11"));
        // The street is the third ADR component and the town the fourth; the rest stay empty.
        QVERIFY(text.contains("ADR:;;ул. Лесная\\, 3;Сиверский;;;\r\n"));
        QVERIFY(text.contains("NOTE:Кронлист: Три старые яблони\\, две груши\\, ёлка у ворот и туи "
                              "вдоль всего забора\\; последняя работа 20.05.2025 Санитарная "
                              "обрезка\\; следующий звонок 01.09.2025\r\n"));
        QCOMPARE(text.count("CATEGORIES:Кронлист\r\n"), 3);

        QCOMPARE(contacts_vcard(*store, true, NOW.date()).clients, 4);

        // Read back, every client is a repeat: importing the file again adds nothing.
        const ContactsRead read = read_vcard(bytes);
        QCOMPARE(read.contacts.size(), size_t(3));
        const Contact& maria = read.contacts[1];  // by name: Игорь, Мария, Ольга
        QCOMPARE(shown(maria), shown(contact("Мария; Петровна, \\ и сад", "+7 900 000-00-11", {},
                                             "Сиверский", "ул. Лесная, 3",
                                             "Кронлист: Три старые яблони, две груши, ёлка у "
                                             "ворот и туи вдоль всего забора; последняя работа "
                                             "20.05.2025 Санитарная обрезка; следующий звонок "
                                             "01.09.2025")));
        // Every contact read back matches an existing client, so a second import of the file would
        // add none.
        QCOMPARE(plan_contacts(*store, read).fresh(), 0);
    }

    // The written file as a reader nobody here wrote sees it: the same names and phones.
    void vcard_read_by_vobject() {
        // The note column carries "не экспортируется" (not exported) and is not looked for in the
        // card. "дуб " repeated 40 times is 160 characters, enough to force folds the outside
        // reader must join.
        store->add_client({{"name", "Пётр, сын; Иванов"}, {"phone", "+7 (911) 123-45-67"},
                           {"phone2", "+7 812 000-00-00"},
                           {"note", "не экспортируется"},
                           {"trees", QString("дуб ").repeated(40)}});
        const QString path = root->path() + "/phone.vcf";
        QCOMPARE(export_contacts_vcard(*store, path, false), 3);
        // /usr/bin is searched first, then PATH; without python3 the test fails rather than being
        // skipped.
        QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        if (python.isEmpty()) python = QStandardPaths::findExecutable("python3");
        QVERIFY2(!python.isEmpty(), "python3 not found; install scripts/packages.txt");
        QProcess p;
        // The script prints each card's FN, UID, every TEL value and the note, if any, as JSON for
        // the comparison below.
        p.start(python, {"-c",
                         "import json, sys, vobject\n"
                         "out = []\n"
                         "for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8')"
                         ".read()):\n"
                         "    out.append({'name': card.fn.value, 'uid': card.uid.value,\n"
                         "                'tels': [t.value for t in card.contents.get('tel', [])],\n"
                         "                'note': card.note.value if hasattr(card, 'note') else ''})\n"
                         "print(json.dumps(out))\n",
                         path});
        // Waits up to 60 seconds; a non-zero exit shows Python's error output, such as a missing
        // vobject module.
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonArray cards = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QStringList seen;
        for (const QJsonValue& v : cards) {
            const QJsonObject o = v.toObject();
            QStringList tels;
            for (const QJsonValue& t : o["tels"].toArray()) tels << t.toString();
            seen << o["name"].toString() + " = " + tels.join(" / ");
        }
        QStringList expected;
        // The expected lines come from the database in name order, with empty phones dropped by
        // the "." filter, so the cards must be read back in that same order.
        for (const Row& r : store->rows("SELECT name, phone, phone2 FROM clients ORDER BY name"))
            expected << r.text("name") + " = " +
                            QStringList({r.text("phone"), r.text("phone2")})
                                .filter(QRegularExpression(".")).join(" / ");
        QCOMPARE(seen, expected);
        // The third card by name is Пётр, whose note must begin with the trees text after the
        // "Кронлист: " prefix.
        QVERIFY(cards[2].toObject()["note"].toString().startsWith("Кронлист: дуб дуб"));
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "test_contacts.moc"
