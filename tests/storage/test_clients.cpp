// Clients: search, edits with verification, demo data, deletion with photo clean-up.
#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "app/values.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {

QStringList names_of(const Rows& rows) {
    QStringList out;
    for (const Row& r : rows) out << r.text("name");
    return out;
}

QString log_text() {
    QFile f(app_paths().LOG_PATH);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}

}  // namespace

class TestClients : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>();
        sql_exec(store->conn, "DELETE FROM clients");  // the demo clients
    }
    void cleanup() {
        store.reset();
        root.reset();
    }

    void search_data();
    void search();
    void add_and_update_client();
    void update_client_verifies_its_write();
    void seed_only_into_empty_table();
    void delete_client_removes_only_own_photo_files();
};

void TestClients::search_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QStringList>("expected");
    // Code-point order: Latin first, Ё before А, small letters after capitals, ё after я.
    QTest::newRow("all, code-point order")
        << "" << false << QStringList{"Zeta", "Ёжиков", "Елкин",   "Иванова Мария",
                                      "Олег", "Сергей", "Тихонов", "ёжик"};
    QTest::newRow("case folded") << "  ИВАН " << false << QStringList{"Иванова Мария"};
    // "ё" and "е" are one letter to the search, either way round.
    QTest::newRow("ё finds е") << "ёлка" << false << QStringList{"Сергей"};
    QTest::newRow("е finds ё") << "елк" << false << QStringList{"Елкин", "Сергей"};
    QTest::newRow("phone by its digits") << "9110000001" << false << QStringList{"Иванова Мария"};
    QTest::newRow("leading 8 is 7") << "89110000001" << false << QStringList{"Иванова Мария"};
    QTest::newRow("second phone") << "555-44" << false << QStringList{"Елкин"};
    // "Садовая 12" is not in any text; its digits 12 are in Олег's phone only.
    QTest::newRow("digits rule") << "Садовая 12" << false << QStringList{"Олег"};
    QTest::newRow("job comment") << "КАЛИТКА" << false << QStringList{"Тихонов"};
    QTest::newRow("job work type and details")
        << "кронирование спил" << false << QStringList{"Тихонов"};
    QTest::newRow("contact method not searched") << "whatsapp" << false << QStringList{};
    QTest::newRow("archived hidden") << "архипов" << false << QStringList{};
    QTest::newRow("archived found") << "архипов" << true << QStringList{"Архипов"};
}

void TestClients::search() {
    QFETCH(QString, search);
    QFETCH(bool, archived);
    QFETCH(QStringList, expected);
    store->add_client({{"name", "Иванова Мария"},
                       {"phone", "+7 (911) 000-00-01"},
                       {"contact_method", "WhatsApp"}});
    store->add_client({{"name", "Елкин"}, {"phone2", "8 921 555-44-33"}});
    store->add_client({{"name", "Сергей"}, {"trees", "Старая ёлка у ворот"}});
    store->add_client(
        {{"name", "Zeta"}, {"address", "ул. Садовая, 12"}, {"phone", "+7 900 000 00 00"}});
    store->add_client({{"name", "Олег"}, {"phone", "+7 900 112-00-00"}});
    store->add_client({{"name", "ёжик"}});
    store->add_client({{"name", "Ёжиков"}});
    const long long tikhonov = store->add_client({{"name", "Тихонов"}});
    store->add_job({{"client_id", tikhonov},
                    {"job_date", "2025-05-01"},
                    {"work_type", "Кронирование"},
                    {"details", "спил"},
                    {"comment", "Калитка синяя"}});
    store->add_job({{"client_id", tikhonov}, {"job_date", "2025-05-02"}});
    store->archive_client(store->add_client({{"name", "Архипов"}}));
    QCOMPARE(names_of(store->clients(search, archived)), expected);
}

void TestClients::add_and_update_client() {
    const long long id = store->add_client({{"name", "Пётр"}, {"next_contact", "2025-06-01"}});
    OptRow c = store->client(id);
    QVERIFY(c);
    QCOMPARE(c->text("contact_method"), QString(""));  // no column default
    QVERIFY(!c->is_null("contact_method"));
    QCOMPARE(c->text("uuid").size(), 36);
    QCOMPARE(
        store->rows("SELECT due_date FROM reminders WHERE client_id = ?", {id})[0].text("due_date"),
        QString("2025-06-01"));

    store->update_client(id, {{"phone", "123"}, {"tree_count", 8}, {"next_contact", ""}});
    c = store->client(id);
    QCOMPARE(c->text("name"), QString("Пётр"));  // fields not given stay
    QCOMPARE(c->text("phone"), QString("123"));
    QCOMPARE(c->text("tree_count"), QString("8"));
    QCOMPARE(
        store->rows("SELECT due_date FROM reminders WHERE client_id = ?", {id})[0].text("due_date"),
        QString(""));

    store->archive_client(id);
    QVERIFY(!store->client(id)->text("archived_at").isEmpty());
    QCOMPARE(store->clients().size(), 0);
    store->restore_client(id);
    QVERIFY(store->client(id)->is_null("archived_at"));
    QCOMPARE(store->client_count(), 1);
}

