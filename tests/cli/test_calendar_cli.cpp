// export-calendar through the built program: its usage errors, a data root without a database
// (nothing is made there), a target that cannot be written, and a file that Python's icalendar
// reads with the jobs that sqlite3 counts.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/paths.h"
#include "storage/storage.h"

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Python's icalendar module, as Debian ships it.
const QString PYTHON = QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const char* READ_EVENTS =
    "import sys, json, icalendar\n"
    "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
    "ev = cal.walk('VEVENT')\n"
    "print(json.dumps({'uids': sorted(str(e['UID']) for e in ev),\n"
    "  'complete': all(k in e for e in ev for k in ('UID', 'DTSTAMP', 'DTSTART')),\n"
    "  'jobs': sum(1 for e in ev if not str(e['SUMMARY']).startswith('Позвонить'))}))\n";

}  // namespace

class TestCalendarCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString root() const { return dir.filePath("root"); }
    Run kronlist(QStringList args) {
        return run(KRONLIST_EXECUTABLE, args << "--data-root" << root());
    }

private Q_SLOTS:
    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no file") << QStringList{"export-calendar"} << "нужен один файл";
        QTest::newRow("no such day")
            << QStringList{"export-calendar", "x.ics", "--from", "2025-02-30"} << "--from";
        QTest::newRow("not ISO") << QStringList{"export-calendar", "x.ics", "--to", "31.12.2025"}
                                 << "--to";
        QTest::newRow("backwards")
            << QStringList{"export-calendar", "x.ics", "--from", "2025-03-02", "--to", "2025-03-01"}
            << "Начало периода";
        QTest::newRow("option of another command")
            << QStringList{"export-calendar", "x.ics", "--pdf"} << "--pdf";
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        const Run r = kronlist(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(shown), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(root()));
    }

    // A reading command: where there is no database it says so and makes neither folder nor
    // database.
    void no_database_nothing_made() {
        const Run r = kronlist({"export-calendar", dir.filePath("x.ics")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("В папке %1 нет базы данных Кронлиста.")
                                      .arg(QDir::toNativeSeparators(root())));
        QVERIFY(!QFileInfo::exists(root()));
        QVERIFY(!QFileInfo::exists(dir.filePath("x.ics")));
    }

    void written_and_read_back() {
        {
            // A database with the two demo clients, as the window's first start makes it.
            init_paths(root());
            prepare_database_location();
            const Storage made(app_paths().DB_PATH);
        }
        const QString db = root() + "/Data/kronlist.sqlite3";
        // A cancelled job in the period, and one far out of it.
        QCOMPARE(run("sqlite3", {db,
                                 "INSERT INTO jobs (client_id, job_date, status, work_type) "
                                 "SELECT id, date('now'), 'Отменено', 'Кронирование' "
                                 "FROM clients LIMIT 1; INSERT INTO jobs (client_id, "
                                 "job_date, status) SELECT id, '2001-01-01', "
                                 "'Запланировано' FROM clients LIMIT 1;"})
                     .code,
                 0);
        const QString from = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
        const QString to = QDate::currentDate().addDays(365).toString(Qt::ISODate);
        const QString in_period =
            run("sqlite3", {db, QStringLiteral("SELECT count(*) FROM jobs WHERE job_date "
                                               "BETWEEN '%1' AND '%2' AND status <> 'Отменено'")
                                    .arg(from, to)})
                .out.trimmed();

        const QString path = dir.filePath("phone.ics");
        const Run r = kronlist({"export-calendar", path});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("Событий: 3 (работ: 2, звонков: 1).\n"), qPrintable(r.out));

        const Run first = run(PYTHON, {"-c", READ_EVENTS, path});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        const QJsonObject read = QJsonDocument::fromJson(first.out.toUtf8()).object();
        QVERIFY(read["complete"].toBool());
        QCOMPARE(QString::number(read["jobs"].toInt()), in_period);
        QCOMPARE(read["uids"].toArray().size(), 3);

        // Again, and over a period of its own: the same events keep their UIDs.
        QCOMPARE(kronlist({"export-calendar", path, "--from", from, "--to", to}).code, 0);
        QCOMPARE(QJsonDocument::fromJson(run(PYTHON, {"-c", READ_EVENTS, path}).out.toUtf8())
                     .object()["uids"],
                 read["uids"]);
        const Run old =
            kronlist({"export-calendar", path, "--from", "2001-01-01", "--to", "2001-01-01"});
        QVERIFY2(old.out.startsWith("Событий: 1 (работ: 1, звонков: 0)."), qPrintable(old.out));

        // A folder that is not there, or a folder in the file's place: exit 1, nothing written.
        const Run missing = kronlist({"export-calendar", dir.filePath("no/phone.ics")});
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.err.contains("Не удалось записать файл календаря"));
        QVERIFY(!QFileInfo::exists(dir.filePath("no")));
        QCOMPARE(kronlist({"export-calendar", dir.path()}).code, 1);
    }
};

QTEST_GUILESS_MAIN(TestCalendarCli)
#include "test_calendar_cli.moc"
