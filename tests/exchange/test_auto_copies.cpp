// Automatic daily copies: which copies a long run of starts keeps, that nothing but the
// program's own copies is ever removed, that a killed copy leaves no file under the final name,
// that a copy taken while the window writes holds a committed state, and that recovery puts the
// copy in place while keeping the damaged file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <set>
#include <thread>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/clock.h"
#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "exchange/database_file.h"
#include "exchange/universal_backup.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {

void touch(const QString& path, const QByteArray& data = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList files_in(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// Clients with long notes, so the database spans many pages.
void add_clients(Storage& storage, int count, const QString& tag) {
    QSqlDatabase db = storage.conn;
    QVERIFY(db.transaction());
    for (int i = 0; i < count; ++i)
        sql_exec(db, QStringLiteral("INSERT INTO clients (name, town, note) VALUES (?, ?, ?)"),
                 {QStringLiteral("%1 %2").arg(tag).arg(i), tag, QString(400, QChar(u'ж'))});
    QVERIFY(db.commit());
}

long long copy_count(const QString& copy, const QString& where) {
    QTemporaryDir work;
    const QString db = work.filePath(QStringLiteral("c.sqlite3"));
    universal_backup::extract_database(copy, db);
    if (!usable_database(db)) return -1;
    return count_rows(db, where.toLatin1().constData());
}

}  // namespace

class TestAutoCopies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("day");  // invalid: not an automatic copy
        QTest::newRow("own") << "Кронлист автокопия 2026-12-16.klbackup" << QDate(2026, 12, 16);
        QTest::newRow("no such day") << "Кронлист автокопия 2026-02-30.klbackup" << QDate();
        QTest::newRow("short month") << "Кронлист автокопия 2026-2-03.klbackup" << QDate();
        QTest::newRow("manual") << "Kronlist_Backup_2026-12-16_1200.klbackup" << QDate();
        QTest::newRow("prefixed") << "копия Кронлист автокопия 2026-12-16.klbackup" << QDate();
        QTest::newRow("suffixed") << "Кронлист автокопия 2026-12-16.klbackup.bak" << QDate();
        QTest::newRow("temporary") << "Кронлист автокопия 2026-12-16.klbackup.part" << QDate();
        QTest::newRow("other case") << "кронлист автокопия 2026-12-16.klbackup" << QDate();
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QDate, day);
        const std::optional<QDate> parsed = auto_copies::day_of(name);
        QCOMPARE(parsed.value_or(QDate()), day);
        if (day.isValid()) QCOMPARE(auto_copies::file_name(day), name);
    }

    // 400 days of starts, the program not run on every day: after each start the folder holds
    // exactly the copies of the last 14 days it ran and the newest copy of each of the last 12
    // months, and the files that are not automatic copies are untouched.
    void retention_over_400_days() {
        TestDataRoot root;
        Storage storage;
        const QString folder = auto_copies::default_folder();
        const QStringList strangers = {
            QStringLiteral("Kronlist_Backup_2025-01-05_0930.klbackup"),
            QStringLiteral("notes.txt"),
            QStringLiteral("Кронлист автокопия 2025-02-30.klbackup"),
            QStringLiteral("Кронлист автокопия 2024-12-01.klbackup.old"),
        };
        for (const QString& name : strangers) touch(QDir(folder).filePath(name), "mine");

        const QDate first(2025, 1, 1);
        std::vector<QDate> run_days;
        for (int i = 0; i < 400; ++i) {
            const QDate day = first.addDays(i);
            // Weekends off, and a three-week holiday in the summer.
            if (day.dayOfWeek() >= 6 || (day >= QDate(2025, 7, 7) && day < QDate(2025, 7, 28)))
                continue;
            run_days.push_back(day);
            // Two starts on Mondays: the second one finds the copy made.
            for (int start = 0; start < (day.dayOfWeek() == 1 ? 2 : 1); ++start) {
                PinnedClock clock(QDateTime(day, QTime(8 + start, 30)));
                auto_copies::run_if_due(storage);
            }

            std::set<QDate> expected(run_days.end() - std::min<size_t>(run_days.size(), 14),
                                     run_days.end());
            for (int back = 0; back < 12; ++back) {
                const QDate month = QDate(day.year(), day.month(), 1).addMonths(-back);
                for (auto it = run_days.rbegin(); it != run_days.rend(); ++it)
                    if (it->year() == month.year() && it->month() == month.month()) {
                        expected.insert(*it);
                        break;
                    }
            }
            QStringList want = strangers;
            for (const QDate& d : expected) want << auto_copies::file_name(d);
            want.sort();
            QStringList have = files_in(folder);
            have.sort();
            QCOMPARE(have, want);
        }
        for (const QString& name : strangers)
            QCOMPARE(QFile(QDir(folder).filePath(name)).size(), 4);
        // The card's line: the day's first start made the copy.
        QCOMPARE(auto_copies::status_text(storage.setting(auto_copies::LAST_KEY)),
                 QStringLiteral("Последняя автокопия: ") +
                     QDateTime(run_days.back(), QTime(8, 30)).toString("dd.MM.yyyy HH:mm"));
    }

    void switched_off_or_elsewhere() {
        TestDataRoot root;
        Storage storage;
        PinnedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        storage.set_setting(auto_copies::ENABLED_KEY, QStringLiteral("0"));
        auto_copies::run_if_due(storage);
        QVERIFY(files_in(auto_copies::default_folder()).isEmpty());

        QTemporaryDir chosen;
        storage.set_setting(auto_copies::ENABLED_KEY, QStringLiteral("1"));
        storage.set_setting(auto_copies::FOLDER_KEY, chosen.path());
        auto_copies::run_if_due(storage);
        QCOMPARE(files_in(chosen.path()), QStringList{auto_copies::file_name(QDate(2026, 3, 2))});
        QVERIFY(files_in(auto_copies::default_folder()).isEmpty());
    }

    void failure_is_recorded_not_thrown() {
        TestDataRoot root;
        Storage storage;
        {
            PinnedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
            auto_copies::run_if_due(storage);
        }
        // The chosen folder cannot be made: a file stands in its way.
        const QString blocked = QDir(root.path()).filePath(QStringLiteral("file"));
        touch(blocked);
        storage.set_setting(auto_copies::FOLDER_KEY, blocked + QStringLiteral("/copies"));
        PinnedClock clock(QDateTime(QDate(2026, 3, 3), QTime(11, 5)));
        auto_copies::run_if_due(storage);
        const QString text = auto_copies::status_text(storage.setting(auto_copies::LAST_KEY));
        QVERIFY2(text.startsWith(QStringLiteral("Автокопия не сделана 03.03.2026 11:05: ")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\nПоследняя автокопия: 02.03.2026 10:00")));
    }

#ifdef Q_OS_UNIX
    // The process dies half-way through writing the copy: nothing appears under the final name,
    // and the next start clears the leftovers and makes a good copy.
    void killed_copy_leaves_no_final_file() {
        TestDataRoot root;
        const QString folder = auto_copies::default_folder();
        {
            Storage storage;
            add_clients(storage, 4000, QStringLiteral("a"));
        }
        const QDateTime now(QDate(2026, 5, 4), QTime(9, 0));
        const QString final_path = QDir(folder).filePath(auto_copies::file_name(now.date()));
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            auto_copies::make_copy(app_paths().DB_PATH, folder, now, [](qint64 done, qint64) {
                if (done > 0) raise(SIGKILL);
                return true;
            });
            _exit(0);  // not reached when the copy reported any progress
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QVERIFY(!QFileInfo::exists(final_path));
        QVERIFY(!files_in(folder).isEmpty());  // the half-written temporary files

        const auto_copies::Outcome next =
            auto_copies::make_copy(app_paths().DB_PATH, folder, now.addSecs(60));
        QCOMPARE(next.status, auto_copies::Outcome::Made);
        QCOMPARE(files_in(folder), QStringList{auto_copies::file_name(now.date())});
        QCOMPARE(copy_count(final_path, QStringLiteral("clients")),
                 count_rows(app_paths().DB_PATH, "clients"));
    }
#endif

    // The window keeps saving while the copy is made on another thread: the copy's database is
    // whole and holds a committed state (every batch complete).
    void copy_while_saving_is_consistent() {
        TestDataRoot root;
        Storage storage;
        add_clients(storage, 2000, QStringLiteral("base"));
        const long long base = count_rows(storage.db_path, "clients");
        constexpr int BATCH = 7;
        std::atomic<bool> copying{true};
        auto_copies::Outcome outcome;
        const QString folder = auto_copies::default_folder();
        std::thread worker([&] {
            outcome = auto_copies::make_copy(storage.db_path, folder,
                                             QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
            copying = false;
        });
        int batches = 0;
        while (copying || batches < 3) {
            add_clients(storage, BATCH, QStringLiteral("batch%1").arg(batches++));
        }
        worker.join();
        QCOMPARE(outcome.status, auto_copies::Outcome::Made);
        const long long copied = copy_count(outcome.path, QStringLiteral("clients"));
        QVERIFY(copied >= base);
        QCOMPARE((copied - base) % BATCH, 0);
    }

    // Recovery without an open store: the damaged set is moved aside whole, the copy's
    // database takes its place, and a copy that does not load is passed over.
    void recover_keeps_damaged_file() {
        TestDataRoot root;
        const QString folder = auto_copies::default_folder();
        {
            Storage storage;
            add_clients(storage, 50, QStringLiteral("old"));
            PinnedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
            auto_copies::run_if_due(storage);
            add_clients(storage, 5, QStringLiteral("later"));
        }
        const long long in_copy = count_rows(app_paths().DB_PATH, "clients") - 5;
        // A newer "copy" that is no backup at all.
        touch(QDir(folder).filePath(auto_copies::file_name(QDate(2026, 4, 2))), "garbage");
        touch(app_paths().DB_PATH + QStringLiteral("-wal"), "wal");
        const QByteArray damaged(8192, 'Z');
        touch(app_paths().DB_PATH, damaged);

        const std::optional<auto_copies::Found> found =
            auto_copies::newest_usable(auto_copies::folders_for_recovery(app_paths().DB_PATH));
        QVERIFY(found);
        QCOMPARE(found->day, QDate(2026, 4, 1));

        PinnedClock clock(QDateTime(QDate(2026, 4, 3), QTime(7, 8, 9)));
        const QString aside = auto_copies::recover(found->path, app_paths().DB_PATH);
        QCOMPARE(QFileInfo(aside).fileName(),
                 QStringLiteral("kronlist повреждён 2026-04-03 07-08-09.sqlite3"));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QVERIFY(QFileInfo::exists(aside + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(app_paths().DB_PATH + QStringLiteral("-wal")));
        QVERIFY(usable_database(app_paths().DB_PATH));
        QCOMPARE(count_rows(app_paths().DB_PATH, "clients"), in_copy);
    }
};

QTEST_MAIN(TestAutoCopies)
#include "test_auto_copies.moc"
