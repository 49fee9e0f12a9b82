// The command line through the built program, with no display: exit codes, files that the real
// readers (unzip, sqlite3) accept, restores that give back equal data, and the data lock.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>
#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "exchange/universal_backup.h"
#include "storage/storage.h"

namespace {

// The code starts at −1, which is what a run that timed out returns, because no program exits with
// −1.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program with neither DISPLAY nor QT_QPA_PLATFORM nor XDG_RUNTIME_DIR, as a cron job
// would.
Result run_program(const QString& program, const QStringList& args, const QString& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // The input is written before the write channel is closed, so a program that reads standard
    // input gets the whole text and then end-of-file instead of waiting for more.
    if (!input.isEmpty()) p.write(input.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return {};
    // A crash gets the code 1000, which no normal exit can give, so a test expecting 1 or 2 never
    // passes on a crash.
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1000;
    return {code, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

Result kronlist(const QStringList& args) {
    return run_program(QStringLiteral(KRONLIST_EXECUTABLE), args);
}

// The rows of the user's data as sqlite3 prints them, for comparing two databases.
// A failed read throws (the test fails), so two failures never compare equal as two "".
QString data_of(const QString& db) {
    const QString sql = QStringLiteral(
        "SELECT * FROM clients ORDER BY id; SELECT * FROM jobs ORDER BY id;"
        "SELECT * FROM work_types ORDER BY id;"
        // This computer's automatic-copy settings stay as they were through a restore.
        "SELECT * FROM settings WHERE key NOT LIKE 'auto_copies%' ORDER BY key;"
        "SELECT * FROM photos ORDER BY id; SELECT * FROM work_expenses ORDER BY 1;"
        "SELECT * FROM expense_categories ORDER BY 1; SELECT * FROM call_statuses ORDER BY 1;");
    // With -bail, sqlite3 stops at the first failing statement and exits non-zero instead of
    // printing part of the tables.
    const Result r = run_program(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db, sql});
    if (r.code != 0 || r.out.isEmpty())
        throw std::runtime_error("sqlite3 could not read " + db.toStdString() + ": " +
                                 r.err.toStdString());
    return r.out;
}

// Returns only the trimmed standard output and does not look at the exit code. Callers that need a
// value compare it with an expected string, and writing statements ignore the result.
QString sql(const QString& db, const QString& statement) {
    return run_program(QStringLiteral("sqlite3"), {db, statement}).out.trimmed();
}

// A file that cannot be opened reads as an empty array, the same as a zero-byte file.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A data root inside its own temporary folder. The root folder itself is not made, so a test can
// check whether the program created it. Files named through file() lie beside the root, not inside
// it.
class DataRoot {
public:
    // dir is declared before root, so it is constructed first and its path is ready here. Swapping
    // the two declarations would build root from an unconstructed QTemporaryDir.
    DataRoot() : root(dir.path() + QStringLiteral("/root")) {}
    // The data root as the window leaves it at its first start: folders, the demo data and the
    // day's automatic copy.
    void start() const {
        // Points this process's paths at the root before Storage opens the database, so the
        // folders and demo data are made there.
        init_paths(root);
        {
            Storage store(db());
            // The block closes the Storage before any command runs against the same file.
            auto_copies::run_if_due(store);
        }
        // After the setup, this process's paths point at a folder that nothing creates, away from
        // the root the program under test uses.
        init_paths(dir.path() + QStringLiteral("/unused"));
    }
    // Takes the list by value so call sites can pass a braced list, and appends the data root
    // option after the command's own arguments.
    QStringList with(QStringList args) const {
        return args << QStringLiteral("--data-root") << root;
    }
    QString db() const { return root + QStringLiteral("/Data/kronlist.sqlite3"); }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString root;
};

}  // namespace

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test whose name ends in _data is the QtTest data function of the test with the same
    // name without that ending.
    void usage_data();
    void usage();
    void portable_backup_gives_back_equal_rows();
    void full_archive_gives_back_equal_rows();
    void bad_files_leave_the_data_alone();
    void web_import_skips_duplicates_unless_all();
    void check_and_money_export();
    void clients_from_contacts_and_back();
    void documents_exported_for_a_period();
    void export_messages_and_workbooks();
    void writing_refused_while_the_window_holds_the_lock();
    void reading_commands_create_nothing_data();
    void reading_commands_create_nothing();
    void reading_leaves_the_database_file_alone();
    void check_says_what_it_finds();
    void damaged_database_gives_no_backup();
    void archives_show_what_they_hold();
    void amounts_beyond_the_largest_are_refused();
    void restore_over_a_damaged_database_data();
    void restore_over_a_damaged_database();
    void client_papers_issued_and_listed();
    void a_folder_without_access_is_told_data();
    void a_folder_without_access_is_told();
    void a_missing_photo_folder_gives_no_backup_data();
    void a_missing_photo_folder_gives_no_backup();
};

// Rows of arguments, the expected exit code and a text that must appear. The text is looked for in
// standard output for exit 0 and in standard error otherwise.
void TestCli::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Кронлист 1.0.4";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "import-web";
    QTest::newRow("command help") << QStringList{"backup", "--help"} << 0 << "--no-photos";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "frobnicate";
    QTest::newRow("unknown option") << QStringList{"check", "--frobnicate"} << 2 << "frobnicate";
    QTest::newRow("option of another command") << QStringList{"check", "--yes"} << 2 << "--yes";
    QTest::newRow("missing file") << QStringList{"backup"} << 2 << "backup";
    QTest::newRow("extra file") << QStringList{"check", "x"} << 2 << "check";
    // Restore without --yes is refused as usage (exit 2), and the message names the option.
    QTest::newRow("restore asks nothing") << QStringList{"restore", "x.klbackup"} << 2 << "--yes";
    QTest::newRow("full has photos")
        << QStringList{"backup", "--full", "--no-photos", "x"} << 2 << "--full";
    QTest::newRow("import-clients: neither vcf nor csv")
        << QStringList{"import-clients", "clients.txt"} << 2 << ".vcf";
    const QStringList period = {"--from", "2025-01-01", "--to", "2025-12-31"};
    QTest::newRow("export: unknown document")
        << (QStringList{"export", "Смета", "x.pdf", "--pdf"} + period) << 2 << "Смета";
    // A number outside the known documents is refused with the same message family as an unknown
    // title.
    QTest::newRow("export: document 11")
        << (QStringList{"export", "11", "x.pdf", "--pdf"} + period) << 2 << "Неизвестный документ";
    QTest::newRow("export: no such day")
        << QStringList{"export", "4",          "x.pdf", "--pdf",
                       "--from", "2025-02-30", "--to",  "2025-03-01"}
        << 2 << "Дата 2025-02-30 не существует.";
    QTest::newRow("export: date not ISO")
        << QStringList{"export", "4",          "x.pdf", "--pdf",
                       "--from", "01.01.2025", "--to",  "2025-03-01"}
        << 2 << "--from";
    QTest::newRow("export: period backwards")
        << QStringList{"export", "4",          "x.pdf", "--pdf",
                       "--from", "2025-03-02", "--to",  "2025-03-01"}
        << 2 << "Начало периода";
    QTest::newRow("export: no format")
        << (QStringList{"export", "4", "x.pdf"} + period) << 2 << "--pdf";
    QTest::newRow("export: two formats")
        << (QStringList{"export", "4", "x.pdf", "--pdf", "--csv"} + period) << 2 << "--pdf";
    QTest::newRow("export: no file")
        << (QStringList{"export", "4", "--pdf"} + period) << 2 << "документ и файл";
    // A path that is a folder, or that ends in a slash, is refused before anything is written.
    QTest::newRow("backup: a folder") << QStringList{"backup", "/tmp"} << 2 << "папка";
    QTest::newRow("backup: a folder's name") << QStringList{"backup", "new/"} << 2 << "папка";
    QTest::newRow("backup: no name") << QStringList{"backup", ""} << 2 << "имя файла";
    QTest::newRow("unknown option in our words")
        << QStringList{"check", "--bogus"} << 2 << "Неизвестный параметр: --bogus";
}

