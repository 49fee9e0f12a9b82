// The web edition's JSON file: reading rules, cleaning of loose values, the duplicate count and
// the merge (skipping, identifier mapping, complete rows, one transaction).
#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "editors/job_dialog.h"
#include "exchange/backup_fixture.h"
#include "exchange/web_import.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

using nlohmann::json;

namespace {
// Pinned "now" for every test; the expected defaults below come from it, such as the job date
// 2025-06-10 for a null date and updated_at 2025-06-10T09:30:00.
const QDateTime NOW(QDate(2025, 6, 10), QTime(9, 30));

// Every row of every table as text, for "the database is as it was" comparisons.
QStringList snapshot(const Storage& store) {
    // Builds one line per row, prefixed with its table name, so two snapshots compare equal only
    // if every user table holds the same rows in the same rowid order with the same values.
    QStringList out;
    // The catalogue query skips SQLite's internal tables and sorts by name, so the table order is
    // stable between snapshots.
    for (const Row& t : store.rows("SELECT name FROM sqlite_master WHERE type = 'table'"
                                   " AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const QString table = t.text("name");
        // Table names come from the database's own catalogue.
        for (const Row& r :
             store.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table))) {
            QStringList cells;
            // Each cell is written as column=value and the cells are joined with '|', so a changed
            // value, a changed column set or an added row all make the list differ.
            for (const QString& c : r.columns()) cells << c + "=" + r.text(c);
            out << table + ": " + cells.join("|");
        }
    }
    return out;
}

// Lists the plain files in the backup directory, so a test can check whether an import left a new
// backup behind.
QStringList backup_files() {
    return QDir(app_paths().BACKUP_DIR).entryList(QDir::Files);
}
}  // namespace

// Each test slot gets a fresh data root, pinned clock and store from init(), and cleanup() tears
// them down, so no test sees another's rows or backups.
class TestWebImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    // Pins the application clock to NOW while a test runs, which makes imported timestamps and
    // today's-date defaults predictable.
    std::unique_ptr<PinnedClock> clock;
    // Created last in init() and reset first in cleanup(), so it is opened after the data root and
    // clock exist and closed before they go away.
    std::unique_ptr<Storage> store;

    // Writes raw bytes, replacing any earlier file of the same name, under the test's data root
    // and returns the path; a file that cannot be opened stops the whole test run.
    QString write_file(const QByteArray& bytes, const QString& name = "web.json") {
        const QString path = root->path() + "/" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }
    // Serialises the JSON compactly, with no indentation, and writes it through write_file.
    QString write_json(const json& data, const QString& name = "web.json") {
        return write_file(QByteArray::fromStdString(data.dump()), name);
    }
    // Returns the first column of the first result row as an integer; meant for single-value
    // queries such as COUNT(*), SUM or length().
    long long count(const QString& sql, const QVariantList& params = {}) {
        return store->row(sql, params)
            ->value(store->row(sql, params)->columns().first())
            .toLongLong();
    }
    // Looks up a client by exact name and returns an empty optional when there is none, which the
    // tests use to check that a client was or was not created.
    OptRow client_named(const QString& name) {
        return store->row("SELECT * FROM clients WHERE name = ?", {name});
    }

    // A small file in the web edition's shape: camel-case keys, loose values, one client twice.
    static json sample() {
        // The file holds three clients: client 3 is client 1 with other letter case in its name
        // and town. Of the five jobs, clientId 99 names no client and the last job has no client
        // reference at all. Two of the workTypes entries have no usable name.
        return json::parse(R"({
          "version": 3,
          "workTypes": [{"name": "Кронирование"}, "Обрезка сада", {"name": "  "}, {"title": "x"},
                        "кронирование"],
          "clients": [
            {"id": 1, "name": "Анна Петрова", "phone": "+7 900 111-22-33", "town": "Гатчина",
             "contactMethod": "WhatsApp", "contact_method": "Звонок", "treeCount": 3,
             "nextContact": "01.09.2025", "note": null, "siteAccess": "калитка"},
            {"id": "2", "name": " null ", "phone": "", "contact_method": "Telegram"},
            {"id": "3", "name": "АННА ПЕТРОВА", "phone": "+7 900 111-22-33", "town": "гатчина"}
          ],
          "jobs": [
            {"clientId": "1", "date": "2025/05/07", "type": "Удаление дерева",
             "price": "1 234,56", "paid": 1000, "expenses": "300", "nextContact": "2025-10-01",
             "details": "Берёза у дома"},
            {"client_id": 2, "date": null, "job_date": "2024-01-01", "price": -3.9,
             "payment": "Перевод", "status": "Выполнено"},
            {"clientId": 3, "date": "2025-05-08T10:00:00", "paid": "12,9", "comment": "вторая"},
            {"clientId": 99, "date": "2025-05-09"},
            {"date": "2025-05-10"}
          ]
        })");
    }

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so each row starts from an
    // empty data root and the clock already pinned.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        store = std::make_unique<Storage>();
        // Start without the demo clients, so counts are the file's own.
        for (const Row& c : store->clients()) store->delete_client(c.integer("id"));
    }
    // Teardown runs in the reverse order of setup: the store is closed before the clock and data
    // root it was built on are removed.
    void cleanup() {
        store.reset();
        clock.reset();
        root.reset();
    }

    // QtTest runs each *_data function first and then calls the matching test once for every row
    // it adds, with the QFETCH values taken from that row.
    void clean_text_values_data();
    void clean_text_values();
    void clean_int_values_data();
    void clean_int_values();
    void clean_date_values_data();
    void clean_date_values();
    void reading_rules_data();
    void reading_rules();
    void hostile_files_read_or_fail_cleanly();
    void import_merges_a_file();
    void client_references_data();
    void client_references();
    void imported_rows_behave_like_typed_ones();
    void bad_amounts_stored_as_zero_and_counted();
    void importing_twice_data();
    void importing_twice();
    void duplicates_match_letter_case_and_lowest_active_client();
    void job_twice_in_one_file_data();
    void job_twice_in_one_file();
    void summary_counts_blank_cards();
    void plan_writes_nothing_and_is_what_the_import_does();
    void failure_in_the_merge_changes_nothing();
    void failed_backup_or_stop_changes_nothing();
    void file_errors_write_nothing();
};

