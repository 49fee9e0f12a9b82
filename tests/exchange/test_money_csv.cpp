/*
 * Checks the money export: the file starts with fixed bytes and a header row, then holds one
 * semicolon-separated CRLF row per job with date, client, work, status and figures. The date comes
 * as dd.MM.yyyy. Text cells are quoted when they need it and get an apostrophe when they start
 * with a formula character. Each test runs on a fresh storage with the demo clients removed.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <memory>

#include "exchange/money_csv.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {
// Expected ahead of the header in every export, even one with no jobs.
const QByteArray BOM = "\xEF\xBB\xBF";
const QByteArray HEADER = "Дата;Клиент;Работа;Статус;Стоимость;Получено;Чистый доход;Оплата\r\n";

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

class TestMoneyCsv : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;

    QString target() const { return QDir(root->path()).filePath("money.csv"); }
    // Fails the current test through QVERIFY when the statement does not run.
    void set_sql(const QString& sql) { QVERIFY(QSqlQuery(store->conn).exec(sql)); }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>();
        // The demo data of a new database is not part of these files.
        for (const Row& c : store->clients()) store->delete_client(c.integer("id"));
    }
    void cleanup() {
        store.reset();
        root.reset();
    }

    void no_jobs_gives_header_only() {
        export_money_csv(*store, target());
        QCOMPARE(read_all(target()), BOM + HEADER);
    }

    void every_job_in_order_with_its_figures() {
        // The semicolon and quotes in this name force a quoted cell, with each inner quote
        // doubled.
        const long long garden =
            store->add_client({{"name", "Сад; \"Клен\""}, {"phone", "+7 900"}});
        // The leading "=" makes the exported cell start with an apostrophe, inside the quotes that
        // its own quote marks require.
        const long long old = store->add_client({{"name", "=HYPERLINK(\"x\")"}});
        store->add_job({{"client_id", garden},
                        {"job_date", "2025-03-05"},
                        {"status", "Выполнено"},
                        {"work_type", "Санитарная обрезка"},
                        {"price", 900},
                        {"paid", 500},
                        {"expenses", 120},
                        {"payment_method", "Наличные"}});
        // Same date, higher id: comes first.
        const long long overspent = store->add_job({{"client_id", garden},
                                                    {"job_date", "2025-03-05"},
                                                    {"status", "Отменено"},
                                                    {"work_type", "Кронирование\nвысотное"},
                                                    {"price", 3000},
                                                    {"paid", 100},
                                                    {"expenses", 400},
                                                    {"payment_method", "-перевод"}});
        // A date with no real day is exported as an empty date cell, and that row sorts after the
        // dated rows.
        const long long bad_date = store->add_job({{"client_id", old},
                                                   {"job_date", "2025-02-30"},
                                                   {"status", "Запланировано"},
                                                   {"work_type", "@обследование"}});
        // Jobs of an archived client are still exported.
        store->archive_client(old);
        // Older data: no price at all, figures held as fractions.
        set_sql(QStringLiteral("UPDATE jobs SET price = NULL, paid = 250.9, expenses = NULL"
                               " WHERE id = %1")
                    .arg(bad_date));
        Q_UNUSED(overspent);

        export_money_csv(*store, target());
        // Net income is received minus expenses: 100 − 400 gives −300, and 500 − 120 gives 380.
        // For the last job, a NULL price leaves its cell empty, 250.9 is shown as 250, and with no
        // expenses net income is 250. Cells starting with "-" or "@" get an apostrophe.
        const QByteArray expected =
            BOM + HEADER +
            "05.03.2025;\"Сад; \"\"Клен\"\"\";\"Кронирование\nвысотное\";Отменено;3000;100;-300;"
            "'-перевод\r\n"
            "05.03.2025;\"Сад; \"\"Клен\"\"\";Санитарная обрезка;Выполнено;900;500;380;Наличные\r\n"
            ";\"'=HYPERLINK(\"\"x\"\")\";'@обследование;Запланировано;;250;250;\r\n";
        QCOMPARE(read_all(target()), expected);
    }
};

QTEST_GUILESS_MAIN(TestMoneyCsv)
#include "test_money_csv.moc"
