// The command line through the built program, with no display: exit codes, files that the real
// readers (unzip, sqlite3) accept, restores that give back equal data, and the data lock.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "exchange/universal_backup.h"

namespace {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program with neither DISPLAY nor QT_QPA_PLATFORM, as a cron job would.
Result run_program(const QString& program, const QStringList& args, const QString& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!input.isEmpty()) p.write(input.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return {};
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1000;
    return {code, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

Result kronlist(const QStringList& args) {
    return run_program(QStringLiteral(KRONLIST_EXECUTABLE), args);
}

// The rows of the user's data as sqlite3 prints them, for comparing two databases.
QString data_of(const QString& db) {
    const QString sql = QStringLiteral(
        "SELECT * FROM clients ORDER BY id; SELECT * FROM jobs ORDER BY id;"
        "SELECT * FROM work_types ORDER BY id; SELECT * FROM settings ORDER BY key;"
        "SELECT * FROM photos ORDER BY id;");
    return run_program(QStringLiteral("sqlite3"), {db, sql}).out;
}

QString sql(const QString& db, const QString& statement) {
    return run_program(QStringLiteral("sqlite3"), {db, statement}).out.trimmed();
}

class DataRoot {
public:
    DataRoot() : root(dir.path() + QStringLiteral("/root")) {}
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
    void usage_data();
    void usage();
    void portable_backup_restores_equal_data();
    void full_archive_restores_equal_data();
    void bad_files_leave_the_data_alone();
    void web_import_skips_duplicates_unless_all();
    void check_and_money_export();
    void documents_exported_for_a_period();
    void writing_refused_while_the_window_holds_the_lock();
};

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
    QTest::newRow("restore asks nothing") << QStringList{"restore", "x.klbackup"} << 2 << "--yes";
    QTest::newRow("full has photos")
        << QStringList{"backup", "--full", "--no-photos", "x"} << 2 << "--full";
    const QStringList period = {"--from", "2025-01-01", "--to", "2025-12-31"};
    QTest::newRow("export: unknown document")
        << (QStringList{"export", "Смета", "x.pdf", "--pdf"} + period) << 2 << "Смета";
    QTest::newRow("export: document 11")
        << (QStringList{"export", "11", "x.pdf", "--pdf"} + period) << 2 << "Неизвестный документ";
    QTest::newRow("export: no such day")
        << QStringList{"export", "4",          "x.pdf", "--pdf",
                       "--from", "2025-02-30", "--to",  "2025-03-01"}
        << 2 << "--from";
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
}

void TestCli::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, shown);
    DataRoot data;
    const Result r = kronlist(data.with(args));
    QCOMPARE(r.code, code);
    QVERIFY2((code == 0 ? r.out : r.err).contains(shown), qPrintable(r.out + r.err));
    // Bad usage is refused before the data root is touched.
    if (code == 2) QVERIFY(!QFileInfo::exists(data.root));
}