// Each row's value is JSON text that is parsed before cleaning, so "null" means a JSON null and
// "\"null\"" means the word null.
void TestWebImport::clean_text_values_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing or null") << "null"
                                     << "";
    // The no-break space, em space and newline around the name are all trimmed, not only ASCII
    // spaces.
    QTest::newRow("trimmed, every space") << "\"\\u00a0 Иван\\u2003\\n\""
                                          << "Иван";
    // The words null, none and undefined count as empty in any letter case and after trimming; the
    // "nullish" row shows that only the whole word does.
    QTest::newRow("null word") << "\" Null \""
                               << "";
    QTest::newRow("none word") << "\"NONE\""
                               << "";
    QTest::newRow("undefined word") << "\"undefined\""
                                    << "";
    QTest::newRow("longer word kept") << "\"nullish\""
                                      << "nullish";
    // Numbers, booleans, arrays and objects become text; arrays and objects are dumped compactly,
    // so "[1, \"a\"]" becomes [1,"a"].
    QTest::newRow("whole number") << "89161234567"
                                  << "89161234567";
    QTest::newRow("fraction") << "12.5"
                              << "12.5";
    QTest::newRow("boolean") << "true"
                             << "true";
    QTest::newRow("array compact") << "[1, \"a\"]"
                                   << "[1,\"a\"]";
    QTest::newRow("object compact") << "{\"a\": null}"
                                    << "{\"a\":null}";
    // NUL, ESC, DEL and U+0085 are removed, while tab, CR and LF stay, so the text is rebuilt as
    // "Иван\tП\r\nС".
    QTest::newRow("control characters dropped, tab and line breaks kept")
        << "\"\\u0000Ив\\u0000ан\\u001b\\tП\\r\\nС\\u007f\\u0085\""
        << "Иван\tП\r\nС";
}

// Runs clean_text on the parsed value and compares the result with the expected text.
void TestWebImport::clean_text_values() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString got = clean_text(json::parse(value.toStdString()));
    QCOMPARE(got, expected);
    QVERIFY(!got.isNull());  // bound as text, never as SQL NULL
}

// clean_int turns loose amounts into whole numbers, and every row it cannot read comes out as 0.
void TestWebImport::clean_int_values_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qlonglong>("expected");
    QTest::newRow("null") << "null" << 0LL;
    QTest::newRow("empty") << "\"\"" << 0LL;
    QTest::newRow("null word") << "\"null\"" << 0LL;
    // Spaces group the digits and a comma is the decimal separator; the fraction is dropped, so "1
    // 234,56" gives 1234.
    QTest::newRow("groups and comma") << "\"1 234,56\"" << 1234LL;
    QTest::newRow("no-break spaces") << "\"1\\u00a0234\\u202f567\"" << 1234567LL;
    QTest::newRow("comma fraction") << "\"12,9\"" << 12LL;
    // Fractions are cut toward zero, not rounded, so -3.9 gives -3 whether it comes as a number or
    // as text.
    QTest::newRow("negative toward zero") << "-3.9" << -3LL;
    QTest::newRow("negative text") << "\"-3,9\"" << -3LL;
    QTest::newRow("plus sign") << "\"+7\"" << 7LL;
    // A comma fraction may take an exponent: "1,5e2" is 1.5 × 100 = 150, while "1e-5" truncates to
    // 0.
    QTest::newRow("exponent") << "\"1,5e2\"" << 150LL;
    QTest::newRow("small exponent") << "\"1e-5\"" << 0LL;
    QTest::newRow("leading zeros") << "\"00012\"" << 12LL;
    QTest::newRow("point only") << "\".\"" << 0LL;
    // Text with two commas, a lone point, an exponent with no digits, trailing letters, hex, inf
    // or NaN does not parse and becomes 0.
    QTest::newRow("two points") << "\"1,234,56\"" << 0LL;
    QTest::newRow("exponent without digits") << "\"1e\"" << 0LL;
    QTest::newRow("trailing letters") << "\"12abc\"" << 0LL;
    QTest::newRow("hex") << "\"0x1A\"" << 0LL;
    QTest::newRow("inf") << "\"inf\"" << 0LL;
    QTest::newRow("nan") << "\"NaN\"" << 0LL;
    QTest::newRow("boolean") << "true" << 0LL;
    // The accepted range ends at ±999999999; the row with a fraction shows that the truncated
    // value is checked against it, so -999 999 999,99 gives -999999999.
    QTest::newRow("largest amount") << "999999999" << 999999999LL;
    QTest::newRow("largest as text with fraction")
        << "\"-999 999 999,99\"" << -999999999LL;
    // Anything past the limit, whether given as a number, as spaced text, as an unsigned 64-bit
    // maximum, as 1e300, as a huge exponent or as a 30-digit integer, becomes 0 and not a clamped
    // value.
    QTest::newRow("beyond the largest amount") << "1000000000" << 0LL;
    QTest::newRow("beyond it as text") << "\"1 000 000 000\"" << 0LL;
    QTest::newRow("kopecks overflow") << "92233720368547758" << 0LL;
    QTest::newRow("kopecks overflow unsigned") << "18446744073709551615" << 0LL;
    QTest::newRow("huge exponent") << "\"1e999999999999999999\"" << 0LL;
    QTest::newRow("huge float") << "1e300" << 0LL;
    QTest::newRow("enormous integer") << "123456789012345678901234567890" << 0LL;
    // Zero with a huge exponent is still 0.
    QTest::newRow("zero with huge exponent") << "\"0e99999\"" << 0LL;
}