void TestCli::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, shown);
    DataRoot data;
    const Result r = kronlist(data.with(args));
    QCOMPARE(r.code, code);
    QVERIFY2((code == 0 ? r.out : r.err).contains(shown), qPrintable(r.out + r.err));
    // Bad usage is refused before the data root is touched, in the program's own words.
    if (code == 2) {
        // Each refused row uses a fresh, unstarted root, so its absence shows that argument
        // checking finished before any folder was made.
        QVERIFY(!QFileInfo::exists(data.root));
        // These English words would mean a generic parser message reached the user instead of the
        // program's own text.
        QVERIFY2(!r.err.contains(QStringLiteral("Unknown")) &&
                     !r.err.contains(QStringLiteral("Missing")),
                 qPrintable(r.err));
    }
}

void TestCli::portable_backup_gives_back_equal_rows() {
    DataRoot source;
    source.start();
    // The given name ends in .zip, but the portable backup is written under the .klbackup suffix,
    // and nothing is made under the given name.
    const QString named = source.file(QStringLiteral("night.zip"));
    const QString written = source.file(QStringLiteral("night.klbackup"));
    Result r = kronlist(source.with({"backup", named}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Клиентов: 2")), qPrintable(r.out));
    QVERIFY(QFileInfo::exists(written));
    QVERIFY(!QFileInfo::exists(named));
    // unzip -t reads every entry and checks its CRC, so exit 0 means a well-formed archive.
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", written}).code, 0);

    // An existing file is replaced only when asked to.
    const QDateTime first = QFileInfo(written).lastModified();
    // A second backup to the same name without --force exits 1 and leaves the file's modification
    // time as the first run set it.
    r = kronlist(source.with({"backup", named}));
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("--force")));
    QCOMPARE(QFileInfo(written).lastModified(), first);
    QCOMPARE(kronlist(source.with({"backup", named, "--force"})).code, 0);

    // Inspect runs without a data root, so it reads only the file it is given.
    r = kronlist({"inspect", written});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));
    // The first start of the day made the day's automatic copy; check names it.
    const Result checked = kronlist(source.with({"check"}));
    QVERIFY2(checked.out.contains(QStringLiteral("Последняя автокопия: ") +
                                  QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
             qPrintable(checked.out));
    // The origin is the system the copy was made on, as the window names it.
    QVERIFY2(r.out.contains(QStringLiteral("Источник: ") +
                            backup_origin(universal_backup::platform_id())),
             qPrintable(r.out));

    // The target root is never started: the restore creates the folders and the database itself.
    DataRoot target;
    r = kronlist(target.with({"restore", written, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Перенос базы завершён. Клиентов: 2.")),
             qPrintable(r.out));
    QCOMPARE(sql(target.db(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    QVERIFY(!data_of(source.db()).isEmpty());
    // data_of leaves out the automatic-copy settings, so this comparison covers the user's rows,
    // not per-computer settings.
    QCOMPARE(data_of(target.db()), data_of(source.db()));
}

void TestCli::full_archive_gives_back_equal_rows() {
    DataRoot source;
    source.start();
    const QString archive = source.file(QStringLiteral("full.zip"));
    // The name "full" has no suffix, and the archive appears as full.zip, which the next lines
    // open.
    Result r = kronlist(source.with({"backup", "--full", source.file("full")}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", archive}).code, 0);
    r = kronlist({"inspect", archive});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));

    DataRoot target;
    target.start();
    // Emptying the target's clients makes the restore's effect visible: equal rows afterwards can
    // only come from the archive.
    sql(target.db(), "DELETE FROM clients");
    r = kronlist(target.with({"restore", archive, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));
    QCOMPARE(data_of(target.db()), data_of(source.db()));
    // The data as they were stay in the safety copies.
    const QStringList copies =
        QDir(target.root + "/07 резервные копии").entryList({"before_restore_*.zip"}, QDir::Files);
    QCOMPARE(copies.size(), 1);

    // A bare database file restores by its suffix too.
    DataRoot third;
    // The source's live database file is given as the backup, and a never-started root receives
    // it.
    r = kronlist(third.with({"restore", source.db(), "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(data_of(third.db()), data_of(source.db()));
}

void TestCli::bad_files_leave_the_data_alone() {
    DataRoot data;
    data.start();
    const QString before = data_of(data.db());
    QFile text(data.file(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no database here\n");
    text.close();
    // The same text bytes under four names, so each suffix's reader (portable, archive, JSON in
    // capitals, unknown) meets content that is not what the suffix promises.
    QFile::copy(text.fileName(), data.file(QStringLiteral("broken.klbackup")));
    QFile::copy(text.fileName(), data.file(QStringLiteral("broken.zip")));
    QFile::copy(text.fileName(), data.file(QStringLiteral("broken.JSON")));
    for (const QString name : {"notes.txt", "broken.klbackup", "broken.zip", "broken.JSON"}) {
        const Result r = kronlist(data.with({"restore", data.file(name), "--yes"}));
        QVERIFY2(r.code == 1, qPrintable(name));
        // A refused restore writes only to standard error, and the data compare equal to the
        // snapshot taken before the loop.
        QVERIFY2(!r.err.isEmpty() && r.out.isEmpty(), qPrintable(name + r.out));
        QCOMPARE(data_of(data.db()), before);
    }
    QCOMPARE(kronlist({"inspect", data.file("broken.klbackup")}).code, 1);
    QCOMPARE(kronlist({"inspect", data.file("broken.zip")}).code, 1);
}

// The root is not started: import-web makes the database on its own, and later counts include the
// demo clients.
void TestCli::web_import_skips_duplicates_unless_all() {
    DataRoot data;
    const QString json = data.file(QStringLiteral("web.json"));
    QFile f(json);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The second job names client 9, which the file does not contain, so it counts as an incorrect
    // record.
    f.write(R"({"clients":[{"id":1,"name":"Пётр Ильич","phone":"+7 900 1"}],
               "jobs":[{"clientId":1,"date":"2024-05-01","type":"Кронирование","paid":100},
                       {"clientId":9,"date":"2024-05-02"}],
               "workTypes":["Покос"]})");
    f.close();
    Result r = kronlist(data.with({"import-web", json}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    for (const char* line :
         {"Добавлено клиентов: 1", "Пропущено дубликатов: 0", "Добавлено работ: 1",
          "Добавлено видов работ: 1", "Пропущено некорректных записей: 1"})
        QVERIFY2(r.out.contains(QString::fromUtf8(line)), qPrintable(r.out));
    // Importing the same file again adds nothing and reports two duplicates skipped.
    r = kronlist(data.with({"import-web", json}));
    QVERIFY2(r.out.contains(QStringLiteral("Пропущено дубликатов: 2")), qPrintable(r.out));
    // --all imports even the repeats, so the same name then appears in two client rows.
    r = kronlist(data.with({"import-web", json, "--all"}));
    QVERIFY2(r.out.contains(QStringLiteral("Добавлено клиентов: 1")), qPrintable(r.out));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM clients WHERE name = 'Пётр Ильич'"),
             QStringLiteral("2"));
}

void TestCli::check_and_money_export() {
    DataRoot data;
    data.start();
    Result r = kronlist(data.with({"check"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));

    // A bare name gets the file's extension.
    const QString csv = data.file(QStringLiteral("money.csv"));
    // The bare name "money" gets the .csv suffix; the file is then opened under that name.
    r = kronlist(data.with({"export-money", data.file(QStringLiteral("money"))}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the UTF-8 byte order mark, then a semicolon-separated header.
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBF"
                         "Дата;Клиент;Работа"));
    // Each record ends in CRLF: one for the header plus one per job in the table, so every job is
    // exported, not a date range.
    QCOMPARE(bytes.count("\r\n"), 1 + sql(data.db(), "SELECT COUNT(*) FROM jobs").toInt());

    // A job pointing at no client (written behind the program's back) is damage.
    sql(data.db(), "INSERT INTO jobs (client_id, job_date) VALUES (999, '2024-01-01')");
    r = kronlist(data.with({"check"}));
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.contains(QStringLiteral("нарушено записей: 1")));
}

// A phone's contacts in (a dry run first), the clients back out to the phone, and that file in
// again as nothing but repeats; export never makes a data root of its own.
void TestCli::clients_from_contacts_and_back() {
    DataRoot data;
    const QString phone_file = data.file(QStringLiteral("phone.vcf"));
    // Before any database exists, export-contacts exits 1 and does not create the root.
    Result r = kronlist(data.with({"export-contacts", phone_file}));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("нет базы данных Кронлиста")), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(data.root));

    // The suffix in capitals is still read as vCard.
    const QString contacts = data.file(QStringLiteral("contacts.VCF"));
    QFile f(contacts);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Three cards: one new client with a name and phone, one whose phone matches an existing
    // client, and one with only an e-mail, which has neither a name nor a phone.
    f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Дарья Лесная\r\nTEL;TYPE=CELL:+7 911 555-00-01\r\n"
            "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ольга\r\nTEL:8 911 000 00 01\r\n"
            "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:x@y.ru\r\nEND:VCARD\r\n");
    f.close();
    r = kronlist(data.with({"import-clients", contacts, "--dry-run"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Будет добавлено клиентов: 1, повторов пропущено: 1, без имени "
                                   "и телефона: 1.\n"));
    // The dry run adds nobody: the count is still the demo's two clients.
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM clients"), QStringLiteral("2"));
    r = kronlist(data.with({"import-clients", contacts}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Добавлено клиентов: 1, повторов пропущено: 1, без имени и "
                                   "телефона: 1.\n"));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM clients"), QStringLiteral("3"));
    // After the real import, the backups folder holds at least one zip archive.
    QVERIFY(!QDir(data.root + QStringLiteral("/07 резервные копии"))
                 .entryList({QStringLiteral("*.zip")}, QDir::Files)
                 .isEmpty());

    // A table without a name or phone column is refused and nothing is written.
    const QString table = data.file(QStringLiteral("table.csv"));
    QFile t(table);
    QVERIFY(t.open(QIODevice::WriteOnly));
    // A table whose only columns are a town and an address has nothing to match a client by.
    t.write("Город;Адрес\nГатчина;Лесная 1\n");
    t.close();
    r = kronlist(data.with({"import-clients", table}));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("не найден столбец с именем или телефоном")),
             qPrintable(r.err));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM clients"), QStringLiteral("3"));

    // Archiving a client hides it from the default contacts export, so the next two exports give 2
    // and then, with --archived, 3.
    sql(data.db(), "UPDATE clients SET archived_at = '2025-01-01T00:00:00' WHERE name = 'Дарья "
                   "Лесная'");
    r = kronlist(data.with({"export-contacts", phone_file}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Клиентов: 2.")), qPrintable(r.out));
    r = kronlist(data.with({"export-contacts", phone_file, "--archived"}));
    QVERIFY2(r.out.contains(QStringLiteral("Клиентов: 3.")), qPrintable(r.out));
    // The exported file holds all three clients, so reading it back finds only repeats and adds
    // none.
    r = kronlist(data.with({"import-clients", phone_file}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Добавлено клиентов: 0, повторов пропущено: 3, без имени и "
                                   "телефона: 0.\n"));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM clients"), QStringLiteral("3"));
}

// The demo data's two clients through "Список клиентов" (it ignores the period), by number and
// by title, in the three formats, each opened by its real reader.
void TestCli::documents_exported_for_a_period() {
    DataRoot data;
    data.start();
    // Sorted by name in sqlite3's default order, so clients[0] and clients[1] can be compared with
    // the order of rows in the exports.
    const QStringList clients =
        sql(data.db(), "SELECT name FROM clients WHERE archived_at IS NULL ORDER BY name")
            .split('\n');
    QCOMPARE(clients.size(), 2);
    const QStringList period = {"--from", "2025-01-01", "--to", "2025-12-31"};

    const QString pdf = data.file(QStringLiteral("клиенты.pdf"));
    // Document 7 by number. The name has no suffix and gets .pdf, which is the pdf path read
    // below.
    Result r = kronlist(
        data.with(QStringList{"export", "7", "--pdf", data.file(QStringLiteral("клиенты"))} +
                  period));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Строк: 2")), qPrintable(r.out));
    // Without white space: narrow columns wrap their texts.
    const auto squeezed = [](QString text) { return text.remove(QRegularExpression("\\s")); };
    const QString text =
        squeezed(run_program(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"}).out);
    // The title, the period in day.month.year form and the column names must appear, along with
    // both active client names.
    for (const QString& expected : QStringList{"Список клиентов", "Период: 01.01.2025 - 31.12.2025",
                                               "Имя", "Дата следующего обращения"} +
                                       clients)
        QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + " in:\n" + text));

    // A stored column order is the builder's default, and an export never writes one.
    sql(data.db(),
        "INSERT INTO settings (key, value) VALUES "
        "('columns_Список клиентов', '[\"Телефон\", \"Имя\"]')");
    const QString csv = data.file(QStringLiteral("клиенты.csv"));
    // The title is matched regardless of letter case.
    r = kronlist(data.with(QStringList{"export", "список КЛИЕНТОВ", "--csv", csv} + period));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString records =
        run_program(QStringLiteral("python3"),
                    {"-c",
                     "import csv, sys\n"
                     "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                     "    for record in csv.reader(f, delimiter=';'): print('|'.join(record))\n",
                     csv})
            .out;
    const QStringList lines = records.trimmed().split('\n');
    // A header and two records, one per active client, as read by Python's csv module with the
    // byte order mark removed.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Телефон|Имя"));
    QVERIFY2(lines[1].endsWith('|' + clients[0]), qPrintable(lines[1]));
    // Still exactly one column setting: the export read the stored order and saved none.
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM settings WHERE key LIKE 'columns_%'"),
             QStringLiteral("1"));

    // Word files get their extension, as in the window.
    r = kronlist(data.with(QStringList{"export", "Список клиентов", "--docx",
                                       data.file(QStringLiteral("клиенты.txt"))} +
                           period));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString docx = data.file(QStringLiteral("клиенты.docx"));
    QVERIFY2(r.out.contains(QStringLiteral("клиенты.docx")), qPrintable(r.out));
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", docx}).code, 0);
    const QString xml = run_program(QStringLiteral("unzip"), {"-p", docx, "word/document.xml"}).out;
    QVERIFY(xml.contains(clients[1]));

    // A file that cannot be written (a folder of that name): a failure, nothing claimed.
    const QString folder = data.file(QStringLiteral("папка.pdf"));
    // A folder with a PDF-looking name stands where the file should go, so the write must fail.
    QVERIFY(QDir().mkpath(folder));
    r = kronlist(data.with(QStringList{"export", "7", "--pdf", folder} + period));
    QCOMPARE(r.code, 1);
    // A failed export prints nothing on standard output, so no success line is shown.
    QVERIFY2(r.out.isEmpty() && r.err.contains(QStringLiteral("Не удалось")), qPrintable(r.err));
}

// Dates read as everywhere else (one-digit months), a folder that is not there named in
// Russian (the system's English text stays in the log), workbooks chosen by option or suffix.
void TestCli::export_messages_and_workbooks() {
    DataRoot data;
    data.start();
    QCOMPARE(kronlist(data.with({"check"})).code, 0);
    const QString book = data.file(QStringLiteral("клиенты.xlsx"));
    // The one-digit month and day in 2025-1-1 are accepted.
    Result r = kronlist(
        data.with({"export", "7", "--from", "2025-1-1", "--to", "2025-12-31", "--xlsx", book}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", book}).code, 0);
    // The workbook's sheet list carries the document's title.
    QVERIFY(run_program(QStringLiteral("unzip"), {"-p", book, "xl/workbook.xml"})
                .out.contains(QStringLiteral("Список клиентов")));

    const QString missing = data.file(QStringLiteral("нет-такой-папки/x.pdf"));
    r = kronlist(
        data.with({"export", "7", "--from", "2025-01-01", "--to", "2025-12-31", "--pdf", missing}));
    QCOMPARE(r.code, 1);
    // The missing folder is named in Russian, and the system's English wording is not shown.
    QVERIFY2(r.err.contains(QStringLiteral("нет-такой-папки")) &&
                 r.err.contains(QStringLiteral("не существует")) &&
                 !r.err.contains(QStringLiteral("No such file")),
             qPrintable(r.err));
    // The export does not create the missing folder.
    QVERIFY(!QFileInfo::exists(QFileInfo(missing).absolutePath()));

    // The money export: a workbook unless the name ends in .csv.
    const QString money_book = data.file(QStringLiteral("деньги.xlsx"));
    r = kronlist(data.with({"export-money", money_book}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", money_book}).code, 0);
    const QString sheet =
        run_program(QStringLiteral("unzip"), {"-p", money_book, "xl/worksheets/sheet1.xml"}).out;
    // The money workbook's sheet has an autoFilter element, which gives the header row its filter
    // buttons.
    QVERIFY2(sheet.contains(QStringLiteral("<autoFilter")), qPrintable(sheet.left(2000)));
}

void TestCli::writing_refused_while_the_window_holds_the_lock() {
    DataRoot data;
    data.start();
    const QString backup = data.file(QStringLiteral("copy.klbackup"));
    QCOMPARE(kronlist(data.with({"backup", backup})).code, 0);
    // A default setting gone: the full start-up puts it back, a reader beside the window not.
    sql(data.db(), "DELETE FROM settings WHERE key = 'arborist_city'");
    const QString before = data_of(data.db());

    // The test holds the same lock file the window takes, in the root's Data folder.
    QLockFile window(data.root + QStringLiteral("/Data/kronlist.lock"));
    QVERIFY(window.tryLock(0));
    // Restore and import-web write to the database, so both are refused while the lock is held.
    for (const QStringList& args :
         {QStringList{"restore", backup, "--yes"}, QStringList{"import-web", backup}}) {
        const Result r = kronlist(data.with(args));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Закройте программу")), qPrintable(r.err));
    }
    // A backup and a check only read, so they succeed under the lock and leave the rows, including
    // the missing setting, unchanged.
    Result r = kronlist(data.with({"backup", backup, "--force"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(kronlist(data.with({"check"})).code, 0);
    QCOMPARE(data_of(data.db()), before);

    window.unlock();
    // The copy restored here was written without the setting, so its return comes from the
    // start-up steps the restore runs, not from the copy.
    r = kronlist(data.with({"restore", backup, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM settings WHERE key = 'arborist_city'"),
             QStringLiteral("1"));
}

void TestCli::reading_commands_create_nothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("empty_file");  // a zero-byte database instead of none
    const QStringList period = {"--from", "2025-01-01", "--to", "2025-12-31"};
    // An argument starting with @ is a file name that the test turns into a path in the temporary
    // folder and fills with earlier content.
    const QList<std::pair<const char*, QStringList>> commands = {
        {"backup", {"backup", "@night.klbackup", "--force"}},
        {"full backup", {"backup", "@night.zip", "--full", "--force"}},
        {"check", {"check"}},
        {"money export", {"export-money", "@money.csv"}},
        {"document export", QStringList{"export", "8", "--csv", "@doc.csv"} + period},
    };
    // Every command is tried twice: with no data root at all and with a zero-byte database file.
    for (const auto& [name, args] : commands) {
        QTest::newRow(QByteArray("no data root: ") + name) << args << false;
        QTest::newRow(QByteArray("empty database: ") + name) << args << true;
    }
}

// A cron job run against an unmounted disk once replaced a good backup with fresh demo data.
void TestCli::reading_commands_create_nothing() {
    QFETCH(QStringList, args);
    QFETCH(bool, empty_file);
    DataRoot data;
    if (empty_file) {
        // The empty-file variant makes the Data folder and a zero-byte database where the program
        // expects one.
        QVERIFY(QDir().mkpath(QFileInfo(data.db()).absolutePath()));
        write_bytes(data.db(), {});
    }
    // A good earlier backup under the name the command writes to.
    const QByteArray earlier = "an earlier good backup";
    // Each @ argument becomes a real path holding the earlier bytes, so overwriting it would show.
    for (QString& arg : args)
        if (arg.startsWith('@')) {
            arg = data.file(arg.mid(1));
            write_bytes(arg, earlier);
        }
    // Hidden entries are listed too, so a leftover temporary or lock file would change the
    // listing.
    const QStringList before = QDir(data.dir.path())
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const Result r = kronlist(data.with(args));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("В папке %1 нет базы данных Кронлиста.")
                                .arg(QDir::toNativeSeparators(data.root))),
             qPrintable(r.err));
    // Neither a success word nor "created" may appear in the output.
    QVERIFY2(!r.out.contains(QStringLiteral("успешно")) && !r.out.contains(QStringLiteral("создан")),
             qPrintable(r.out));
    QCOMPARE(QDir(data.dir.path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
    // Only arguments under the temporary folder are files. Each still holds the earlier bytes.
    for (const QString& arg : args)
        if (arg.startsWith(data.dir.path())) QCOMPARE(bytes_of(arg), earlier);
    if (empty_file) {
        // The zero-byte database is still empty: no schema or demo data was written into it.
        QCOMPARE(QFileInfo(data.db()).size(), 0);
        // Only the diagnostic log may have been added beside it.
        QStringList root = QDir(data.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // A Logs folder is the only allowed addition, so it is dropped before the root is compared
        // with Data alone.
        root.removeAll(QStringLiteral("Logs"));
        QCOMPARE(root, QStringList{"Data"});
        QCOMPARE(QDir(data.root + "/Data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"kronlist.sqlite3"});
    } else {
        QVERIFY(!QFileInfo::exists(data.root));
    }
}

// Reading commands open the file read-only and run no start-up step: a database the user may
// not write (a read-only medium, mode 0444) is checked and backed up, and not one byte changes.
void TestCli::reading_leaves_the_database_file_alone() {
    DataRoot data;
    data.start();
    // A default setting gone: the window's start would put it back; a reader must not.
    sql(data.db(), "PRAGMA journal_mode=DELETE; DELETE FROM settings WHERE key = 'arborist_city'");
    // Read permission only, for owner, group and others, so no one can write to the file through
    // its mode.
    QVERIFY(QFile::setPermissions(data.db(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther));
    const QByteArray before = bytes_of(data.db());
    const QString copy = data.file(QStringLiteral("copy.klbackup"));
    Result r = kronlist(data.with({"check"}));
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    r = kronlist(data.with({"backup", copy}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = kronlist(data.with({"export-money", data.file(QStringLiteral("money.csv"))}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(bytes_of(data.db()) == before);
    // The owner's write bit is still off: no command changed the mode to get write access.
    QCOMPARE(QFileInfo(data.db()).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
    // A -wal file, if one exists, is empty, so nothing was written beside the database either.
    QVERIFY(!QFileInfo::exists(data.db() + "-wal") || QFileInfo(data.db() + "-wal").size() == 0);
    DataRoot target;
    // A copy made from the read-only database restores elsewhere with the demo's two clients.
    r = kronlist(target.with({"restore", copy, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(sql(target.db(), "SELECT COUNT(*) FROM clients"), QStringLiteral("2"));
    QVERIFY(QFile::setPermissions(data.db(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestCli::check_says_what_it_finds() {
    DataRoot data;
    data.start();
    // A photo row whose file is gone: the check fails and says how many.
    sql(data.db(), "INSERT INTO photos (client_id, file_path) SELECT MIN(id), '1/gone.jpg' FROM clients");
    Result r = kronlist(data.with({"check"}));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(QStringLiteral("Нет файлов фотографий: 1")), qPrintable(r.out));

    // A garbage file is damage, said in Russian, SQLite's own words in the log only.
    write_bytes(data.db(), QByteArray(8192, 'x'));
    // The -wal and -shm files are removed so SQLite sees only the garbage main file.
    QFile::remove(data.db() + "-wal");
    QFile::remove(data.db() + "-shm");
    r = kronlist(data.with({"check"}));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(QStringLiteral("файл повреждён")), qPrintable(r.out));
    // Even on a damaged file, check still reports the last automatic copy.
    QVERIFY2(r.out.contains(QStringLiteral("Последняя автокопия:")), qPrintable(r.out));
    QVERIFY2(!(r.out + r.err).contains(QStringLiteral("not a database")), qPrintable(r.out + r.err));
    // Check left the damaged file as it was, byte for byte.
    QCOMPARE(bytes_of(data.db()), QByteArray(8192, 'x'));
    r = kronlist(data.with({"backup", data.file("x.klbackup")}));
    QCOMPARE(r.code, 1);
    QVERIFY2(!r.err.contains(QStringLiteral("not a database")), qPrintable(r.err));

    // --data-root as the last argument has no value, which is a usage error (exit 2).
    r = kronlist({"check", "--data-root"});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Не указано значение после --data-root")),
             qPrintable(r.err));

    // A name that is no regular file is named for what it is.
    r = kronlist({"inspect", "/dev/null"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("не обычный файл")), qPrintable(r.err));
    // A folder given to inspect is named as a folder.
    r = kronlist({"inspect", data.dir.path()});
    QVERIFY2(r.err.contains(QStringLiteral("папка")), qPrintable(r.err));
}

namespace {

// Overwrites the page of an index with garbage: the table's rows still read, the integrity
// check fails, and a copy of the file would not restore.
void damage_an_index(const QString& db) {
    // DELETE journal mode keeps all pages in the main file, so the bytes written below are the
    // ones SQLite reads next.
    sql(db, "PRAGMA journal_mode=DELETE");
    const long long page_size = sql(db, "PRAGMA page_size").toLongLong();
    const long long page =
        sql(db, "SELECT rootpage FROM sqlite_master WHERE name = 'idx_jobs_date'").toLongLong();
    // Page 1 holds the database header and the schema; damaging it would make the whole file
    // unreadable rather than just the index.
    QVERIFY(page > 1);
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Pages are numbered from 1, so page p starts at (p − 1) × page_size. For example, page 5 with
    // 4096-byte pages starts at byte 16384.
    QVERIFY(f.seek((page - 1) * page_size));
    f.write(QByteArray(page_size, char(0x5a)));
    f.close();
    QVERIFY(sql(db, "PRAGMA integrity_check") != QStringLiteral("ok"));
    // The clients table is untouched, so its rows still read while the integrity check fails.
    QCOMPARE(sql(db, "SELECT COUNT(*) FROM clients"), QStringLiteral("2"));
}

// Rewrites an archive with python's zipfile: entries (name, file) in order, the klbackup
// manifest (when given) with the sizes and digests of what it lists.
void write_archive(const QString& target, const QList<std::pair<QString, QString>>& entries,
                   const QString& manifest_from = {}) {
    // The name and path of each entry are passed as alternating arguments after the target and the
    // manifest source.
    QStringList pairs;
    for (const auto& [name, file] : entries) pairs << name << file;
    // An empty manifest_from reaches Python as an empty string, so the manifest step is skipped.
    // The given file's manifest is otherwise copied with its file list rebuilt from the new
    // entries, so sizes and SHA-256 digests match what is written.
    const Result r = run_program(
        QStringLiteral("python3"),
        QStringList{"-c",
                    "import sys, zipfile, json, hashlib\n"
                    "target, old = sys.argv[1], sys.argv[2]\n"
                    "pairs = sys.argv[3:]\n"
                    "with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                    "    files = []\n"
                    "    for name, path in zip(pairs[::2], pairs[1::2]):\n"
                    "        data = open(path, 'rb').read()\n"
                    "        z.writestr(name, data)\n"
                    "        files.append({'name': name, 'size': len(data),\n"
                    "                      'sha256': hashlib.sha256(data).hexdigest()})\n"
                    "    if old:\n"
                    "        m = json.loads(zipfile.ZipFile(old).read('manifest.json'))\n"
                    "        m['files'] = files\n"
                    "        z.writestr('manifest.json', json.dumps(m))\n",
                    target, manifest_from} +
            pairs);
    QVERIFY2(r.code == 0, qPrintable(r.err));
}

}  // namespace

void TestCli::damaged_database_gives_no_backup() {
    DataRoot data;
    data.start();
    const QString good = data.file(QStringLiteral("night.klbackup"));
    const QString full = data.file(QStringLiteral("night.zip"));
    // Both kinds of backup are made before the damage, so their bytes can be compared after the
    // refused attempts.
    QCOMPARE(kronlist(data.with({"backup", good})).code, 0);
    QCOMPARE(kronlist(data.with({"backup", "--full", full})).code, 0);
    const QByteArray good_bytes = bytes_of(good);
    const QByteArray full_bytes = bytes_of(full);
    damage_an_index(data.db());

    for (const QStringList& args : {QStringList{"backup", good, "--force"},
                                    QStringList{"backup", full, "--full", "--force"}}) {
        const Result r = kronlist(data.with(args));
        QCOMPARE(r.code, 1);
        // The message says no copy was saved and points to the check command and to the automatic
        // copies.
        QVERIFY2(r.err.contains(QStringLiteral("База данных повреждена: копия не сохранена.")) &&
                     r.err.contains(QStringLiteral("kronlist check")) &&
                     r.err.contains(QStringLiteral("автокопи")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    // With --force given, the refused backups still leave the earlier files byte for byte.
    QVERIFY(bytes_of(good) == good_bytes);
    QVERIFY(bytes_of(full) == full_bytes);
    QCOMPARE(kronlist(data.with({"check"})).code, 1);

    // A portable backup whose database entry is damaged but matches its checksum: inspect
    // applies the restore's own test, and the restore refuses it too.
    const QString damaged = data.file(QStringLiteral("damaged.klbackup"));
    // The manifest is copied from the good backup with its file list recomputed, so the digest
    // matches the damaged database and only opening it can tell.
    write_archive(damaged, {{"database/kronlist.sqlite3", data.db()}}, good);
    Result r = kronlist({"inspect", damaged});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("не восстановится")), qPrintable(r.out + r.err));
    // Inspect gives no word claiming the copy is whole.
    QVERIFY(!r.out.contains(QStringLiteral("цел")));
    DataRoot target;
    target.start();
    QCOMPARE(kronlist(target.with({"restore", damaged, "--yes"})).code, 1);
}

void TestCli::archives_show_what_they_hold() {
    DataRoot data;
    data.start();
    const QString full = data.file(QStringLiteral("full.zip"));
    const QString portable = data.file(QStringLiteral("copy.klbackup"));
    QCOMPARE(kronlist(data.with({"backup", "--full", full})).code, 0);
    QCOMPARE(kronlist(data.with({"backup", portable})).code, 0);
    const QString db = data.file(QStringLiteral("db.sqlite3"));
    {
        QProcess unzip;
        // unzip -p writes the entry's bytes to standard output, which goes straight into the file.
        unzip.setStandardOutputFile(db);
        unzip.start("unzip", {"-p", full, "database/kronlist.sqlite3"});
        QVERIFY(unzip.waitForFinished());
    }
    const QString empty = data.file(QStringLiteral("empty"));
    write_bytes(empty, {});
    const QString lies = data.file(QStringLiteral("lies.json"));
    // The figures here disagree with the archive: 99999 clients and a negative count of photo
    // records.
    write_bytes(lies, R"({"app": "Кронлист", "version": "9.9", "created_at": "2026-01-01T00:00:00",
                         "database": "database/kronlist.sqlite3", "clients": 99999,
                         "photos": 0, "photo_records": -5})");

    // Two database entries, an empty one first: refused by inspect and restore alike.
    const QString twice = data.file(QStringLiteral("twice.zip"));
    // The same entry name twice, an empty file first, so a reader that takes either one alone
    // would see different data.
    write_archive(twice, {{"database/kronlist.sqlite3", empty},
                          {"database/kronlist.sqlite3", db},
                          {"backup_manifest.json", lies}});
    Result r = kronlist({"inspect", twice});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("дважды")), qPrintable(r.err));
    DataRoot target;
    target.start();
    // The target's rows are taken before the refused restore and compared after it.
    const QString before = data_of(target.db());
    r = kronlist(target.with({"restore", twice, "--yes"}));
    QCOMPARE(r.code, 1);
    QCOMPARE(data_of(target.db()), before);

    // A manifest that invents figures: the archive's own are shown, with a warning.
    const QString invented = data.file(QStringLiteral("invented.zip"));
    write_archive(invented, {{"database/kronlist.sqlite3", db}, {"backup_manifest.json", lies}});
    r = kronlist({"inspect", invented});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The counts shown come from the database in the archive: two clients and no photo records.
    QVERIFY2(r.out.contains(QStringLiteral("Клиентов: 2\n")) &&
                 r.out.contains(QStringLiteral("Записей о фотографиях: 0\n")),
             qPrintable(r.out));
    // The warning quotes the manifest's figures next to the archive's own, including the negative
    // one.
    QVERIFY2(r.out.contains(QStringLiteral("Внимание: В описании копии клиентов: 99999, в самой "
                                           "копии: 2.")) &&
                 r.out.contains(QStringLiteral("записей о фотографиях: -5")),
             qPrintable(r.out));

    // The portable file's description likewise (it is not covered by the checksums).
    const QString python =
        "import sys, zipfile, json\n"
        "src, dst = sys.argv[1], sys.argv[2]\n"
        "with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as b:\n"
        "    for i in a.infolist():\n"
        "        data = a.read(i.filename)\n"
        "        if i.filename == 'manifest.json':\n"
        "            m = json.loads(data); m['counts']['clients'] = 99999; data = json.dumps(m)\n"
        "        b.writestr(i.filename, data)\n";
    const QString invented_portable = data.file(QStringLiteral("invented.klbackup"));
    // The script copies every entry and changes only the client count in manifest.json; the
    // digests of the other entries still match.
    QCOMPARE(run_program("python3", {"-c", python, portable, invented_portable}).code, 0);
    r = kronlist({"inspect", invented_portable});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The real count of 2 is shown, and the manifest's 99999 appears in the warning.
    QVERIFY2(r.out.contains(QStringLiteral("Клиентов: 2\n")) &&
                 r.out.contains(QStringLiteral("клиентов: 99999")),
             qPrintable(r.out));
}

void TestCli::amounts_beyond_the_largest_are_refused() {
    DataRoot data;
    data.start();
    // Written behind the program's back: two received amounts whose sum passes 2^63.
    sql(data.db(),
        "UPDATE jobs SET paid_kopecks = 9223372036854775800 - id, job_date = '2025-06-01'");
    const QStringList period = {"--from", "2025-01-01", "--to", "2025-12-31"};
    const QString csv = data.file(QStringLiteral("money.csv"));
    Result r = kronlist(data.with(QStringList{"export", "8", "--csv", csv} + period));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Сумма слишком велика")), qPrintable(r.err));
    // The failed export leaves no file behind.
    QVERIFY(!QFileInfo::exists(csv));
    // Such a database would not restore, so neither a backup nor a restore takes it.
    QCOMPARE(kronlist(data.with({"backup", data.file("x.klbackup")})).code, 1);
    r = kronlist(data.with({"check"}));
    QCOMPARE(r.code, 1);
    // Check's report contains this amount as written in its own format.
    QVERIFY2(r.out.contains(QStringLiteral("999 999 999,99")), qPrintable(r.out));
    DataRoot target;
    target.start();
    QCOMPARE(kronlist(target.with({"restore", data.db(), "--yes"})).code, 1);
    // 100000000000 kopecks is 1 000 000 000,00. The target's amounts stay below it, so the refused
    // restore brought none of the source's values.
    QCOMPARE(sql(target.db(), "SELECT MAX(paid_kopecks) < 100000000000 FROM jobs"),
             QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestCli)
void TestCli::restore_over_a_damaged_database_data() {
    // Three forms of backup: a portable file, a full archive and the bare database file.
    QTest::addColumn<QString>("kind");
    QTest::newRow("portable backup") << "klbackup";
    QTest::newRow("full archive") << "zip";
    QTest::newRow("database file") << "sqlite3";
}

// The database cannot be opened: the restore keeps the damaged file aside, as the window does,
// and puts the backup's data in place.
void TestCli::restore_over_a_damaged_database() {
    QFETCH(QString, kind);
    DataRoot source;
    source.start();
    QString file = source.db();
    // For the file kinds a copy is written first; for the database kind the source file itself is
    // the backup, and check only confirms it opens.
    if (kind != "sqlite3") {
        file = source.file("copy." + kind);
        const QStringList args = kind == "zip" ? QStringList{"backup", "--full", file}
                                               : QStringList{"backup", file};
        const Result made = kronlist(source.with(args));
        QVERIFY2(made.code == 0, qPrintable(made.err));
    } else {
        QCOMPARE(kronlist(source.with({"check"})).code, 0);
    }
    // Client 1 is renamed after the first copy. The copies are then written again with --force, so
    // every form holds the new name and the compared rows can only match if they came from the
    // copy.
    sql(source.db(), "UPDATE clients SET name = 'Из копии' WHERE id = 1");
    if (kind != "sqlite3") {
        const QStringList args = kind == "zip" ? QStringList{"backup", "--full", "--force", file}
                                               : QStringList{"backup", "--force", file};
        QCOMPARE(kronlist(source.with(args)).code, 0);
    }

    DataRoot target;
    target.start();
    QCOMPARE(kronlist(target.with({"check"})).code, 0);
    // A fixed byte pattern, so the file set aside can be compared with exactly what was written.
    QByteArray noise(16384, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    {
        QFile db(target.db());
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.write(noise);
    }
    // Without its -wal and -shm files, SQLite reads only the noise, and check must fail.
    QFile::remove(target.db() + "-wal");
    QFile::remove(target.db() + "-shm");
    QCOMPARE(kronlist(target.with({"check"})).code, 1);

    const Result r = kronlist(target.with({"restore", file, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Данные восстановлены")), qPrintable(r.out));
    QCOMPARE(data_of(target.db()), data_of(source.db()));
    QCOMPARE(sql(target.db(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The damaged file is kept in Data under a name starting with "kronlist повреждён". Exactly
    // one such file is there, and the restore's output names it.
    const QStringList kept = QDir(target.root + "/Data").entryList({"kronlist повреждён *"});
    QCOMPARE(kept.size(), 1);
    QVERIFY(r.out.contains(kept.first()));
    QFile aside(target.root + "/Data/" + kept.first());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The file set aside holds the noise unchanged.
    QCOMPARE(aside.readAll(), noise);
    QCOMPARE(kronlist(target.with({"check"})).code, 0);
}

// Papers issued from the command line: numbered per kind, readable by pdftotext and unzip,
// refused for bad jobs, and a failed write issues nothing.
void TestCli::client_papers_issued_and_listed() {
    DataRoot d;
    d.start();
    // Listing papers on a fresh database succeeds before any paper exists.
    QCOMPARE(kronlist(d.with({"papers"})).code, 0);
    // The HTML-like name checks that tags are printed as text. Jobs 601 and 602 belong to client
    // 501, and 603 belongs to client 502.
    sql(d.db(),
        "INSERT INTO clients (id, name, town, address) VALUES (501, 'Иванова <b>Мария</b>',"
        " 'Зеленоград', 'ул. Лесная, 5');"
        "INSERT INTO clients (id, name) VALUES (502, 'Петров');"
        "INSERT INTO jobs (id, client_id, job_date, work_type, details, price, paid) VALUES"
        " (601, 501, '2026-12-01', 'Кронирование', 'Две липы', 12000, 2000),"
        " (602, 501, '2026-12-05', 'Вывоз порубочных остатков', '', 3000, 0),"
        " (603, 502, '2026-12-02', 'Консультация', '', 1000, 0);");
    const QString act = d.file("act.pdf");
    Result r = kronlist(d.with({"paper", "act", "--job", "601", "--job", "602", "--date",
                                "2026-12-17", "--pdf", act}));
    // The act covers jobs 601 and 602: 12000 + 3000 gives the total of 15 000,00, spelled out in
    // words as well.
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.trimmed(), "Акт выполненных работ № 1 от 17.12.2026: " +
                                  QDir::toNativeSeparators(act));
    // Lines may wrap anywhere on the page: compared without white space.
    const auto squeezed = [](QString text) { return text.remove(QRegularExpression("\\s")); };
    const QString text = squeezed(run_program("pdftotext", {"-enc", "UTF-8", act, "-"}).out);
    for (const QString& expected :
         QStringList{"Акт выполненных работ № 1 от 17.12.2026", "Иванова <b>Мария</b>",
          "Кронирование — Две липы", "Итого: 15 000,00", "Без НДС",
          "Пятнадцать тысяч рублей 00 копеек", "Исполнитель ________ /"})
        QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + "\n" + text));

    const QString invoice = d.file("invoice");
    // No suffix is given; the paper is written as invoice.docx.
    r = kronlist(d.with({"paper", "invoice", "--job", "601", "--date", "2026-12-18", "--docx",
                         invoice}));
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith("Счёт на оплату № 1 от 18.12.2026: "));
    QCOMPARE(run_program("unzip", {"-tq", invoice + ".docx"}).code, 0);
    // The expected sum of 10 000,00 is job 601's price of 12000 less the 2000 already paid.
    QVERIFY(run_program("unzip", {"-p", invoice + ".docx", "word/document.xml"})
                .out.contains("Всего на сумму: 10 000,00 ₽ (Десять тысяч рублей 00 копеек)"));

    // Bad usage and a failed write: nothing issued, no number used.
    const QList<QStringList> refused = {
        {"paper", "act", "--job", "601", "--job", "603", "--pdf", d.file("x.pdf")},
        {"paper", "act", "--job", "999", "--pdf", d.file("x.pdf")},
        {"paper", "act", "--pdf", d.file("x.pdf")},
        {"paper", "bill", "--job", "601", "--pdf", d.file("x.pdf")},
        {"paper", "act", "--job", "601", "--date", "2026-13-01", "--pdf", d.file("x.pdf")}};
    for (const QStringList& args : refused) QCOMPARE(kronlist(d.with(args)).code, 2);
    // A missing folder makes the write fail with exit 1.
    QCOMPARE(kronlist(d.with({"paper", "act", "--job", "601", "--date", "2026-12-19", "--pdf",
                              d.file("missing/x.pdf")}))
                 .code,
             1);
    QVERIFY(!QFile::exists(d.file("x.pdf")));
    // Only the act and the invoice were recorded; none of the refused or failed attempts added a
    // paper.
    QCOMPARE(sql(d.db(), "SELECT count(*) FROM client_papers"), QStringLiteral("2"));

    // The next act is number 2, so the failed write above used no number, and invoices count on
    // their own.
    r = kronlist(d.with({"paper", "act", "--job", "602", "--date", "2026-12-20", "--pdf",
                         d.file("act2.pdf")}));
    QVERIFY(r.out.startsWith("Акт выполненных работ № 2 от 20.12.2026"));
    r = kronlist(d.with({"papers", "--client", "501"}));
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.trimmed().split('\n');
    // Client 501 has three papers listed. The first line is the newest act for job 602's 3000,
    // with tab-separated fields.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "Акт выполненных работ\t№ 2\t20.12.2026\tИванова <b>Мария</b>\t3 000,00 ₽");
    // Client 502 has no papers, and nothing is printed for it.
    QCOMPARE(kronlist(d.with({"papers", "--client", "502"})).out, QString());
}

// The two kinds of backup the command writes, to base (a path below the test's folder).
static void backup_kind_rows(const QString& base) {
    // The first argument is a path relative to the test's temporary folder; the tests make it
    // absolute with DataRoot::file.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("portable backup") << QStringList{base + QStringLiteral(".klbackup")};
    // The full archive row carries --full after the path, so it has two arguments.
    QTest::newRow("full archive") << QStringList{base + QStringLiteral(".zip"),
                                                 QStringLiteral("--full")};
}

void TestCli::a_folder_without_access_is_told_data() {
    backup_kind_rows(QStringLiteral("закрыто/копия"));
}

// A folder the user may not write to is named as such, not as a full disk. Root may write
// anywhere, so under root the command runs as the unprivileged "nobody" (setpriv), which then
// owns the data root and is refused the target folder.
void TestCli::a_folder_without_access_is_told() {
#ifndef Q_OS_UNIX
    QSKIP("access is refused by the folder's owner and mode only on Unix here");
#else
    QFETCH(QStringList, args);
    DataRoot data;
    data.start();
    const QString closed = data.file(QStringLiteral("закрыто"));
    QVERIFY(QDir().mkpath(closed));
    // The relative target from the data row becomes a path inside the test's temporary folder.
    args[0] = data.file(args[0]);
    QStringList command{QStringLiteral(KRONLIST_EXECUTABLE)};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        const passwd* nobody = ::getpwnam("nobody");
        if (setpriv.isEmpty() || !nobody)
            QSKIP("running as root without setpriv or a user \"nobody\" to refuse access to");
        // setpriv switches to the unprivileged user and group and drops extra groups. env sets
        // HOME to the temporary folder before the program starts.
        command = QStringList{setpriv,
                              QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                              QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                              QStringLiteral("--clear-groups"),
                              QStringLiteral("--"),
                              QStringLiteral("env"),
                              QStringLiteral("HOME=") + data.dir.path()} +
                  command;
        // Mode 0705 on the temporary folder lets others enter and read it, so the unprivileged
        // user can reach the data root and the closed folder.
        QVERIFY(QFile::setPermissions(data.dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadOther |
                                                           QFile::ExeOther));
        // The data root is handed to the unprivileged user, who can then write the database and
        // logs but not the root-owned closed folder.
        const Result own = run_program(QStringLiteral("chown"),
                                       {QStringLiteral("-R"),
                                        QStringLiteral("%1:%2").arg(nobody->pw_uid).arg(nobody->pw_gid),
                                        data.root});
        QCOMPARE(own.code, 0);
        // If the program cannot even show its help as that user, the test is skipped rather than
        // failed.
        if (run_program(command.first(), command.mid(1) + QStringList{QStringLiteral("--help")})
                .code != 0)
            QSKIP("the program cannot be run as \"nobody\" from where it was built");
    } else {
        // Without root, owner read and execute only: the folder can be entered but nothing can be
        // created in it.
        QVERIFY(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    }
    const Result r = run_program(command.first(), command.mid(1) + data.with(QStringList{
                                                      QStringLiteral("backup")} + args));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Нет доступа к выбранной папке.")), qPrintable(r.err));
    // A refusal for lack of access must not be reported as a lack of free space.
    QVERIFY2(!r.err.contains(QStringLiteral("свободное место")), qPrintable(r.err));
    // The refused backup left no file, not even a hidden partial one, in the closed folder.
    QCOMPARE(QDir(closed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#endif
}

void TestCli::a_missing_photo_folder_gives_no_backup_data() {
    backup_kind_rows(QStringLiteral("копия"));
}

// Photo rows with no photo folder (a disk not mounted) would give a backup without a single
// picture that calls itself complete.
void TestCli::a_missing_photo_folder_gives_no_backup() {
    QFETCH(QStringList, args);
    DataRoot data;
    data.start();
    // One photo row on the first client, pointing into the photos folder.
    sql(data.db(), QStringLiteral("INSERT INTO photos (client_id, file_path, caption) VALUES "
                                  "((SELECT MIN(id) FROM clients), 'Photos/1/a.jpg', '')"));
    QCOMPARE(sql(data.db(), QStringLiteral("SELECT COUNT(*) FROM photos")), QStringLiteral("1"));
    const QString photos = data.root + QStringLiteral("/Data/Photos");
    // The photos folder is removed if present, so the database lists a photo while the folder is
    // missing.
    QVERIFY(!QFileInfo::exists(photos) || QDir(photos).removeRecursively());
    args[0] = data.file(args[0]);
    const Result r = kronlist(data.with(QStringList{QStringLiteral("backup")} + args));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Папка фотографий не найдена: ") +
                            QDir::toNativeSeparators(photos)),
             qPrintable(r.err));
    // The message gives both the missing folder and the number of photo records in the database.
    QVERIFY2(r.err.contains(QStringLiteral("В базе записей о фотографиях: 1")), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(args[0]));
    // Only the portable row has a single argument. --no-photos is then accepted and writes a
    // non-empty file. The full archive row is left out because --full with --no-photos is a usage
    // error.
    if (args.size() == 1) {
        const Result without = kronlist(
            data.with({QStringLiteral("backup"), args[0], QStringLiteral("--no-photos")}));
        QCOMPARE(without.code, 0);
        QVERIFY(QFileInfo(args[0]).size() > 0);
    }
}

#include "test_cli.moc"
