// Expense lines, the job totals that follow them, the legacy line and expense categories.
#include <QtTest>
#include <memory>

#include "app/paths.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

class TestExpenses : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<Storage> store;
    long long client = 0;

    long long other_category() const {
        return store->row("SELECT id FROM expense_categories WHERE name = 'Другое'")->integer("id");
    }
    void expect_totals(long long job, long long kopecks, long long roubles) {
        const OptRow j = store->job(job);
        QVERIFY(j);
        QCOMPARE(j->integer("expenses_kopecks"), kopecks);
        QCOMPARE(j->integer("expenses"), roubles);
    }
    template <typename F>
    void expect_error(F&& action, const QString& message) {
        try {
            action();
            QFAIL("no error");
        } catch (const StorageError& e) {
            QCOMPARE(e.message(), message);
        }
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        store = std::make_unique<Storage>();
        client = store->add_client({{"name", "Клиент"}});
    }
    void cleanup() {
        store.reset();
        root.reset();
    }

    void lines_set_the_job_totals();
    void legacy_line_carries_the_job_figure();
    void lines_are_matched_by_line_and_job();
    void categories();
};

void TestExpenses::lines_set_the_job_totals() {
    const long long job = store->add_job({{"client_id", client}, {"job_date", "2025-05-01"}});
    const long long a = store->add_work_expense(job, 100, std::nullopt, "  бензин ");
    const long long b = store->add_work_expense(job, 50, other_category());
    expect_totals(job, 150, 1);
    const Rows lines = store->work_expenses(job);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text("comment"), QString("бензин"));
    QCOMPARE(lines[0].text("category_name"), QString("Другое"));  // no category
    QVERIFY(lines[0].is_null("category_id"));
    QVERIFY(store->update_work_expense(a, job, 250, std::nullopt));
    expect_totals(job, 300, 3);
    expect_error([&] { store->add_work_expense(job, -1); },
                 "Сумма расхода не может быть отрицательной");
    expect_error([&] { store->update_work_expense(a, job, -5, std::nullopt); },
                 "Сумма расхода не может быть отрицательной");
    QCOMPARE(store->work_expenses(job).size(), 2);
    QCOMPARE(store->work_expenses(job)[0].integer("amount_kopecks"), 250);
    QVERIFY(store->delete_work_expense(a, job));
    QVERIFY(store->delete_work_expense(b, job));
    expect_totals(job, 0, 0);
}

void TestExpenses::legacy_line_carries_the_job_figure() {
    const Fields base = {
        {"client_id", client}, {"job_date", "2025-05-01"}, {"price", 3000}, {"expenses", 500}};
    const long long job = store->add_job(base);
    Rows lines = store->work_expenses(job);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].integer("amount_kopecks"), 50000);
    QCOMPARE(lines[0].text("comment"), LEGACY_EXPENSE_COMMENT);
    QCOMPARE(lines[0].text("category_name"), QString("Другое"));
    QCOMPARE(lines[0].integer("category_id"), other_category());

    store->add_work_expense(job, 10000);
    expect_totals(job, 60000, 600);
    QCOMPARE(store->work_expenses(job)[0].integer("amount_kopecks"), 50000);

    // Lowering the figure below the separate line fails and changes nothing at all.
    Fields lower = base;
    lower["expenses"] = 50;
    lower["price"] = 9999;
    expect_error([&] { store->update_job(job, lower); }, "Расходы меньше суммы отдельных записей");
    expect_totals(job, 60000, 600);
    QCOMPARE(store->job(job)->integer("price"), 3000);
    QCOMPARE(store->work_expenses(job)[0].integer("amount_kopecks"), 50000);

    // Raising it grows the legacy line; exactly the separate lines leave it at 0.
    Fields raised = base;
    raised["expenses"] = 700;
    store->update_job(job, raised);
    expect_totals(job, 70000, 700);
    QCOMPARE(store->work_expenses(job)[0].integer("amount_kopecks"), 60000);
    raised["expenses"] = 100;
    store->update_job(job, raised);
    lines = store->work_expenses(job);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].integer("amount_kopecks"), 0);

    // A job without expenses gets no legacy line.
    const long long plain = store->add_job({{"client_id", client}, {"job_date", "2025-05-02"}});
    QCOMPARE(store->work_expenses(plain).size(), 0);
}

void TestExpenses::lines_are_matched_by_line_and_job() {
    const long long first = store->add_job({{"client_id", client}, {"job_date", "2025-05-01"}});
    const long long second = store->add_job({{"client_id", client}, {"job_date", "2025-05-02"}});
    const long long line = store->add_work_expense(first, 700);
    QVERIFY(!store->update_work_expense(line, second, 1, std::nullopt));
    QVERIFY(!store->delete_work_expense(line, second));
    QCOMPARE(store->work_expenses(first)[0].integer("amount_kopecks"), 700);
    expect_totals(first, 700, 7);
    expect_totals(second, 0, 0);
}

void TestExpenses::categories() {
    auto active = [&]() {
        QStringList names;
        for (const Row& r : store->expense_categories()) names << r.text("name");
        return names;
    };
    QCOMPARE(active(), QStringList{"Другое"});
    QVERIFY(store->add_expense_category(" Топливо "));
    QVERIFY(store->add_expense_category("топливо"));  // another name: case differs
    QVERIFY(!store->add_expense_category("Топливо"));
    QVERIFY(!store->add_expense_category("  "));
    QCOMPARE(active(), (QStringList{"Другое", "Топливо", "топливо"}));

    const long long fuel =
        store->row("SELECT id FROM expense_categories WHERE name = 'Топливо'")->integer("id");
    const long long job = store->add_job({{"client_id", client}, {"job_date", "2025-05-01"}});
    store->add_work_expense(job, 100, fuel);
    QVERIFY(store->delete_expense_category(fuel));
    QCOMPARE(active(), (QStringList{"Другое", "топливо"}));
    QCOMPARE(store->expense_categories(true).size(), 3);
    QCOMPARE(store->work_expenses(job)[0].text("category_name"), QString("Топливо"));
    QVERIFY(!store->rename_expense_category(fuel, "Другое"));  // taken
    QVERIFY(!store->rename_expense_category(fuel, " "));
    QVERIFY(!store->rename_expense_category(9999, "Новое"));
    QVERIFY(store->rename_expense_category(fuel, "Бензин"));  // archived ones too
    QVERIFY(store->add_expense_category("Бензин"));           // brought back, same id and order
    const OptRow back = store->row("SELECT * FROM expense_categories WHERE name = 'Бензин'");
    QCOMPARE(back->integer("id"), fuel);
    QCOMPARE(back->integer("sort_order"), 1);
    QCOMPARE(back->integer("archived"), 0);
    QVERIFY(!store->add_expense_category("Бензин"));
    QVERIFY(!store->delete_expense_category(9999));
}

QTEST_GUILESS_MAIN(TestExpenses)
#include "test_expenses.moc"