// Parses the row's JSON text and compares clean_int's result with the expected integer.
void TestWebImport::clean_int_values() {
    QFETCH(QString, value);
    QFETCH(qlonglong, expected);
    QCOMPARE(clean_int(json::parse(value.toStdString())), expected);
}

// clean_date returns a date as yyyy-MM-dd when it can read one, and otherwise passes through text
// of ten characters or more cut to its first ten, or returns empty.
void TestWebImport::clean_date_values_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("null word") << "\" null \""
                               << "";
    QTest::newRow("iso") << "\"2024-05-07\""
                         << "2024-05-07";
    // Month and day of one digit are padded, so 2024-5-7 gives 2024-05-07.
    QTest::newRow("iso short parts") << "\"2024-5-7\""
                                     << "2024-05-07";
    // Dotted dates and slashed dates with the year last are read as day first: 1/2/2024 is 1
    // February.
    QTest::newRow("dotted") << "\"7.5.2024\""
                            << "2024-05-07";
    QTest::newRow("slashes year first") << "\"2024/05/07\""
                                        << "2024-05-07";
    QTest::newRow("slashes day first") << "\"1/2/2024\""
                                       << "2024-02-01";
    // A time after the date is dropped, whether after a T in ISO form or after a space in dotted
    // form with leading spaces.
    QTest::newRow("with a time") << "\"2024-05-07T10:00:00Z\""
                                 << "2024-05-07";
    QTest::newRow("dotted with a time") << "\" 07.05.2024 10:00\""
                                        << "2024-05-07";
    // The parts are reordered without checking that the day exists, so 30 February comes out as it
    // went in.
    QTest::newRow("no such day passes through") << "\"2024-02-30\""
                                                << "2024-02-30";
    // Unreadable text of ten characters or more keeps its first ten: "когда-нибудь" is twelve
    // letters long and becomes "когда-нибу".
    QTest::newRow("ten characters, no date") << "\"когда-нибудь\""
                                             << "когда-нибу";
    QTest::newRow("short, no date") << "\"завтра\""
                                    << "";
    // Text shorter than ten characters that is no date, such as a two-digit year or "завтра",
    // gives empty, and so does a JSON number.
    QTest::newRow("two-digit year") << "\"07.05.24\""
                                    << "";
    QTest::newRow("number") << "20240507"
                            << "";
    // Arabic-Indic digits do not count as digits, but the string is exactly ten characters long,
    // so it passes through unchanged.
    QTest::newRow("non-ascii digits pass through") << "\"٢٠٢٤-05-07\""
                                                   << "٢٠٢٤-05-07";
    // Eleven tree emoji become ten: the cut counts whole characters, not UTF-16 units, so no
    // surrogate pair is split.
    QTest::newRow("surrogate pairs not cut") << "\"🌳🌳🌳🌳🌳🌳🌳🌳🌳🌳🌳\""
                                             << "🌳🌳🌳🌳🌳🌳🌳🌳🌳🌳";
}

void TestWebImport::clean_date_values() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(clean_date(json::parse(value.toStdString())), expected);
}

// The code column names the WebJsonError code the reader should throw; an empty code means the
// file must load.
void TestWebImport::reading_rules_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");
    const QByteArray ok = R"({"clients": [], "jobs": [], "workTypes": []})";
    QTest::newRow("valid") << ok << "";
    // A UTF-8 byte-order mark before the JSON is accepted.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + ok << "";
    QTest::newRow("extra keys ignored")
        << QByteArray(R"({"clients": [], "jobs": [], "workTypes": [], "x": 1})") << "";
    // A zero-byte file reports the code "empty", not "bad_json"; the test also uses this row to
    // check a file that does not exist.
    QTest::newRow("zero bytes") << QByteArray() << "empty";
    QTest::newRow("not json") << QByteArray("clients, jobs") << "bad_json";
    QTest::newRow("truncated") << ok.left(ok.size() - 1) << "bad_json";
    // Invalid UTF-8 inside a string, including Latin-1 bytes such as é written as a single byte,
    // rejects the whole file.
    QTest::newRow("invalid utf-8 in a string")
        << QByteArray("{\"clients\": [{\"name\": \"\xC3\x28\"}], \"jobs\": [], \"workTypes\": []}")
        << "bad_json";
    QTest::newRow("latin-1 text")
        << QByteArray("{\"clients\": [{\"name\": \"Jos\xE9\"}], \"jobs\": [], \"workTypes\": []}")
        << "bad_json";
    QTest::newRow("top level array") << QByteArray("[]") << "bad_json";
    // workTypes, clients and jobs must all be present, and each must be an array: a missing key,
    // an object or null is bad_json.
    QTest::newRow("workTypes missing")
        << QByteArray(R"({"clients": [], "jobs": []})") << "bad_json";
    QTest::newRow("workTypes object")
        << QByteArray(R"({"clients": [], "jobs": [], "workTypes": {"a": "b"}})") << "bad_json";
    QTest::newRow("jobs null") << QByteArray(R"({"clients": [], "jobs": null, "workTypes": []})")
                               << "bad_json";
    // Both the clients and the jobs are bad here, yet bad_clients is expected, so the clients are
    // checked before the jobs.
    QTest::newRow("client not an object")
        << QByteArray(R"({"clients": [{}, "Анна"], "jobs": [5], "workTypes": []})")
        << "bad_clients";
    QTest::newRow("job not an object")
        << QByteArray(R"({"clients": [{}], "jobs": [{}, [1]], "workTypes": []})") << "bad_jobs";
    // Ten thousand nested brackets in an ignored key must be refused as bad_json rather than read,
    // even though the three required arrays are well formed.
    QTest::newRow("nested 10000 levels")
        << QByteArray(R"({"clients": [], "jobs": [], "workTypes": [], "x": )") +
               QByteArray(10000, '[') + QByteArray(10000, ']') + "}"
        << "bad_json";
}

