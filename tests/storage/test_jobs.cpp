// Jobs: money in roubles and kopecks, next-contact dates, deletion, job rows, work types.
#include <QtTest>
#include <memory>

#include "app/paths.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

class TestJobs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;
    long long client = 0;

    Fields job_data(const QString& date, const QVariant& price) const {
        return {{"client_id", client},         {"job_date", date}, {"status", "Выполнено"},
                {"work_type", "Кронирование"}, {"price", price},   {"paid", 300},
                {"payment_method", "Перевод"}};
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>();
        sql_exec(store->conn, "DELETE FROM clients");  // the demo clients
        client = store->add_client({{"name", "Клиент"},
                                    {"phone", "+7 1"},
                                    {"town", "Луга"},
                                    {"next_contact", "2025-09-01"}});
    }
    void cleanup() {
        store.reset();
        root.reset();
    }

    void kopecks_follow_changed_roubles_only_data();
    void kopecks_follow_changed_roubles_only();
    void update_job_overwrites_and_records_next_contact();
    void delete_job_refused_while_it_has_photos();
    void job_rows_carry_client_columns_in_date_order();
    void work_types_data();
    void work_types();
};

void TestJobs::kopecks_follow_changed_roubles_only_data() {
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<long long>("price_kopecks");
    QTest::newRow("same roubles keep precise kopecks") << QVariant(1500) << 150050LL;
    QTest::newRow("same roubles with a fraction") << QVariant("1500.9") << 150050LL;
    QTest::newRow("changed roubles") << QVariant(1600) << 160000LL;
    QTest::newRow("missing price") << QVariant() << 0LL;
}

void TestJobs::kopecks_follow_changed_roubles_only() {
    QFETCH(QVariant, price);
    QFETCH(long long, price_kopecks);
    const long long id = store->add_job(job_data("2025-05-01", 1500.7));  // cut to 1500
    QCOMPARE(store->job(id)->integer("price"), 1500);
    QCOMPARE(store->job(id)->integer("price_kopecks"), 150000);
    QCOMPARE(store->job(id)->integer("paid_kopecks"), 30000);
    sql_exec(store->conn,
             "UPDATE jobs SET price_kopecks = 150050, paid_kopecks = 30099 WHERE id = ?", {id});
    Fields data = job_data("2025-05-01", price);
    if (!price.isValid()) data.remove("price");
    store->update_job(id, data);
    QCOMPARE(store->job(id)->integer("price_kopecks"), price_kopecks);
    QCOMPARE(store->job(id)->integer("paid_kopecks"), 30099);
}

void TestJobs::update_job_overwrites_and_records_next_contact() {
    // An earlier date still replaces the client's own.
    const long long id = store->add_job({{"client_id", client},
                                         {"job_date", "2025-05-01"},
                                         {"next_contact", "2025-07-01"},
                                         {"next_contact_reason", "подкормка"}});
    QCOMPARE(store->client(client)->text("next_contact"), QString("2025-07-01"));
    auto reminder = [&]() { return *store->row("SELECT * FROM reminders WHERE job_id = ?", {id}); };
    QCOMPARE(reminder().text("reason"), QString("подкормка"));

    store->update_job(id, {{"client_id", client}, {"job_date", "2025-05-02"}});
    const OptRow j = store->job(id);
    QCOMPARE(j->text("repeat_rule"), QString(""));  // every base column overwritten
    QCOMPARE(j->text("status"), QString(""));
    QCOMPARE(j->text("next_contact_reason"), QString("подкормка"));  // kept when not given
    QCOMPARE(reminder().text("due_date"), QString(""));
    QCOMPARE(reminder().text("updated_at"), j->text("updated_at"));
    QCOMPARE(store->client(client)->text("next_contact"), QString("2025-07-01"));

    store->update_job(id, {{"client_id", client},
                           {"job_date", "2025-05-02"},
                           {"next_contact", "2025-06-15"},
                           {"next_contact_reason", ""}});
    QCOMPARE(store->client(client)->text("next_contact"), QString("2025-06-15"));
    QCOMPARE(reminder().text("due_date"), QString("2025-06-15"));
    QCOMPARE(reminder().text("reason"), QString(""));
    QCOMPARE(store->rows("SELECT id FROM reminders WHERE job_id = ?", {id}).size(), 1);

    try {
        store->update_job(9999, {{"client_id", client}, {"job_date", "2025-01-01"}});
        QFAIL("no error");
    } catch (const StorageError& e) {
        QCOMPARE(e.message(), QString("Работа не найдена"));
    }
}

void TestJobs::delete_job_refused_while_it_has_photos() {
    const long long id = store->add_job(job_data("2025-05-01", 100));
    sql_exec(store->conn,
             "INSERT INTO photos (client_id, job_id, file_path) VALUES (?, ?, 'p.jpg')",
             {client, id});
    try {
        store->delete_job(id);
        QFAIL("no error");
    } catch (const StorageError& e) {
        QCOMPARE(e.message(), QString("У работы есть фотографии. Удалите их после подтверждения."));
    }
    QVERIFY(store->job(id));
    sql_exec(store->conn, "DELETE FROM photos");
    store->delete_job(id);
    QVERIFY(!store->job(id));
}

void TestJobs::job_rows_carry_client_columns_in_date_order() {
    const long long other = store->add_client({{"name", "Другой"}});
    const long long a = store->add_job(job_data("2025-05-01", 1));
    const long long b = store->add_job(job_data("2025-06-01", 1));
    const long long c = store->add_job(job_data("2025-05-01", 1));
    const long long d = store->add_job({{"client_id", other}, {"job_date", "2025-01-01"}});
    store->archive_client(other);
    QList<long long> ids;
    for (const Row& r : store->jobs()) ids << r.integer("id");
    QCOMPARE(ids, (QList<long long>{b, c, a, d}));
    QCOMPARE(store->jobs(other).size(), 1);
    const OptRow j = store->job(a);
    QCOMPARE(j->text("client_name"), QString("Клиент"));
    QCOMPARE(j->text("phone"), QString("+7 1"));
    QCOMPARE(j->text("town"), QString("Луга"));
    QVERIFY(j->contains("address") && j->contains("trees") && j->contains("expenses_kopecks"));
}

void TestJobs::work_types_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("count");
    const int n = WORK_TYPES.size();
    QTest::newRow("add existing") << true << "Кронирование" << true << n;
    QTest::newRow("add blanks") << true << "   " << false << n;
    QTest::newRow("add trimmed") << true << "  Побелка " << true << n + 1;
    QTest::newRow("add other case") << true << "кронирование" << true << n + 1;
    QTest::newRow("delete existing") << false << "Кронирование" << true << n - 1;
    QTest::newRow("delete with blank") << false << " Кронирование" << false << n;
    QTest::newRow("delete other case") << false << "кронирование" << false << n;
}

void TestJobs::work_types() {
    QFETCH(bool, add);
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(int, count);
    QCOMPARE(add ? store->add_work_type(name) : store->delete_work_type(name), result);
    const QStringList list = store->work_types();
    QCOMPARE(list.size(), count);
    QStringList sorted = list;
    std::sort(sorted.begin(), sorted.end());  // QString's operator< is code-point order
    QCOMPARE(list, sorted);
    if (add && result) QVERIFY(list.contains(name.trimmed()));
}

QTEST_GUILESS_MAIN(TestJobs)
#include "test_jobs.moc"