void TestCli::portable_backup_restores_equal_data() {
    DataRoot source;
    const QString named = source.file(QStringLiteral("night.zip"));
    const QString written = source.file(QStringLiteral("night.klbackup"));
    Result r = kronlist(source.with({"backup", named}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Клиентов: 2")), qPrintable(r.out));
    QVERIFY(QFileInfo::exists(written));
    QVERIFY(!QFileInfo::exists(named));
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", written}).code, 0);

    // An existing file is replaced only when asked to.
    const QDateTime first = QFileInfo(written).lastModified();
    r = kronlist(source.with({"backup", named}));
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("--force")));
    QCOMPARE(QFileInfo(written).lastModified(), first);
    QCOMPARE(kronlist(source.with({"backup", named, "--force"})).code, 0);

    r = kronlist({"inspect", written});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));
    // The first run of the day made the day's automatic copy; check names it.
    QVERIFY2(r.out.contains(QStringLiteral("Последняя автокопия: ") +
                            QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
             qPrintable(r.out));
    // The origin is the system the copy was made on, as the window names it.
    QVERIFY2(r.out.contains(QStringLiteral("Источник: ") +
                            backup_origin(universal_backup::platform_id())),
             qPrintable(r.out));

    DataRoot target;
    r = kronlist(target.with({"restore", written, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Перенос базы завершён. Клиентов: 2.")),
             qPrintable(r.out));
    QCOMPARE(sql(target.db(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    QVERIFY(!data_of(source.db()).isEmpty());
    QCOMPARE(data_of(target.db()), data_of(source.db()));
}

void TestCli::full_archive_restores_equal_data() {
    DataRoot source;
    const QString archive = source.file(QStringLiteral("full.zip"));
    Result r = kronlist(source.with({"backup", "--full", source.file("full")}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(run_program(QStringLiteral("unzip"), {"-tq", archive}).code, 0);
    r = kronlist({"inspect", archive});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));

    DataRoot target;
    QCOMPARE(kronlist(target.with({"check"})).code, 0);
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
    r = kronlist(third.with({"restore", source.db(), "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(data_of(third.db()), data_of(source.db()));
}

void TestCli::bad_files_leave_the_data_alone() {
    DataRoot data;
    QCOMPARE(kronlist(data.with({"check"})).code, 0);
    const QString before = data_of(data.db());
    QFile text(data.file(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no database here\n");
    text.close();
    QFile::copy(text.fileName(), data.file(QStringLiteral("broken.klbackup")));
    QFile::copy(text.fileName(), data.file(QStringLiteral("broken.zip")));
    QFile::copy(text.fileName(), data.file(QStringLiteral("broken.JSON")));
    for (const QString name : {"notes.txt", "broken.klbackup", "broken.zip", "broken.JSON"}) {
        const Result r = kronlist(data.with({"restore", data.file(name), "--yes"}));
        QVERIFY2(r.code == 1, qPrintable(name));
        QVERIFY2(!r.err.isEmpty() && r.out.isEmpty(), qPrintable(name + r.out));
        QCOMPARE(data_of(data.db()), before);
    }
    QCOMPARE(kronlist({"inspect", data.file("broken.klbackup")}).code, 1);
    QCOMPARE(kronlist({"inspect", data.file("broken.zip")}).code, 1);
}

void TestCli::web_import_skips_duplicates_unless_all() {
    DataRoot data;
    const QString json = data.file(QStringLiteral("web.json"));
    QFile f(json);
    QVERIFY(f.open(QIODevice::WriteOnly));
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
    r = kronlist(data.with({"import-web", json}));
    QVERIFY2(r.out.contains(QStringLiteral("Пропущено дубликатов: 2")), qPrintable(r.out));
    r = kronlist(data.with({"import-web", json, "--all"}));
    QVERIFY2(r.out.contains(QStringLiteral("Добавлено клиентов: 1")), qPrintable(r.out));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM clients WHERE name = 'Пётр Ильич'"),
             QStringLiteral("2"));
}

void TestCli::check_and_money_export() {
    DataRoot data;
    Result r = kronlist(data.with({"check"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("Клиентов: 2")));

    // A bare name gets the file's extension.
    const QString csv = data.file(QStringLiteral("money.csv"));
    r = kronlist(data.with({"export-money", data.file(QStringLiteral("money"))}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBF"
                         "Дата;Клиент;Работа"));
    QCOMPARE(bytes.count("\r\n"), 1 + sql(data.db(), "SELECT COUNT(*) FROM jobs").toInt());

    // A job pointing at no client (written behind the program's back) is damage.
    sql(data.db(), "INSERT INTO jobs (client_id, job_date) VALUES (999, '2024-01-01')");
    r = kronlist(data.with({"check"}));
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.contains(QStringLiteral("нарушено записей: 1")));
}

// The demo data's two clients through "Список клиентов" (it ignores the period), by number and
// by title, in the three formats, each opened by its real reader.
void TestCli::documents_exported_for_a_period() {
    DataRoot data;
    QCOMPARE(kronlist(data.with({"check"})).code, 0);
    const QStringList clients =
        sql(data.db(), "SELECT name FROM clients WHERE archived_at IS NULL ORDER BY name")
            .split('\n');
    QCOMPARE(clients.size(), 2);
    const QStringList period = {"--from", "2025-01-01", "--to", "2025-12-31"};

    const QString pdf = data.file(QStringLiteral("клиенты.pdf"));
    Result r = kronlist(
        data.with(QStringList{"export", "7", "--pdf", data.file(QStringLiteral("клиенты"))} +
                  period));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Строк: 2")), qPrintable(r.out));
    // Without white space: narrow columns wrap their texts.
    const auto squeezed = [](QString text) { return text.remove(QRegularExpression("\\s")); };
    const QString text =
        squeezed(run_program(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"}).out);
    for (const QString& expected : QStringList{"Список клиентов", "Период: 01.01.2025 - 31.12.2025",
                                               "Имя", "Дата следующего обращения"} +
                                       clients)
        QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + " in:\n" + text));

    // A stored column order is the builder's default, and an export never writes one.
    sql(data.db(),
        "INSERT INTO settings (key, value) VALUES "
        "('columns_Список клиентов', '[\"Телефон\", \"Имя\"]')");
    const QString csv = data.file(QStringLiteral("клиенты.csv"));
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
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Телефон|Имя"));
    QVERIFY2(lines[1].endsWith('|' + clients[0]), qPrintable(lines[1]));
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
    QVERIFY(QDir().mkpath(folder));
    r = kronlist(data.with(QStringList{"export", "7", "--pdf", folder} + period));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.isEmpty() && r.err.contains(QStringLiteral("Не удалось")), qPrintable(r.err));
}

void TestCli::writing_refused_while_the_window_holds_the_lock() {
    DataRoot data;
    QCOMPARE(kronlist(data.with({"check"})).code, 0);
    const QString backup = data.file(QStringLiteral("copy.klbackup"));
    QCOMPARE(kronlist(data.with({"backup", backup})).code, 0);
    // A default setting gone: the full start-up puts it back, a reader beside the window not.
    sql(data.db(), "DELETE FROM settings WHERE key = 'arborist_city'");
    const QString before = data_of(data.db());

    QLockFile window(data.root + QStringLiteral("/Data/kronlist.lock"));
    QVERIFY(window.tryLock(0));
    for (const QStringList& args :
         {QStringList{"restore", backup, "--yes"}, QStringList{"import-web", backup}}) {
        const Result r = kronlist(data.with(args));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Закройте программу")), qPrintable(r.err));
    }
    Result r = kronlist(data.with({"backup", backup, "--force"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(kronlist(data.with({"check"})).code, 0);
    QCOMPARE(data_of(data.db()), before);

    window.unlock();
    r = kronlist(data.with({"restore", backup, "--yes"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(sql(data.db(), "SELECT COUNT(*) FROM settings WHERE key = 'arborist_city'"),
             QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