// A successful load is allowed only when the row expects no code; a failure must have the expected
// code and the shared user message.
void TestWebImport::reading_rules() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    const QString path = write_file(bytes);
    try {
        const json data = load_web_json_backup(path);
        QVERIFY2(code.isEmpty(), "read although it breaks a rule");
        QVERIFY(data["clients"].is_array());
    } catch (const WebJsonError& e) {
        QCOMPARE(e.code(), code);
        // Every code carries this same message, so the user sees one text whatever rule the file
        // broke.
        QCOMPARE(e.message(), QString("Не удалось загрузить резервную копию. Выбранный файл "
                                      "поврежден или не относится к приложению «Кронлист»."));
    }
    // Only for the "empty" row: a path that was never written must give the same "empty" code as a
    // zero-byte file.
    if (code == "empty") {
        try {
            load_web_json_backup(root->path() + "/missing.json");
            QFAIL("a missing file was read");
        } catch (const WebJsonError& e) {
            QCOMPARE(e.code(), QString("empty"));
        }
    }
}

// A 100 MB note and a price of 1 followed by 400 zeros must import without failing: the client and
// the job come in, and the price is cleaned to 0.
void TestWebImport::hostile_files_read_or_fail_cleanly() {
    // A 100 MB note and an integer too large for any type: read, imported, the number cleaned to 0.
    const std::string note(100 * 1024 * 1024, 'a');
    json data = {{"workTypes", json::array()},
                 {"clients", {{{"id", 1}, {"name", "Большой"}, {"note", note}}}},
                 {"jobs", json::array()}};
    QByteArray bytes = QByteArray::fromStdString(data.dump());
    // The JSON tree and later the byte copy are cleared once written, so the 100 MB text is not
    // held several times over during the import.
    data.clear();
    // dump() writes no spaces, so the literal "jobs":[] is found, and the job goes in as raw text
    // because its price cannot be held as a JSON number.
    bytes.replace("\"jobs\":[]",
                  "\"jobs\":[{\"clientId\":1,\"price\":1" + QByteArray(400, '0') + "}]");
    const QString path = write_file(bytes);
    bytes.clear();
    const QVariantMap result = import_web_json_backup(*store, path);
    QCOMPARE(result.value("clients").toLongLong(), 1LL);
    QCOMPARE(result.value("jobs").toLongLong(), 1LL);
    // The whole note is stored, with its length 100 × 1024 × 1024 = 104857600 characters.
    QCOMPARE(count("SELECT length(note) FROM clients WHERE name = 'Большой'"), 100LL * 1024 * 1024);
    QCOMPARE(count("SELECT price FROM jobs"), 0LL);
}

// One client added beforehand must survive the merge untouched, and the progress callback records
// every step it is given.
void TestWebImport::import_merges_a_file() {
    store->add_client({{"name", "Давний клиент"}});
    QVector<std::pair<qint64, qint64>> progress;
    const QVariantMap result =
        import_web_json_backup(*store, write_json(sample()), true, [&](qint64 done, qint64 total) {
            progress.append({done, total});
            return true;
        });

    // From the sample: 2 clients added, 1 duplicate (the upper-case Анна), 3 jobs, 2 new work
    // types, and 4 invalid records: two nameless work types and two jobs with no matching client.
    QCOMPARE(result, (QVariantMap{{"clients", 2LL},
                                  {"duplicate", 1LL},
                                  {"jobs", 3LL},
                                  {"work_types", 2LL},
                                  {"invalid", 4LL},
                                  {"bad_numbers", 0LL}}));
    QVERIFY(!progress.isEmpty());
    // Progress is reported on a scale of 1000, ends at 1000 of 1000 and never goes backwards.
    QCOMPARE(progress.last(), std::make_pair(qint64(1000), qint64(1000)));
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i].first >= progress[i - 1].first);

    // Work types: exact names, so a lower-case twin of an existing one is new.
    const QStringList types = store->work_types();
    // Work-type names match exactly: "кронирование" is added beside the stored "Кронирование",
    // which stays single.
    for (const QString t : {"Обрезка сада", "кронирование", "Удаление дерева"})
        QVERIFY2(types.contains(t), qPrintable(t));
    QCOMPARE(types.count("Кронирование"), 1);

    const OptRow anna = client_named("Анна Петрова");
    QVERIFY(anna);
    QCOMPARE(anna->text("contact_method"), QString("WhatsApp"));  // the camel-case key wins
    QCOMPARE(anna->text("tree_count"), QString("3"));
    QCOMPARE(anna->text("site_access"), QString("калитка"));
    QCOMPARE(anna->text("note"), QString(""));
    // The client's next contact comes from its job's nextContact, not from the client's own
    // "01.09.2025".
    QCOMPARE(anna->text("next_contact"), QString("2025-10-01"));  // taken from its imported job
    QVERIFY(!client_named("АННА ПЕТРОВА"));                       // the file's own duplicate
    // A name that cleans to empty, here the word " null ", is stored as "Без имени"; its contact
    // method comes from the snake-case key because no camel-case one is given.
    const OptRow nameless = client_named("Без имени");
    QVERIFY(nameless);
    QCOMPARE(nameless->text("contact_method"), QString("Telegram"));
    QCOMPARE(nameless->text("phone"), QString(""));
    QVERIFY(!nameless->is_null("phone"));
    QVERIFY(client_named("Давний клиент"));
    QCOMPARE(count("SELECT COUNT(*) FROM clients"), 3LL);

    const Rows anna_jobs = store->jobs(anna->integer("id"));
    // Client 3 of the file is Анна's twin, so its job is attached to the stored Анна instead of a
    // new client.
    QCOMPARE(anna_jobs.size(), 2);  // its own and the one of its duplicate
    // store->jobs lists the later date first here, so index 1 is the 2025-05-07 job.
    const Row& felled = anna_jobs[1];
    QCOMPARE(felled.text("job_date"), QString("2025-05-07"));
    QCOMPARE(felled.integer("price"), 1234LL);
    QCOMPARE(felled.integer("paid"), 1000LL);
    // Fields the file leaves out get defaults: status planned, a season from the May date, a
    // one-off repeat rule and cash payment.
    QCOMPARE(felled.text("status"), QString("Запланировано"));
    QCOMPARE(felled.text("season"), QString("Лето"));
    QCOMPARE(felled.text("repeat_rule"), QString("Однократно"));
    QCOMPARE(felled.text("payment_method"), QString("Наличные"));
    QCOMPARE(anna_jobs[0].text("job_date"), QString("2025-05-08"));
    QCOMPARE(anna_jobs[0].integer("paid"), 12LL);

    const Rows nameless_jobs = store->jobs(nameless->integer("id"));
    QCOMPARE(nameless_jobs.size(), 1);
    // A null date is today's even beside job_date: the first key is present.
    QCOMPARE(nameless_jobs[0].text("job_date"), QString("2025-06-10"));
    // -3.9 is cut toward zero to -3, as clean_int does.
    QCOMPARE(nameless_jobs[0].integer("price"), -3LL);
    QCOMPARE(nameless_jobs[0].text("payment_method"), QString("Перевод"));
    QCOMPARE(nameless_jobs[0].text("status"), QString("Выполнено"));
    QCOMPARE(count("SELECT COUNT(*) FROM jobs"), 3LL);
}

