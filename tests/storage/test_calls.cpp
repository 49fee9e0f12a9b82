// The seasonal call list built from the jobs, and the outcomes recorded for its reminders.
#include <QtTest>
#include <memory>

#include "app/paths.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {
// Tests for Storage::call_reminders, the list built from jobs with a next contact date and joined
// with clients and saved outcomes in call_statuses, and for set_call_status and
// hide_call_reminder, which write those outcomes and mirror them into the reminders table. The
// helpers insert clients and jobs by plain SQL, so only the columns the tests need are set. init
// gives each test a new data root and Storage and empties clients, and cleanup closes the store
// before removing the root. restart reopens the same database file to check that saved state
// persists. The tests check the list order, NULL and empty dates, cancelled and archived rows, and
// filtering by date range.
const QString BOOKED = "Работа назначена";
const QString DECLINED = "Клиент отказался";
// Passed to PinnedClock so that processed_at, created_at and updated_at have exact expected
// values.
const QDateTime NOON(QDate(2025, 3, 10), QTime(12, 0, 0));
}  // namespace

class TestCalls : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;

    // Phone and town are fixed, and a null trees argument is stored as an empty string, so trees
    // is NULL only when a test sets it directly.
    long long client(const QString& name, const QString& trees = QString()) {
        return sql_exec(store->conn,
                        "INSERT INTO clients (name, phone, town, trees) VALUES (?, '+7 900', "
                        "'Истра', ?)",
                        {name, trees.isNull() ? QString("") : trees})
            .lastInsertId()
            .toLongLong();
    }
    // next_contact is a QVariant so that a test can pass a real SQL NULL as well as text; job_date
    // and work_type are fixed.
    long long job(long long client_id, const QVariant& next_contact,
                  const QString& status = "Запланировано", const QString& details = "",
                  const QString& comment = "") {
        return sql_exec(
                   store->conn,
                   "INSERT INTO jobs (client_id, job_date, status, work_type, details, comment, "
                   "next_contact) VALUES (?, '2025-01-01', ?, 'Кронирование', ?, ?, ?)",
                   {client_id, status, details, comment, next_contact})
            .lastInsertId()
            .toLongLong();
    }
    // Job ids in the order call_reminders returns them; the order tests compare whole sequences.
    QVector<long long> listed_jobs() {
        QVector<long long> ids;
        for (const CallReminder& r : store->call_reminders()) ids << r.job_id;
        return ids;
    }
    // Returns the first reminder for the job, or a default CallReminder when it is not listed.
    CallReminder listed(long long job_id) {
        for (const CallReminder& r : store->call_reminders())
            if (r.job_id == job_id) return r;
        return {};
    }
    // A saved outcome is looked up by kind, client, job and reminder date, so the same job with a
    // different date finds no row.
    OptRow saved(const CallReminder& r) {
        return store->call_status(r.kind, r.client_id, r.job_id, r.date);
    }
    // The old store is reset first, so its connection is closed before the same file is opened
    // again.
    void restart() {
        store.reset();
        store = std::make_unique<Storage>(app_paths().DB_PATH);
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>(app_paths().DB_PATH);
        // The demo clients would add reminders of their own.
        sql_exec(store->conn, "DELETE FROM clients");
    }
    void cleanup() {
        store.reset();
        root.reset();
    }

    // Only jobs with a usable next contact date and not cancelled are listed; the archived
    // client's job still appears.
    void list_holds_jobs_with_a_next_contact() {
        const long long garden = client("Сад", "Яблони");
        const long long details =
            job(garden, "2025-04-01", "Выполнено", "Обрезка яблонь", "Позвонить");
        const long long comment =
            job(garden, "2025-04-02", "Запланировано", "", "Позвонить вечером");
        const long long trees = job(garden, "2025-04-03");
        // A cancelled job, an empty date and a NULL date are all left out of the list.
        job(garden, "2025-04-04", "Отменено");
        job(garden, "");
        job(garden, QVariant(QMetaType::fromType<QString>()));  // NULL
        const long long archived = client("Архивный");
        sql_exec(store->conn, "UPDATE clients SET archived_at = '2025-01-01T00:00:00' WHERE id = ?",
                 {archived});
        const long long archived_job = job(archived, "2020-01-01");

        const QVector<CallReminder> list = store->call_reminders();

        // The archived client's job has the earliest date, so it comes first, then the garden jobs
        // by date.
        QCOMPARE(listed_jobs(), (QVector<long long>{archived_job, details, comment, trees}));
        // Index 1 is the details job, the first of the garden client's jobs.
        const CallReminder& first = list.at(1);
        QCOMPARE(first.kind, QString("Работа"));
        QCOMPARE(first.client_id, garden);
        QCOMPARE(first.date, QString("2025-04-01"));
        QCOMPARE(first.client_name, QString("Сад"));
        QCOMPARE(first.phone, QString("+7 900"));
        QCOMPARE(first.town, QString("Истра"));
        QCOMPARE(first.title, QString("Кронирование"));
        QCOMPARE(first.trees, QString("Яблони"));
        // With no saved row, call_status is a null QString rather than some default status.
        QCOMPARE(first.call_status, QString());
        // details: the job's details, else its comment, else the client's trees
        QCOMPARE(list.at(1).details, QString("Обрезка яблонь"));
        QCOMPARE(list.at(2).details, QString("Позвонить вечером"));
        QCOMPARE(list.at(3).details, QString("Яблони"));
    }

    // Unprocessed reminders come first, in date order; a date with month 13 is not valid and goes
    // after every valid one; equal dates keep insertion order.
    void order_is_status_then_valid_date_then_date() {
        const long long c = client("Порядок");
        const long long a = job(c, "2025-01-05");
        const long long invalid = job(c, "2025-13-01");
        const long long b = job(c, "2025-02-01");
        const long long b_twin = job(c, "2025-02-01");
        const long long d = job(c, "2025-04-01");
        const long long booked = job(c, "2026-01-01");
        QCOMPARE(listed_jobs(), (QVector<long long>{a, b, b_twin, d, booked, invalid}));

        // Booking moves a reminder behind all unprocessed ones, including the one with the invalid
        // date.
        store->set_call_status(listed(booked), BOOKED);
        QCOMPARE(listed_jobs(), (QVector<long long>{a, b, b_twin, d, invalid, booked}));
        // Once both are booked, the valid date again sorts before the invalid one within the
        // booked group.
        store->set_call_status(listed(invalid), BOOKED);
        QCOMPARE(listed_jobs(), (QVector<long long>{a, b, b_twin, d, booked, invalid}));
        // Declining the first of the unprocessed ones moves it behind the rest and every booked
        // one.
        store->set_call_status(listed(a), DECLINED);
        QCOMPARE(listed_jobs(), (QVector<long long>{b, b_twin, d, booked, invalid, a}));
        // This job had the earliest date, yet with another status it now comes after the declined
        // one.
        store->set_call_status(listed(b), "Перезвонить позже");
        QCOMPARE(listed_jobs(), (QVector<long long>{b_twin, d, booked, invalid, a, b}));
    }

    void set_call_status_records_and_clears() {
        const long long c = client("Статус");
        const long long j = job(c, "2025-03-20");
        const long long other = job(c, "2025-03-21");
        // Creates reminders rows for two jobs and one for the client alone, so the mirroring can
        // be checked row by row.
        portable_model::upsert_reminder(store->conn, c, j, "2025-03-20");
        portable_model::upsert_reminder(store->conn, c, other, "2025-03-21");
        portable_model::upsert_reminder(store->conn, c, std::nullopt, "2025-03-25");
        const CallReminder r = listed(j);
        {
            const PinnedClock clock(NOON);
            store->set_call_status(r, BOOKED);
        }
        OptRow row = saved(r);
        QVERIFY(row);
        QCOMPARE(row->text("status"), BOOKED);
        QCOMPARE(row->text("result"), BOOKED);
        // processed_at holds the full pinned time, while last_call_at holds only its date part.
        QCOMPARE(row->text("processed_at"), QString("2025-03-10T12:00:00"));
        QCOMPARE(row->text("last_call_at"), QString("2025-03-10"));
        QCOMPARE(row->integer("hidden"), 0);
        // 36 characters is the length of a UUID in its hyphenated text form.
        QCOMPARE(row->text("uuid").size(), 36);
        QCOMPARE(row->text("created_at"), QString("2025-03-10T12:00:00"));
        const QString uuid = row->text("uuid");
        QCOMPARE(listed(j).call_status, BOOKED);
        QCOMPARE(listed(j).processed_at, QString("2025-03-10T12:00:00"));
        OptRow mirror = store->row("SELECT * FROM reminders WHERE job_id = ?", {j});
        QCOMPARE(mirror->text("status"), BOOKED);
        QCOMPARE(mirror->text("last_call_at"), QString("2025-03-10"));
        QCOMPARE(mirror->text("updated_at"), QString("2025-03-10T12:00:00"));
        // Only the row matching this job and date is mirrored; the other job's row and the
        // client's own row keep an empty status.
        QCOMPARE(
            store->row("SELECT status FROM reminders WHERE job_id = ?", {other})->text("status"),
            QString(""));
        QCOMPARE(store->row("SELECT status FROM reminders WHERE job_id IS NULL")->text("status"),
                 QString(""));

        // The comment is set directly so the clear below can be shown to keep it.
        sql_exec(store->conn, "UPDATE call_statuses SET comment = 'перезвонить' WHERE id = ?",
                 {row->integer("id")});
        {
            const PinnedClock clock(NOON.addDays(1));
            // An empty status clears status, result, processed_at and last_call_at, but keeps
            // comment, uuid and created_at; updated_at moves to the new pinned time.
            store->set_call_status(r, "");
        }
        row = saved(r);
        QVERIFY(row);
        QCOMPARE(row->text("status"), QString(""));
        QCOMPARE(row->text("processed_at"), QString(""));
        QCOMPARE(row->text("last_call_at"), QString(""));
        QCOMPARE(row->text("result"), QString(""));
        QCOMPARE(row->text("comment"), QString("перезвонить"));
        QCOMPARE(row->text("uuid"), uuid);
        QCOMPARE(row->text("created_at"), QString("2025-03-10T12:00:00"));
        QCOMPARE(row->text("updated_at"), QString("2025-03-11T12:00:00"));
        QCOMPARE(listed(j).comment, QString("перезвонить"));
        mirror = store->row("SELECT * FROM reminders WHERE job_id = ?", {j});
        QCOMPARE(mirror->text("status"), QString(""));
        QCOMPARE(mirror->text("processed_at"), QString(""));
        QCOMPARE(mirror->text("updated_at"), QString("2025-03-11T12:00:00"));
        // Clearing updated the existing row; neither call added a row of its own.
        QCOMPARE(store->rows("SELECT * FROM call_statuses").size(), 1);

        // A reminder of the client itself (no job) is kept as job 0 and mirrors to the client's
        // row.
        CallReminder own;
        own.client_id = c;
        own.date = "2025-03-25";
        store->set_call_status(own, DECLINED);
        // The client's own reminder is stored with job id 0, and its mirror is the reminders row
        // whose job_id is NULL.
        QCOMPARE(store->call_status("Работа", c, 0, "2025-03-25")->text("status"), DECLINED);
        QCOMPARE(store->row("SELECT status FROM reminders WHERE job_id IS NULL")->text("status"),
                 DECLINED);
        QCOMPARE(
            store->row("SELECT status FROM reminders WHERE job_id = ?", {other})->text("status"),
            QString(""));
    }

    // Hiding is tied to the job and its date: the reminder stays hidden across restarts and
    // returns when the date changes.
    void hidden_reminder_stays_hidden_until_its_date_changes() {
        const long long c = client("Скрытый");
        const long long j = job(c, "2025-05-01");
        const long long fresh = job(c, "2025-05-02");
        portable_model::upsert_reminder(store->conn, c, j, "2025-05-01");
        store->set_call_status(listed(j), BOOKED);
        const CallReminder r = listed(j);

        store->hide_call_reminder(r);

        // The hidden reminder leaves the list; the never-processed one stays.
        QCOMPARE(listed_jobs(), QVector<long long>{fresh});
        const OptRow row = saved(r);
        // Hiding sets the flag without touching the saved status, and sets the same flag on the
        // reminders mirror.
        QCOMPARE(row->integer("hidden"), 1);
        QCOMPARE(row->text("status"), BOOKED);
        QCOMPARE(
            store->row("SELECT hidden FROM reminders WHERE job_id = ?", {j})->integer("hidden"), 1);

        // Hiding one never processed writes a row of its own.
        store->hide_call_reminder(listed(fresh));
        QVERIFY(listed_jobs().isEmpty());
        // Hiding a reminder with no saved outcome creates a call_statuses row with an empty
        // status.
        QCOMPARE(store->call_status("Работа", c, fresh, "2025-05-02")->text("status"), QString(""));

        // After reopening the file, both reminders are still hidden, so the flag lives in the
        // database.
        restart();
        QVERIFY(listed_jobs().isEmpty());

        sql_exec(store->conn, "UPDATE jobs SET next_contact = '2025-06-01' WHERE id = ?", {j});
        // The new date matches no saved row, so the job is listed again with no status and no
        // processed time.
        QCOMPARE(listed_jobs(), QVector<long long>{j});
        const CallReminder again = listed(j);
        QCOMPARE(again.date, QString("2025-06-01"));
        QCOMPARE(again.call_status, QString());
        QCOMPARE(again.processed_at, QString());
        // The same date set back finds the removed outcome again.
        sql_exec(store->conn, "UPDATE jobs SET next_contact = '2025-05-01' WHERE id = ?", {j});
        QVERIFY(listed_jobs().isEmpty());
    }

    // Cancelling takes the job off the list but does not delete its saved outcome, which shows
    // again once the job is scheduled.
    void cancelled_job_leaves_and_returns_in_its_saved_state() {
        const long long c = client("Отмена");
        const long long j = job(c, "2025-05-01");
        store->set_call_status(listed(j), DECLINED);
        sql_exec(store->conn, "UPDATE jobs SET status = 'Отменено' WHERE id = ?", {j});
        QVERIFY(listed_jobs().isEmpty());
        sql_exec(store->conn, "UPDATE jobs SET status = 'Запланировано' WHERE id = ?", {j});
        QCOMPARE(listed(j).call_status, DECLINED);
    }

    // The list is read through the sqlite3 handle; what it holds must equal what Qt's driver
    // reads from the same rows, NULLs, numbers in text columns and non-Latin text included.
    void typed_read_equals_the_qt_driver_read() {
        // Covers non-Latin text with an emoji, a NULL phone and a number stored in the text column
        // trees.
        const long long plain = client("Сад «Ёлочка» 🌲", "");
        sql_exec(store->conn, "UPDATE clients SET phone = NULL, trees = 12 WHERE id = ?", {plain});
        const long long other = client("Пётр", "Туи");
        const long long a = job(plain, "2025-04-01", "Выполнено", "", "");
        sql_exec(store->conn,
                 "UPDATE jobs SET details = NULL, comment = NULL, work_type = NULL "
                 "WHERE id = ?",
                 {a});
        const long long b = job(other, "2025-13-01", "Запланировано", "Обрезка", "");
        const long long c = job(other, "2025-04-01");
        const long long d = job(plain, "2025-05-02", "Выполнено", "", "Позвонить");
        job(other, "2025-04-03", "Отменено");
        // Gives the rows a booked status, a different status and a hidden one, so every join
        // column is exercised.
        store->set_call_status(listed(b), BOOKED);
        store->set_call_status(listed(c), "Перезвонить позже");
        store->hide_call_reminder(listed(d));
        const long long e = job(other, "2025-04-02");
        store->set_call_status(listed(e), DECLINED);

        // The reference read goes through Qt's driver: saved outcomes join on the job and the
        // contact date, and cancelled and hidden rows are excluded.
        const Rows expected = store->rows(
            "SELECT j.id, j.client_id, j.next_contact, j.work_type, j.details, j.comment, "
            "c.name, c.phone, c.town, c.trees, s.status, s.processed_at, s.last_call_at, "
            "s.result, s.comment AS call_comment FROM jobs j JOIN clients c ON c.id = j.client_id "
            "LEFT JOIN call_statuses s ON s.job_id = j.id AND s.call_date = j.next_contact "
            "WHERE j.status <> 'Отменено' AND COALESCE(s.hidden, 0) = 0");
        const QVector<CallReminder> list = store->call_reminders();
        QCOMPARE(list.size(), expected.size());
        // Four listed: a, b, c and e; d is hidden and the cancelled job is excluded.
        QCOMPARE(list.size(), 4);
        for (const CallReminder& r : list) {
            const auto row = std::find_if(expected.begin(), expected.end(), [&](const Row& x) {
                return x.integer("id") == r.job_id;
            });
            QVERIFY(row != expected.end());
            QCOMPARE(r.client_id, row->integer("client_id"));
            QCOMPARE(r.date, row->text("next_contact"));
            QCOMPARE(r.title, row->text("work_type"));
            QCOMPARE(r.client_name, row->text("name"));
            QCOMPARE(r.phone, row->text("phone"));
            QCOMPARE(r.town, row->text("town"));
            QCOMPARE(r.trees, row->text("trees"));
            // The same fallback the list uses: details, else comment, else the client's trees.
            const QString details = !row->text("details").isEmpty()   ? row->text("details")
                                    : !row->text("comment").isEmpty() ? row->text("comment")
                                                                      : row->text("trees");
            QCOMPARE(r.details, details);
            QCOMPARE(r.call_status, row->text("status"));
            QCOMPARE(r.processed_at, row->text("processed_at"));
            QCOMPARE(r.last_call_at, row->text("last_call_at"));
            QCOMPARE(r.result, row->text("result"));
            QCOMPARE(r.comment, row->text("call_comment"));
        }
        // The integer 12 in trees reads back as the text 12, and since a's details and comment are
        // NULL, details falls back to it.
        QCOMPARE(listed(a).trees, QString("12"));
        QCOMPARE(listed(a).details, QString("12"));
        QCOMPARE(listed(a).client_name, QString("Сад «Ёлочка» 🌲"));
    }

    // call_reminders_between must keep the full list's order and select by inclusive text
    // comparison of the dates.
    void reminders_between_two_dates_keep_the_list_order() {
        const long long c = client("Диапазон");
        // The value with a one-digit day is not a valid date, but as text it sorts between the
        // bounds, so it is included.
        for (const char* date : {"2025-03-31", "2025-04-01", "2025-04-15", "2025-04-15",
                                 "2025-04-1", "2025-04-30", "2025-05-01"})
            job(c, date);
        // The booked job also falls in the range; booking moves it in the order, which the result
        // must follow.
        store->set_call_status(listed(job(c, "2025-04-10")), BOOKED);
        const QVector<CallReminder> all = store->call_reminders();
        QVector<long long> expected;
        for (const CallReminder& r : all)
            if (r.date >= "2025-04-01" && r.date <= "2025-04-30") expected << r.job_id;
        QVector<long long> got;
        for (const CallReminder& r : store->call_reminders_between("2025-04-01", "2025-04-30"))
            got << r.job_id;
        QCOMPARE(got, expected);
        // Six match: five of the seven dates above fall inside the bounds, plus the booked one.
        QCOMPARE(got.size(), 6);
    }
};

QTEST_MAIN(TestCalls)
#include "test_calls.moc"