void TestClients::update_client_verifies_its_write() {
    try {
        store->update_client(404, {{"name", "Никто"}});
        QFAIL("no error");
    } catch (const StorageError& e) {
        QCOMPARE(e.message(), QString("Клиент не найден в базе. Данные не записаны."));
    }
    QVERIFY(log_text().contains("Client save failed: id=404; update affected 0 rows"));

    // Something in the database changes the written value behind the program's back.
    const long long id = store->add_client({{"name", "Анна"}});
    sql_exec_plain(store->conn,
                   "CREATE TRIGGER spoil AFTER UPDATE OF note ON clients BEGIN"
                   " UPDATE clients SET note = 'другое', town = 'X' WHERE id = NEW.id; END");
    try {
        store->update_client(id, {{"note", "заметка"}, {"name", "Анна"}, {"town", "Тосно"}});
        QFAIL("no error");
    } catch (const StorageError& e) {
        QCOMPARE(e.message(), QString("Не удалось проверить сохранение карточки."));
    }
    QVERIFY(log_text().contains(
        QStringLiteral("Client save verification failed: id=%1; fields=['town', 'note']").arg(id)));
    QCOMPARE(store->client(id)->text("note"), QString("другое"));  // committed all the same
}

void TestClients::seed_only_into_empty_table() {
    PinnedClock clock(QDateTime(QDate(2025, 6, 10), QTime(12, 0)));
    store->seed();
    const Rows clients = store->clients();
    QCOMPARE(names_of(clients), (QStringList{"Игорь Соколов", "Ольга Смирнова"}));
    const Row& olga = clients[1];
    QCOMPARE(olga.text("phone"), QString("+7 911 000-00-01"));
    QCOMPARE(olga.text("contact_method"), QString("WhatsApp"));
    QCOMPARE(olga.text("next_contact"), QString("2025-06-24"));  // from her job, not +7 days
    QCOMPARE(clients[0].text("next_contact"), QString("2025-06-08"));
    const Rows jobs = store->jobs();
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs[0].text("client_name"), QString("Игорь Соколов"));
    QCOMPARE(jobs[0].text("job_date"), QString("2025-06-14"));
    QCOMPARE(jobs[0].text("work_type_uuid"), QString());  // not in the default list
    QCOMPARE(jobs[1].text("repeat_rule"), QString("Однократно"));
    QCOMPARE(jobs[1].integer("price_kopecks"), 1500000);
    QVERIFY(!jobs[1].text("work_type_uuid").isEmpty());
    QCOMPARE(store->rows("SELECT id FROM reminders").size(), 3);

    store->seed();  // not again
    QCOMPARE(store->client_count(), 2);
    store->archive_client(olga.integer("id"));
    sql_exec(store->conn, "DELETE FROM clients WHERE id <> ?", {olga.integer("id")});
    store->seed();  // an archived client counts
    QCOMPARE(store->client_count(), 1);
}

void TestClients::delete_client_removes_only_own_photo_files() {
    const long long id = store->add_client({{"name", "С фото"}});
    const long long job = store->add_job({{"client_id", id}, {"job_date", "2025-01-01"}});
    const QString own = QStringLiteral("Photos/%1/own.jpg").arg(id);
    const QString of_job = QStringLiteral("Photos/%1/job.jpg").arg(id);
    const QString outside = QDir(root->path()).filePath("mine.jpg");
    const QString link = QStringLiteral("Photos/%1/link.jpg").arg(id);
    for (const QString& f :
         {store->photo_path(own), store->photo_path(of_job), outside, store->thumbnail_path(own)})
        touch(f);
    QVERIFY(QFile::link(outside, store->photo_path(link)));
    for (const QString& p : {own, outside, link, QStringLiteral("Photos/missing.jpg")})
        sql_exec(store->conn, "INSERT INTO photos (client_id, file_path) VALUES (?, ?)", {id, p});
    sql_exec(store->conn, "INSERT INTO photos (client_id, job_id, file_path) VALUES (?, ?, ?)",
             {id, job, of_job});

    store->delete_client(id);
    QVERIFY(!store->client(id));
    QCOMPARE(store->rows("SELECT id FROM photos").size(), 0);
    QVERIFY(!QFile::exists(store->photo_path(own)));
    QVERIFY(!QFile::exists(store->photo_path(of_job)));
    QVERIFY(!QFile::exists(store->thumbnail_path(own)));
    QVERIFY(QFile::exists(outside));  // neither directly nor through a link
    QCOMPARE(log_text().count(
                 QStringLiteral("Permanent client photo cleanup failed: client_id=%1;").arg(id)),
             2);
}

QTEST_GUILESS_MAIN(TestClients)
#include "test_clients.moc"