// A job's client reference against a client's id, each missing, null, empty or a value: a
// missing one is the empty text, a null one matches only null. Борис (id "y") is there so a
// job that matches nothing cannot land on some other client.
void TestWebImport::client_references_data() {
    QTest::addColumn<QString>("client_id");  // the "id" member of Анна, "" when missing
    QTest::addColumn<QString>("reference");  // the job's reference members
    QTest::addColumn<bool>("attached");      // to Анна; otherwise dropped as invalid
    // The ids and references are raw JSON fragments placed into the file text; the missing case
    // inserts nothing at all.
    const QList<std::pair<const char*, QString>> ids = {{"missing", ""},
                                                        {"null", R"("id": null,)"},
                                                        {"\"\"", R"("id": "",)"},
                                                        {"x", R"("id": "x",)"}};
    const QList<std::pair<const char*, QString>> references = {{"missing", ""},
                                                               {"null", R"(, "clientId": null)"},
                                                               {"\"\"", R"(, "clientId": "")"},
                                                               {"x", R"(, "clientId": "x")"}};
    // Rows: the client's id; columns: the job's reference.
    const bool matches[4][4] = {{true, false, true, false},
                                {false, true, false, false},
                                {true, false, true, false},
                                {false, false, false, true}};
    // Sixteen rows, one per pair of id and reference: a missing value and "" match each other,
    // null matches only null, and "x" matches only "x".
    for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 4; ++r)
            QTest::newRow(qPrintable(
                QStringLiteral("id %1, reference %2").arg(ids[i].first, references[r].first)))
                << ids[i].second << references[r].second << matches[i][r];
    // The camel-case key wins even when null.
    QTest::newRow("id x, reference null beside client_id x")
        << ids[3].second << R"(, "clientId": null, "client_id": "x")" << false;
    // Only clientId is read when it is present, even when it is null, so here it matches Анна's
    // null id and client_id "x" is ignored.
    QTest::newRow("id null, reference null beside client_id x")
        << ids[1].second << R"(, "clientId": null, "client_id": "x")" << true;
    QTest::newRow("id x, reference client_id x")
        << ids[3].second << R"(, "client_id": "x")" << true;
}

void TestWebImport::client_references() {
    QFETCH(QString, client_id);
    QFETCH(QString, reference);
    QFETCH(bool, attached);
    // Two clients, Анна with the tested id and Борис with id "y", and one job carrying the tested
    // reference.
    const QString text = QStringLiteral(R"({"workTypes": [], "clients": [
        {%1 "name": "Анна"}, {"id": "y", "name": "Борис"}],
        "jobs": [{"date": "2025-05-07", "type": "Обрезка"%2}]})")
                             .arg(client_id, reference);
    const QString path = write_file(text.toUtf8());
    const QVariantMap result = import_web_json_backup(*store, path);
    // A job that matches no client is not added and is counted as invalid instead.
    QCOMPARE(result.value("jobs").toLongLong(), attached ? 1LL : 0LL);
    QCOMPARE(result.value("invalid").toLongLong(), attached ? 0LL : 1LL);
    QCOMPARE(store->jobs(client_named("Анна")->integer("id")).size(), attached ? 1 : 0);
    QCOMPARE(store->jobs(client_named("Борис")->integer("id")).size(), 0);
    // The duplicate count follows the same references: both clients, and the job if it came in.
    const json data = load_web_json_backup(path);
    // Run after the import on the same file: both clients are found again, plus the job when it
    // was attached, so 3 or 2.
    QCOMPARE(count_web_duplicates(*store, data), attached ? 3LL : 2LL);
}

// Imports the sample and checks that the stored rows carry everything the rest of the application
// reads.
void TestWebImport::imported_rows_behave_like_typed_ones() {
    import_web_json_backup(*store, write_json(sample()));
    const long long anna = client_named("Анна Петрова")->integer("id");
    // Index 1 is the 2025-05-07 job of price 1 234,56, paid 1000 and expenses 300.
    const Row job = store->jobs(anna)[1];
    const long long job_id = job.integer("id");

    // What the money figures and other devices read.
    QCOMPARE(job.integer("price_kopecks"), 123400LL);
    // The kopeck columns hold the whole amounts times 100: 1234 gives 123400, 1000 gives 100000,
    // 300 gives 30000.
    QCOMPARE(job.integer("paid_kopecks"), 100000LL);
    QCOMPARE(job.integer("expenses_kopecks"), 30000LL);
    // A 36-character UUID, and an update time equal to the pinned clock.
    QCOMPARE(job.text("uuid").size(), 36);
    QCOMPARE(job.text("updated_at"), QString("2025-06-10T09:30:00"));
    QCOMPARE(
        job.text("work_type_uuid"),
        store->row("SELECT uuid FROM work_types WHERE name = 'Удаление дерева'")->text("uuid"));
    // No imported client or work type is left without a UUID.
    QCOMPARE(count("SELECT COUNT(*) FROM clients WHERE ifnull(uuid, '') = ''"), 0LL);
    QCOMPARE(count("SELECT COUNT(*) FROM work_types WHERE ifnull(uuid, '') = ''"), 0LL);
    // The job's nextContact yields two reminders on 2025-10-01: one tied to the job and one for
    // the client with no job.
    QCOMPARE(count("SELECT COUNT(*) FROM reminders WHERE job_id = ? AND due_date = '2025-10-01'",
                   {job_id}),
             1LL);
    QCOMPARE(count("SELECT COUNT(*) FROM reminders WHERE client_id = ? AND job_id IS NULL"
                   " AND due_date = '2025-10-01'",
                   {anna}),
             1LL);

    // The call list shows the imported reminder.
    bool listed = false;
    // The reminder must appear in the call list with the job, its date and the client's name.
    for (const CallReminder& r : store->call_reminders())
        listed = listed ||
                 (r.job_id == job_id && r.date == "2025-10-01" && r.client_name == "Анна Петрова");
    QVERIFY(listed);

    // Opened in the job editor and saved unchanged, the job keeps its expenses.
    {
        // The editor is built from the stored job and its values are saved back unchanged; the
        // scope ends the dialog before the job is read again.
        JobDialog dialog(nullptr, *store, job_id);
        store->update_job(job_id, dialog.values());
    }
    const OptRow saved = store->job(job_id);
    QCOMPARE(saved->integer("expenses"), 300LL);
    QCOMPARE(saved->integer("expenses_kopecks"), 30000LL);
    QCOMPARE(count("SELECT SUM(amount_kopecks) FROM work_expenses WHERE job_id = ?", {job_id}),
             30000LL);
}

// Sums of such amounts wrapped past 2^64 in the documents; they are cleaned like any bad number.
void TestWebImport::bad_amounts_stored_as_zero_and_counted() {
    // The first job's price, paid and expenses are all out of range or unreadable; the second
    // job's price is the largest allowed whole amount.
    const json data = json::parse(R"({"clients": [{"id": 1, "name": "Щедрый"}],
        "jobs": [{"clientId": 1, "date": "2025-01-02", "price": 92233720368547758,
                  "paid": "92233720368547757", "expenses": "12abc"},
                 {"clientId": 1, "date": "2025-01-03", "price": "999 999 999", "paid": 5}],
        "workTypes": []})");
    const QVariantMap result = import_web_json_backup(*store, write_json(data));
    QCOMPARE(result.value("jobs").toLongLong(), 2LL);
    // Three bad figures, all from the first job, are counted, and that job is still imported.
    QCOMPARE(result.value("bad_numbers").toLongLong(), 3LL);
    const Rows jobs = store->rows(
        "SELECT price, paid, expenses, price_kopecks, paid_kopecks FROM jobs j"
        " JOIN clients c ON c.id = j.client_id WHERE c.name = 'Щедрый' ORDER BY job_date");
    QCOMPARE(jobs.size(), 2);
    for (const char* column : {"price", "paid", "expenses", "price_kopecks", "paid_kopecks"})
        QCOMPARE(jobs[0].integer(column), 0LL);
    // The largest whole price, 999999999, is 99999999900 kopecks, which the test expects to be 99
    // below MAX_AMOUNT_KOPECKS.
    QCOMPARE(jobs[1].integer("price_kopecks"), MAX_AMOUNT_KOPECKS - 99);
}

// Runs the double import once with duplicates skipped and once with everything imported.
void TestWebImport::importing_twice_data() {
    QTest::addColumn<bool>("skip");
    QTest::newRow("skipping duplicates") << true;
    QTest::newRow("importing all") << false;
}

// Imports the same file twice and compares the second run with a duplicate count taken between the
// two runs.
void TestWebImport::importing_twice() {
    QFETCH(bool, skip);
    // Without the file's own duplicate client, so every record of the second run is a repeat.
    json data = sample();
    // Removing index 2 from clients and from jobs drops the upper-case twin and its job; the jobs
    // pointing to client 99 or to no client stay in and remain invalid.
    data["clients"].erase(2);
    data["jobs"].erase(2);
    const QString path = write_json(data);
    const QVariantMap first = import_web_json_backup(*store, path, skip);
    QCOMPARE(first.value("clients").toLongLong(), 2LL);
    QCOMPARE(first.value("jobs").toLongLong(), 2LL);
    const long long clients = count("SELECT COUNT(*) FROM clients");
    const long long jobs = count("SELECT COUNT(*) FROM jobs");

    // The count is taken before the second import, from the state the first import left.
    const long long counted = count_web_duplicates(*store, load_web_json_backup(path));
    const QVariantMap second = import_web_json_backup(*store, path, skip);
    if (skip) {
        QCOMPARE(second.value("clients").toLongLong(), 0LL);
        QCOMPARE(second.value("jobs").toLongLong(), 0LL);
        // With skipping, the second run adds nothing and reports 4 duplicates: both clients and
        // both of their jobs, including the nameless client.
        QCOMPARE(second.value("duplicate").toLongLong(), 4LL);
        QCOMPARE(count("SELECT COUNT(*) FROM clients"), clients);
        QCOMPARE(count("SELECT COUNT(*) FROM jobs"), jobs);
    } else {
        QCOMPARE(second.value("clients").toLongLong(), 2LL);
        QCOMPARE(second.value("jobs").toLongLong(), 2LL);
        QCOMPARE(second.value("duplicate").toLongLong(), 0LL);
        QCOMPARE(count("SELECT COUNT(*) FROM clients"), clients + 2);
    }
    // The nameless client is counted without the name default: only the named one and its job.
    QCOMPARE(counted, 2LL);
    // Work types from the first run exist already, so none are new the second time.
    QCOMPARE(second.value("work_types").toLongLong(), 0LL);
}

// The low and high clients match the file's client 7 in every letter case; the archived one must
// not take part in matching.
void TestWebImport::duplicates_match_letter_case_and_lowest_active_client() {
    // Two active clients share a key; the lower id receives the duplicate in count and import.
    const long long low =
        store->add_client({{"name", "ЁЛКИН Пётр"}, {"phone", "1"}, {"town", "Луга"}});
    const long long high =
        store->add_client({{"name", "Ёлкин пётр"}, {"phone", "1"}, {"town", "луга"}});
    const long long archived = store->add_client({{"name", "Другой"}, {"phone", "2"}});
    store->archive_client(archived);
    store->add_job({{"client_id", low},
                    {"job_date", "2025-04-01"},
                    {"work_type", "Кронирование"},
                    {"details", "ЛИПА"},
                    {"paid", 500}});
    // This job matches the file's second job, but the file's client is mapped to the lower id,
    // which has no such job, so that job is added.
    store->add_job({{"client_id", high}, {"job_date", "2025-04-02"}, {"paid", 1}});

    // Job keys also ignore letter case and fractions: "кронирование", "липа" and "500,40" match
    // the stored job's "Кронирование", "ЛИПА" and 500.
    const json data = json::parse(R"({"workTypes": [], "clients": [
        {"id": 7, "name": " ёлкин ПЁТР ", "phone": 1, "town": "ЛУГА"},
        {"id": 8, "name": "другой", "phone": "2"}],
      "jobs": [
        {"clientId": "7", "date": "01.04.2025", "type": "кронирование", "details": "липа", "paid": "500,40"},
        {"clientId": 7, "date": "2025-04-02", "paid": 1},
        {"clientId": 8, "date": "2025-04-03"}]})");
    // The file's client 7 and its first job are duplicates; client 8 matches only the archived
    // client, which is ignored.
    QCOMPARE(count_web_duplicates(*store, data), 2LL);  // the client and its first job

    const QVariantMap result = import_web_json_backup(*store, write_json(data));
    QCOMPARE(result.value("duplicate").toLongLong(), 2LL);
    // Client 8 becomes a new client because its twin is archived; two jobs come in, one for the
    // low client and one for the new client.
    QCOMPARE(result.value("clients").toLongLong(), 1LL);  // the archived one's twin is new
    QCOMPARE(result.value("jobs").toLongLong(), 2LL);
    // The low client ends with its own job plus the added 2025-04-02 job, and the high client is
    // left untouched.
    QCOMPARE(store->jobs(low).size(), 2);
    QCOMPARE(store->jobs(high).size(), 1);
}

// A job written twice in one file is added once: the second copy meets the key the first one
// left. The copy may stand under the client's own twin in the file, in other letter case.
void TestWebImport::job_twice_in_one_file_data() {
    // The second job is either the same record again or a copy under the twin client, written in
    // another date format, letter case, spacing and number type.
    QTest::addColumn<QString>("second");
    QTest::newRow("the same record") << R"({"clientId": 1, "date": "2025-05-07", "type": "Обрезка", "details": "Липа", "paid": 500})";
    QTest::newRow("under the client's twin") << R"({"clientId": 2, "date": "07.05.2025", "type": "ОБРЕЗКА", "details": " липа ", "paid": "500"})";
}

// Imports the file with duplicates skipped and then again without skipping, checking the counts
// after each run.
void TestWebImport::job_twice_in_one_file() {
    QFETCH(QString, second);
    const json data = json::parse(QStringLiteral(R"({"workTypes": [], "clients": [
        {"id": 1, "name": "Анна Петрова", "phone": "1"},
        {"id": 2, "name": "анна петрова", "phone": "1"}],
      "jobs": [{"clientId": 1, "date": "2025-05-07", "type": "Обрезка", "details": "Липа", "paid": 500},
               %1]})").arg(second).toStdString());
    const QString path = write_json(data);

    // The first job is added and sets a key; the twin client and the second copy both match,
    // giving 2 duplicates and one job.
    const QVariantMap skipped = import_web_json_backup(*store, path);
    QCOMPARE(skipped.value("jobs").toLongLong(), 1LL);
    QCOMPARE(skipped.value("duplicate").toLongLong(), 2LL);  // the twin client and the copy
    QCOMPARE(count("SELECT COUNT(*) FROM jobs"), 1LL);

    // Without skipping both copies come in (and the file's clients again).
    const QVariantMap all = import_web_json_backup(*store, path, false);
    QCOMPARE(all.value("jobs").toLongLong(), 2LL);
    QCOMPARE(all.value("duplicate").toLongLong(), 0LL);
    QCOMPARE(count("SELECT COUNT(*) FROM jobs"), 3LL);
}

// Four cards that are "Новый клиент" in some form, against one stored "новый клиент".
void TestWebImport::summary_counts_blank_cards() {
    const json data = json::parse(R"({"workTypes": [], "jobs": [], "clients": [
        {"name": " Новый клиент ", "phone": null, "address": ""},
        {"name": "Новый клиент", "phone": "null"},
        {"name": "Новый клиент", "address": "Лесная, 1"},
        {"name": "новый клиент"}]})");
    store->add_client({{"name", "новый клиент"}});
    const QVariantMap summary = web_json_summary(*store, data);
    // Two cards are expected as blank, the first two, whose other fields are empty, null or the
    // word null; the card with an address and the lower-case card are not.
    QCOMPARE(summary.value("empty_clients").toLongLong(), 2LL);
    // All four cards match the stored client, whatever their letter case, spacing or extra fields.
    QCOMPARE(summary.value("duplicates").toLongLong(), 4LL);
}

// The plan reads only: the database and the backups stay as they were. It says what becomes of
// each record, and the import then does exactly that.
void TestWebImport::plan_writes_nothing_and_is_what_the_import_does() {
    // A stored copy of the sample's Анна, so both her file records map to it.
    const long long stored = store->add_client(
        {{"name", "Анна Петрова"}, {"phone", "+7 900 111-22-33"}, {"town", "Гатчина"}});
    const json data = sample();
    const QStringList before = snapshot(*store);
    const QStringList backups = backup_files();
    const WebImportPlan plan = plan_web_import(*store, data);
    QCOMPARE(snapshot(*store), before);
    QCOMPARE(backup_files(), backups);

    // Added clients are recorded as 0 and matched ones as their target id; the file's client 2 is
    // the only new one.
    QList<long long> targets;
    for (const WebImportPlan::Client& c : plan.clients) targets << (c.added ? 0 : c.target);
    QCOMPARE(targets, QList<long long>({stored, 0, stored}));
    QList<int> fates;
    // The first three jobs get ADD, since none matches a stored job; clientId 99 and the job with
    // no reference get NO_CLIENT.
    for (const WebImportPlan::Job& j : plan.jobs) fates << j.fate;
    using J = WebImportPlan::Job;
    QCOMPARE(fates, QList<int>({J::ADD, J::ADD, J::ADD, J::NO_CLIENT, J::NO_CLIENT}));
    // "Кронирование" and the first job's "Удаление дерева" are stored work types; the
    // lower-case twin is new.
    QCOMPARE(plan.new_work_types, QStringList({"Обрезка сада", "кронирование"}));
    // The plan's count of records already stored agrees with count_web_duplicates for the same
    // data.
    QCOMPARE(plan.stored_records(), count_web_duplicates(*store, data));

    QVariantMap result = import_web_json_backup(*store, write_json(data));
    result.remove("bad_numbers");
    // bad_numbers comes only from the real import, so it is removed before the result is compared
    // with the plan's counts.
    QCOMPARE(result, plan.counts());
    const QStringList types = store->work_types();
    for (const QString& t : plan.new_work_types) QVERIFY2(types.contains(t), qPrintable(t));
}

// A stored client with its own next contact sits in the snapshot, and the trigger makes the jobs
// insert fail.
void TestWebImport::failure_in_the_merge_changes_nothing() {
    store->add_client({{"name", "Давний клиент"}, {"next_contact", "2025-07-01"}});
    // A statement that fails half-way through the jobs, after clients and work types went in.
    sql_exec_plain(store->conn,
                   "CREATE TRIGGER fail_import BEFORE INSERT ON jobs WHEN NEW.comment = 'вторая'"
                   " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The snapshot is taken after the trigger exists, so it includes the trigger itself.
    const QStringList before = snapshot(*store);
    const QStringList backups = backup_files();
    try {
        // The trigger fires on the sample's third job, comment "вторая", after the clients, work
        // types and earlier jobs were written, and its message must reach the caller inside
        // StorageError.
        import_web_json_backup(*store, write_json(sample()));
        QFAIL("the import reported success");
    } catch (const StorageError& e) {
        QVERIFY2(QString(e.what()).contains("disk full"), e.what());
    }
    QCOMPARE(snapshot(*store), before);
    QCOMPARE(backup_files().size(), backups.size() + 1);  // the backup taken first remains
    // The store is usable afterwards.
    sql_exec_plain(store->conn, "DROP TRIGGER fail_import");
    // With the trigger gone, the same file imports all 3 jobs, which shows the failed run left no
    // open transaction or partial rows.
    QCOMPARE(import_web_json_backup(*store, write_json(sample())).value("jobs").toLongLong(), 3LL);
}

// Checks two ways of stopping before anything is written: a failed backup and a stop requested
// through the progress callback.
void TestWebImport::failed_backup_or_stop_changes_nothing() {
    store->add_client({{"name", "Давний клиент"}});
    json data = sample();
    // 1200 extra jobs for client 1 make the job phase long enough for progress to be reported many
    // times before it ends.
    for (int i = 0; i < 1200; ++i)
        data["jobs"].push_back({{"clientId", 1}, {"details", "работа " + std::to_string(i)}});
    const QString path = write_json(data);
    const QStringList before = snapshot(*store);
    const QStringList backups = backup_files();

    {
        // The backup's first file step fails: nothing of the file is written.
        backup_test::FailingFileSystem refusing(1);
        ScopedFileSystem installed(refusing);
        // The backup comes before any write: when it fails, the import throws StorageError, and
        // the database and backup directory stay as they were.
        QVERIFY_THROWS_EXCEPTION(StorageError, import_web_json_backup(*store, path));
        QVERIFY(refusing.failed());
    }
    QCOMPARE(snapshot(*store), before);
    QCOMPARE(backup_files(), backups);

    // Stopped through the progress half-way through the jobs: rolled back, the backup remains.
    qint64 last = 0;
    // Returning false from the callback once done reaches 700 stops the import with
    // OperationCancelled.
    QVERIFY_THROWS_EXCEPTION(OperationCancelled,
                             import_web_json_backup(*store, path, true, [&](qint64 done, qint64) {
                                 last = done;
                                 return done < 700;
                             }));
    // The stop lands within the job phase, before the end at 1000, and everything is rolled back
    // while the backup taken first remains.
    QVERIFY(last >= 700 && last < 1000);
    QCOMPARE(snapshot(*store), before);
    QCOMPARE(backup_files().size(), backups.size() + 1);
}

// Files that fail to read must leave the database and the backup directory unchanged.
void TestWebImport::file_errors_write_nothing() {
    const QStringList before = snapshot(*store);
    const QStringList backups = backup_files();
    // An empty file and a file without workTypes; both are refused by the reader before any backup
    // is taken.
    for (const QByteArray& bytes : {QByteArray(), QByteArray(R"({"clients": [], "jobs": []})")}) {
        QVERIFY_THROWS_EXCEPTION(WebJsonError, import_web_json_backup(*store, write_file(bytes)));
    }
    QCOMPARE(snapshot(*store), before);
    QCOMPARE(backup_files(), backups);  // no backup either: reading comes first
}

// Builds a main() that runs every private slot of TestWebImport, together with its *_data rows.
QTEST_MAIN(TestWebImport)
#include "test_web_import.moc"
