// The ten documents built from a small database: every document's rows and cells, the job
// filter and the seasonal call filters, the statement's total, the period presets, the stored
// column order and the identity line; builds over reads kept between builds match fresh ones.
// Expected rows are written out by hand.
#include <QtTest>
#include <memory>

#include "documents/core/column_order.h"
#include "documents/core/document_rows.h"
#include "documents/core/document_source.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

using Table = QList<QStringList>;
// Lets DocumentChoice be a data column that QFETCH can read.
Q_DECLARE_METATYPE(DocumentChoice)

namespace {

// The default period of choice(); the expected rows below are written for these bounds.
const QString Q2_START = "2025-04-01";
const QString Q2_END = "2025-06-30";
const QString ARBORIST = " Г. Петров ";  // stored with blanks; "Ответственный" keeps them

// Returns a choice with the given document and period and every other filter at its default, so
// each row sets only what it tests.
DocumentChoice choice(const QString& document, const QString& start = Q2_START,
                      const QString& end = Q2_END) {
    DocumentChoice c;
    c.document = document;
    c.start = start;
    c.end = end;
    return c;
}

// Rows of the fixture as "Работы за период" shows them for April to June, newest first; the
// job with no date comes last and is in every period.
const QStringList JOB_ANNA_JUNE = {
    "05.06.2025", "Анна Петрова", "ул. Садовая, 1", "+7 900 111-22-33", "Санитарная обрезка",
    "5 000 ₽",  "0 ₽",        "Запланировано",  "Позвонить заранее"};
// A cancelled job priced 0 ₽ still counts as a job of the period.
const QStringList JOB_FEDOR = {"02.06.2025", "Фёдор Новиков",   "",
                               "+7 900 666", "Удаление дерева", "0 ₽",
                               "0 ₽",      "Отменено",        ""};
const QStringList JOB_DMITRY = {"25.05.2025", "Дмитрий Орлов", "ул. Лесная, 3",
                                "+7 900 444", "Стрижка туй",   "4 000 ₽",
                                "4 000 ₽",  "Выполнено",     ""};
const QStringList JOB_BORIS = {"20.05.2025",       "Борис Иванов", "пр. Мира, 5",
                               "+7 900 222-33-44", "Кронирование", "8 000 ₽",
                               "3 000 ₽",        "Выполнено",    ""};
// The last column shows the job's details when it has them, not its comment: this job was added
// with both.
const QStringList JOB_ANNA_MAY = {"10.05.2025",       "Анна Петрова", "ул. Садовая, 1",
                                  "+7 900 111-22-33", "Кронирование", "10 000 ₽",
                                  "10 000 ₽",       "Выполнено",    "Липа у дома"};
const QStringList JOB_VERA_APRIL = {"15.04.2025", "Вера Смирнова", "",          "", "Консультация",
                                    "0 ₽",      "0 ₽",         "Выполнено", ""};
// The undated job appears in every period. Its paid column shows 2 000 ₽, while INCOME_VERA shows
// the 2 000,50 ₽ that initTestCase stores for the same job.
const QStringList JOB_VERA_UNDATED = {"",          "Вера Смирнова", "",
                                      "",          "Консультация",  "2 000 ₽",
                                      "2 000 ₽", "Выполнено",     "Осмотр сада"};

// Call rows follow the catalogue order shown in column_order_round_trip: client, phone, town,
// address, previous job date, previous work, recommended call date, call status, talk result,
// note.
const QStringList CALL_ANNA = {"Анна Петрова",     "+7 900 111-22-33", "Луга",
                               "ул. Садовая, 1",   "01.06.2025",       "Санитарная обрезка",
                               "01.06.2025",       "Не обработано",    "",
                               "Позвонить заранее"};
// The note comes from the trees field given to this client in initTestCase.
const QStringList CALL_VERA = {"Вера Смирнова", "",           "Новая луга",    "", "20.06.2025",
                               "Консультация",  "20.06.2025", "Не обработано", "", "Три яблони"};
// Carries the status that initTestCase sets on this job's reminder; the comment written into
// call_statuses appears as the note.
const QStringList CALL_BORIS = {"Борис Иванов",      "+7 900 222-33-44", "Гатчина",
                                "пр. Мира, 5",       "28.05.2025",       "Кронирование",
                                "28.05.2025",        "Клиент отказался", "Клиент отказался",
                                "Перезвонить осенью"};

// Client rows count jobs and add up payments over all of a client's jobs, not only those in the
// period. This client's three jobs include one before Q2_START, and 10 000 + 0 + 6 000 paid make
// 16 000 ₽.
const QStringList CLIENT_ANNA = {
    "Анна Петрова", "+7 900 111-22-33", "Луга",      "ул. Садовая, 1", "3",
    "16 000 ₽",   "05.06.2025",       "01.06.2025"};
const QStringList CLIENT_BORIS = {
    "Борис Иванов", "+7 900 222-33-44", "Гатчина",   "пр. Мира, 5", "1",
    "3 000 ₽",    "20.05.2025",       "28.05.2025"};
const QStringList CLIENT_VERA = {"Вера Смирнова", "",           "Новая луга", "", "2",
                                 "2 000 ₽",     "15.04.2025", "20.06.2025"};
// A client with no jobs: a count of 0, a sum of 0 ₽, no job date, and the next contact taken from
// the client record.
const QStringList CLIENT_ELENA = {
    "Елена Кузнецова", "+7 900 555", "Луга", "ул. Речная, 7", "0", "0 ₽", "", "30.05.2025"};
const QStringList CLIENT_FEDOR = {"Фёдор Новиков", "+7 900 666", "Кингисепп", "", "1",
                                  "0 ₽",         "02.06.2025", ""};

// Income is 4 000 + 3 000 + 10 000 + 2 000,50 = 19 000,50 ₽. Expenses are 1 500,50 + 800 = 2
// 300,50 ₽; the expense on anna_march lies outside the period. The difference is 16 700 ₽.
const QString Q2_TOTAL =
    "Доходы: 19 000,50 ₽ · Расходы: 2 300,50 ₽ · Разница: 16 700 ₽";
const QStringList INCOME_DMITRY = {
    "25.05.2025", "Доход", "Стрижка туй", "Стрижка туй", "Дмитрий Орлов — Стрижка туй",
    "4 000 ₽",  "",      "4 000 ₽"};
const QStringList INCOME_BORIS = {
    "20.05.2025", "Доход", "Кронирование", "Кронирование", "Борис Иванов — Кронирование",
    "3 000 ₽",  "",      "3 000 ₽"};
const QStringList INCOME_ANNA = {
    "10.05.2025", "Доход", "Кронирование", "Липа у дома", "Анна Петрова — Кронирование",
    "10 000 ₽", "",      "10 000 ₽"};
// The 150050 kopecks from initTestCase show as 1 500,50 ₽. The signed last column uses a minus
// sign, not a hyphen.
const QStringList FUEL_ANNA = {
    "10.05.2025", "Расход",       "Топливо",        "Бензин", "Анна Петрова — Кронирование",
    "",           "1 500,50 ₽", "−1 500,50 ₽"};
// An expense added without a category shows as "Другое". With its note empty, the details column
// shows the job's work type.
const QStringList OTHER_ANNA = {
    "10.05.2025", "Расход",  "Другое",    "Кронирование", "Анна Петрова — Кронирование",
    "",           "800 ₽", "−800 ₽"};
// The undated income sorts last and carries the 2 000,50 ₽ written straight into the jobs table.
const QStringList INCOME_VERA = {"",
                                 "Доход",
                                 "Консультация",
                                 "Осмотр сада",
                                 "Вера Смирнова — Консультация",
                                 "2 000,50 ₽",
                                 "",
                                 "2 000,50 ₽"};

}  // namespace

// Builds one database in initTestCase and shares it with every test. A test that adds rows removes
// them again, so later expectations still hold.
class TestDocuments : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;  // Monday 2 June 2025
    std::unique_ptr<Storage> store;

    // Adds a client with all six fields set, left blank where no value is given.
    long long add_client(const QString& name, const QString& phone, const QString& town,
                         const QString& address, const QString& next_contact = "",
                         const QString& trees = "") {
        return store->add_client({{"name", name},
                                  {"phone", phone},
                                  {"town", town},
                                  {"address", address},
                                  {"next_contact", next_contact},
                                  {"trees", trees}});
    }
    // Adds a job; more supplies fields such as details, comment or next_contact beyond the basic
    // ones.
    long long add_job(long long client, const QString& date, const QString& status,
                      const QString& work, int price, int paid, const QString& payment,
                      const Fields& more = {}) {
        Fields job = {{"client_id", client},      {"job_date", date}, {"status", status},
                      {"work_type", work},        {"price", price},   {"paid", paid},
                      {"payment_method", payment}};
        job.insert(more);
        return store->add_job(job);
    }

private Q_SLOTS:
    // Runs once before all tests; every expected row above is written against exactly this data
    // and the pinned clock.
    void initTestCase() {
        root = std::make_unique<TestDataRoot>();
        // The pinned "today" decides which calls are due and the made_on date of printable
        // documents.
        clock = std::make_unique<PinnedClock>(QDateTime(QDate(2025, 6, 2), QTime(10, 0)));
        store = std::make_unique<Storage>();
        sql_exec(store->conn, "DELETE FROM clients");  // the demo clients

        const long long anna =
            add_client("Анна Петрова", "+7 900 111-22-33", "Луга", "ул. Садовая, 1");
        const long long boris =
            add_client("Борис Иванов", "+7 900 222-33-44", "Гатчина", "пр. Мира, 5");
        const long long vera = add_client("Вера Смирнова", "", "Новая луга", "", "", "Три яблони");
        const long long dmitry =
            add_client("Дмитрий Орлов", "+7 900 444", "Гатчина", "ул. Лесная, 3");
        // This client gets no job, only a next contact on the client record.
        add_client("Елена Кузнецова", "+7 900 555", "Луга", "ул. Речная, 7", "2025-05-30");
        const long long fedor = add_client("Фёдор Новиков", "+7 900 666", "Кингисепп", "");

        const long long anna_may =
            add_job(anna, "2025-05-10", "Выполнено", "Кронирование", 10000, 10000, "Перевод",
                    {{"details", "Липа у дома"}, {"comment", "Старый комментарий"}});
        add_job(anna, "2025-06-05", "Запланировано", "Санитарная обрезка", 5000, 0, "Не оплачено",
                {{"comment", "Позвонить заранее"}, {"next_contact", "2025-06-01"}});
        const long long boris_may = add_job(boris, "2025-05-20", "Выполнено", "Кронирование", 8000,
                                            3000, "Наличные", {{"next_contact", "2025-05-28"}});
        add_job(fedor, "2025-06-02", "Отменено", "Удаление дерева", 0, 0, "Наличные");
        // The empty date makes the undated job that every period includes.
        const long long vera_undated = add_job(vera, "", "Выполнено", "Консультация", 2000, 2000,
                                               "Наличные", {{"details", "Осмотр сада"}});
        // Priced 0 ₽, this job counts as a job but never as paid; its next contact produces
        // CALL_VERA.
        add_job(vera, "2025-04-15", "Выполнено", "Консультация", 0, 0, "Наличные",
                {{"next_contact", "2025-06-20"}});
        add_job(dmitry, "2025-05-25", "Выполнено", "Стрижка туй", 4000, 4000, "Перевод");
        // Dated before Q2_START, this job counts in client totals and repeat clients but is absent
        // from the period's documents.
        const long long anna_march =
            add_job(anna, "2025-03-01", "Выполнено", "Кронирование", 6000, 6000, "Перевод");
        // Archiving removes this client from the client lists, while the client's job and income
        // stay in the period documents.
        store->archive_client(dmitry);

        // Gives the undated job a kopeck part, which the statement shows as 2 000,50 ₽.
        sql_exec(store->conn, "UPDATE jobs SET paid_kopecks = 200050 WHERE id = ?", {vera_undated});
        QVERIFY(store->add_expense_category("Топливо"));
        const long long fuel =
            store->row("SELECT id FROM expense_categories WHERE name = 'Топливо'")->integer("id");
        store->add_work_expense(anna_may, 150050, fuel, "Бензин");
        // An expense with no category, which the statement shows as "Другое".
        store->add_work_expense(anna_may, 80000, std::nullopt, "");
        // Attached to the job outside the period, so the statement's total must leave it out.
        store->add_work_expense(anna_march, 10000, fuel, "Вне периода");

        // The next_contact on boris_may produced exactly one reminder. Its status and comment are
        // then set so the call filters can tell it apart from the others.
        const QVector<CallReminder> boris_call = store->call_reminders_of_job(boris_may);
        QCOMPARE(boris_call.size(), 1);
        store->set_call_status(boris_call.first(), "Клиент отказался");
        // Sets the comment on every call_statuses row; in the expected rows, only CALL_BORIS shows
        // it.
        sql_exec(store->conn, "UPDATE call_statuses SET comment = 'Перезвонить осенью'");
    }
    // Releases in the reverse order of creation: the store before the clock and the data root.
    void cleanupTestCase() {
        store.reset();
        clock.reset();
        root.reset();
    }

    void documents_data();
    void documents();
    void job_filter_data();
    void job_filter();
    void chosen_columns_shape_every_row();
    void kept_reads_data();
    void kept_reads();
    void period_change_reads_again();
    void period_presets_data();
    void period_presets();
    void column_order_data();
    void column_order();
    void column_order_round_trip();
    void identity_data();
    void identity();
};

void TestDocuments::documents_data() {
    QTest::addColumn<DocumentChoice>("chosen");
    QTest::addColumn<Table>("rows");
    QTest::addColumn<QString>("total");

    // Both call list documents give the same rows for the same choice.
    const Table calls = {CALL_ANNA, CALL_VERA, CALL_BORIS};
    QTest::newRow("seasonal calls") << choice(DOC_SEASONAL_CALLS) << calls << "";
    QTest::newRow("seasonal call list: same rows") << choice(DOC_SEASONAL_CALL_LIST) << calls << "";
    {
        DocumentChoice c = choice(DOC_SEASONAL_CALLS);
        // A call is due when its recommended date is not after the pinned today; CALL_VERA's date
        // falls later in the month.
        c.only_due = true;
        QTest::newRow("calls: due by today") << c << Table{CALL_ANNA, CALL_BORIS} << "";
        c = choice(DOC_SEASONAL_CALLS);
        // Not called means the status is still "Не обработано"; CALL_BORIS has a status set.
        c.only_not_called = true;
        QTest::newRow("calls: not called") << c << Table{CALL_ANNA, CALL_VERA} << "";
        c = choice(DOC_SEASONAL_CALLS);
        // The town matches in any letter case and anywhere inside a longer name, so "ЛУГА" finds
        // both "Луга" and "Новая луга".
        c.town = "ЛУГА";
        QTest::newRow("calls: town in capitals") << c << Table{CALL_ANNA, CALL_VERA} << "";
        c = choice(DOC_SEASONAL_CALLS);
        c.work_type = "Кронирование";
        QTest::newRow("calls: work type") << c << Table{CALL_BORIS} << "";
        c.status = "Выполнено";  // no status narrows the call list
        c.client_filter = "нет такого";
        QTest::newRow("calls: status and client text ignored") << c << Table{CALL_BORIS} << "";
        c = choice(DOC_SEASONAL_CALLS);
        c.town = "луга";
        c.only_due = true;
        QTest::newRow("calls: town and due") << c << Table{CALL_ANNA} << "";
        // A period with no calls gives no rows.
        QTest::newRow("calls: empty period")
            << choice(DOC_SEASONAL_CALLS, "2030-01-01", "2030-01-31") << Table{} << "";
    }

    const QString n = ARBORIST;
    // Upcoming takes every job of the period whatever its status, plus the undated one. Each row
    // carries ARBORIST as the responsible name exactly as stored, blanks included.
    QTest::newRow("upcoming, June")
        << choice(DOC_UPCOMING, "2025-06-01", "2025-06-30")
        << Table{{"05.06.2025", "Анна Петрова", "+7 900 111-22-33", "ул. Садовая, 1",
                  "Санитарная обрезка", "Запланировано", n, "Позвонить заранее"},
                 {"02.06.2025", "Фёдор Новиков", "+7 900 666", "", "Удаление дерева", "Отменено", n,
                  ""},
                 {"", "Вера Смирнова", "", "", "Консультация", "Выполнено", n, "Осмотр сада"}}
        << "";
    QTest::newRow("jobs of the period")
        << choice(DOC_JOBS) << Table{JOB_ANNA_JUNE, JOB_FEDOR,      JOB_DMITRY,      JOB_BORIS,
                                     JOB_ANNA_MAY,  JOB_VERA_APRIL, JOB_VERA_UNDATED}
        << "";
    QTest::newRow("jobs: empty period keeps the undated job")
        << choice(DOC_JOBS, "2030-01-01", "2030-01-31") << Table{JOB_VERA_UNDATED} << "";
    QTest::newRow("planned: neither cancelled nor done")
        << choice(DOC_PLANNED)
        << Table{{"05.06.2025", "Анна Петрова", "ул. Садовая, 1", "+7 900 111-22-33",
                  "Санитарная обрезка", "5 000 ₽", "Запланировано", "Позвонить заранее"}}
        << "";

    const QStringList done_dmitry = {"25.05.2025", "Дмитрий Орлов", "ул. Лесная, 3", "Стрижка туй",
                                     "4 000 ₽",  "Перевод",       "Оплачено",      ""};
    const QStringList done_boris = {"20.05.2025", "Борис Иванов", "пр. Мира, 5", "Кронирование",
                                    "8 000 ₽",  "Наличные",     "Не оплачено", ""};
    const QStringList done_anna = {"10.05.2025", "Анна Петрова", "ул. Садовая, 1", "Кронирование",
                                   "10 000 ₽", "Перевод",      "Оплачено",       "Липа у дома"};
    // Priced 0 ₽: never paid.
    const QStringList done_vera = {"15.04.2025", "Вера Смирнова", "", "Консультация", "0 ₽",
                                   "Наличные",   "Не оплачено",   ""};
    const QStringList done_vera_undated = {"",          "Вера Смирнова", "",         "Консультация",
                                           "2 000 ₽", "Наличные",      "Оплачено", "Осмотр сада"};
    // Only jobs with status "Выполнено", newest first, with the undated one last.
    QTest::newRow("completed") << choice(DOC_COMPLETED)
                               << Table{done_dmitry, done_boris, done_anna, done_vera,
                                        done_vera_undated}
                               << "";
    {
        DocumentChoice c = choice(DOC_COMPLETED);
        // In this data a job counts as paid when its price is above zero and fully paid.
        // boris_may, with 3 000 of 8 000 paid, and the 0 ₽ job do not count.
        c.status = PAYMENT_PAID;
        QTest::newRow("completed and paid")
            << c << Table{done_dmitry, done_anna, done_vera_undated} << "";
        c.status = PAYMENT_NOT_PAID;
        QTest::newRow("completed, not paid") << c << Table{done_boris, done_vera} << "";
        // A job status that is not a payment state leaves nothing in the completed list.
        c.status = "Запланировано";
        QTest::newRow("completed with another status") << c << Table{} << "";
    }

    // Every client that is not archived; dmitry is left out.
    const Table clients = {CLIENT_ANNA, CLIENT_BORIS, CLIENT_VERA, CLIENT_ELENA, CLIENT_FEDOR};
    // No period narrows the client list.
    QTest::newRow("clients") << choice(DOC_CLIENTS, "2030-01-01", "2030-01-31") << clients << "";
    // Regular here means the clients with three and two jobs; new means the two with one job each,
    // cancelled or not; the client without jobs has a kind of its own.
    const std::pair<const char*, Table> kinds[] = {
        {"Постоянные клиенты", {CLIENT_ANNA, CLIENT_VERA}},
        {"Новые клиенты", {CLIENT_BORIS, CLIENT_FEDOR}},  // Фёдор: one cancelled job
        {"Клиенты без работ", {CLIENT_ELENA}},
        {"Клиенты, которым давно не звонили", {CLIENT_ANNA, CLIENT_BORIS, CLIENT_ELENA}},
    };
    for (const auto& [kind, rows] : kinds) {
        DocumentChoice c = choice(DOC_CLIENTS);
        c.client_kind = kind;
        QTest::newRow(qPrintable(QStringLiteral("clients: ") + kind)) << c << rows << "";
    }
    {
        DocumentChoice c = choice(DOC_CLIENTS);
        // Blanks around the town are trimmed before matching.
        c.town = " ЛУГА ";
        QTest::newRow("clients: town") << c << Table{CLIENT_ANNA, CLIENT_VERA, CLIENT_ELENA} << "";
        c.client_kind = CLIENTS_REGULAR;
        QTest::newRow("clients: town and kind") << c << Table{CLIENT_ANNA, CLIENT_VERA} << "";
    }

    // Ordered newest first, with incomes before expenses on the same day and the undated income
    // last.
    QTest::newRow("income and expenses")
        << choice(DOC_MONEY)
        << Table{INCOME_DMITRY, INCOME_BORIS, INCOME_ANNA, FUEL_ANNA, OTHER_ANNA, INCOME_VERA}
        << Q2_TOTAL;
    {
        DocumentChoice c = choice(DOC_MONEY);
        c.operation_kind = OPERATIONS_EXPENSES;
        // The total counts every operation of the period, whatever the kind filter.
        QTest::newRow("expenses only, total still counts income")
            << c << Table{FUEL_ANNA, OTHER_ANNA} << Q2_TOTAL;
        c.operation_kind = OPERATIONS_INCOME;
        QTest::newRow("income only")
            << c << Table{INCOME_DMITRY, INCOME_BORIS, INCOME_ANNA, INCOME_VERA} << Q2_TOTAL;
        c = choice(DOC_MONEY, "2030-01-01", "2030-01-31");
        c.client_filter = "нет такого";
        // The total line is built even with no rows, with every sum at zero.
        QTest::newRow("money: nothing passes, total still set")
            << c << Table{}
            << "Доходы: 0 ₽ · Расходы: 0 ₽ · Разница: 0 ₽";
        c = choice(DOC_MONEY, "2025-05-10", "2025-05-10");
        c.work_type = "Кронирование";
        // For a single day, 10 000 ₽ of income against 1 500,50 + 800 of expenses gives 7 699,50
        // ₽; the split literal is one string.
        QTest::newRow("money: one day and a work type")
            << c << Table{INCOME_ANNA, FUEL_ANNA, OTHER_ANNA}
            << "Доходы: 10 000 ₽ · Расходы: 2 300,50 ₽ · Разница: 7 "
               "699,50 "
               "₽";
    }

    // Sorted by money received. The average is received money over jobs: 13 000 over 2 gives 6
    // 500. The share is of all money received, cut to a whole percent: 13 000 of 19 000,50 is 68%.
    // Консультация's 2 000,50 is about 10.5% and is expected as 10%.
    QTest::newRow("popular work types")
        << choice(DOC_WORK_TYPES)
        << Table{{"Кронирование", "2", "13 000 ₽", "6 500 ₽", "68%"},
                 {"Стрижка туй", "1", "4 000 ₽", "4 000 ₽", "21%"},
                 {"Консультация", "2", "2 000 ₽", "1 000 ₽", "10%"},
                 {"Санитарная обрезка", "1", "0 ₽", "0 ₽", "0%"},
                 {"Удаление дерева", "1", "0 ₽", "0 ₽", "0%"}}
        << "";
    {
        DocumentChoice c = choice(DOC_WORK_TYPES);
        c.status = "Запланировано";
        // The status narrows work types to the planned job, which has received nothing.
        QTest::newRow("work types, nothing received")
            << c << Table{{"Санитарная обрезка", "1", "0 ₽", "0 ₽", "0%"}} << "";
    }

    // Only completed jobs count, within the period or before it. anna_march and anna_may give 2
    // jobs and 16 000 ₽; the planned job is left out.
    const Table repeat = {
        {"Анна Петрова", "+7 900 111-22-33", "Луга", "2", "16 000 ₽", "01.03.2025", "10.05.2025"},
        // The undated completed job counts, but is never the first.
        {"Вера Смирнова", "", "Новая луга", "2", "2 000 ₽", "15.04.2025", "15.04.2025"}};
    QTest::newRow("repeat clients") << choice(DOC_REPEAT_CLIENTS) << repeat << "";
    {
        DocumentChoice c = choice(DOC_REPEAT_CLIENTS, "2030-01-01", "2030-01-31");
        c.town = "Гатчина";
        c.status = "Запланировано";
        QTest::newRow("repeat clients: no choice narrows") << c << repeat << "";
    }
    // An unknown document name builds no rows, and the title still echoes the name.
    QTest::newRow("unknown document") << choice("Нет такого документа") << Table{} << "";
}

void TestDocuments::documents() {
    QFETCH(DocumentChoice, chosen);
    QFETCH(Table, rows);
    QFETCH(QString, total);
    // The upcoming rows expect ARBORIST as the responsible name.
    store->set_setting("arborist_name", ARBORIST);
    const BuiltDocument built = build_rows(*store, chosen);
    QCOMPARE(built.title, chosen.document);
    // With no columns chosen, the headers are the document's whole catalogue.
    QCOMPARE(built.headers, document_columns(chosen.document));
    QCOMPARE(built.rows, rows);
    QCOMPARE(built.total, total);
}

void TestDocuments::job_filter_data() {
    QTest::addColumn<DocumentChoice>("chosen");
    QTest::addColumn<Table>("rows");

    const QStringList anna_june = {"Анна Петрова", "05.06.2025"};
    const QStringList fedor = {"Фёдор Новиков", "02.06.2025"};
    const QStringList dmitry = {"Дмитрий Орлов", "25.05.2025"};
    const QStringList boris = {"Борис Иванов", "20.05.2025"};
    const QStringList anna_may = {"Анна Петрова", "10.05.2025"};
    const QStringList vera = {"Вера Смирнова", "15.04.2025"};
    const QStringList vera_undated = {"Вера Смирнова", ""};

    // Each row starts from the jobs document with two columns in reversed order and changes only
    // what it tests.
    auto jobs = [](auto change) {
        DocumentChoice c = choice(DOC_JOBS);
        c.columns = {"Клиент", "Дата"};
        change(c);
        return c;
    };
    QTest::newRow("no filter") << jobs([](DocumentChoice&) {
    }) << Table{anna_june, fedor, dmitry, boris, anna_may, vera, vera_undated};
    // Both bounds are inclusive: jobs on the first and the last day stay, and the undated job is
    // kept as well.
    QTest::newRow("period") << jobs([](DocumentChoice& c) {
        c.start = "2025-05-20";
        c.end = "2025-06-02";
    }) << Table{fedor, dmitry, boris, vera_undated};
    QTest::newRow("town in capitals, lower case stored")
        << jobs([](DocumentChoice& c) { c.town = "ЛУГА"; })
        << Table{anna_june, anna_may, vera, vera_undated};
    QTest::newRow("job status") << jobs([](DocumentChoice& c) { c.status = "Выполнено"; })
                                << Table{dmitry, boris, anna_may, vera, vera_undated};
    // A payment state is not a job status, so the job list ignores it.
    QTest::newRow("payment state does not narrow")
        << jobs([](DocumentChoice& c) { c.status = PAYMENT_PAID; })
        << Table{anna_june, fedor, dmitry, boris, anna_may, vera, vera_undated};
    QTest::newRow("work type") << jobs([](DocumentChoice& c) { c.work_type = "Консультация"; })
                               << Table{vera, vera_undated};
    // The client text is trimmed and compared without regard to case, anywhere in the name.
    QTest::newRow("client text, trimmed and any case")
        << jobs([](DocumentChoice& c) { c.client_filter = "  аННа "; })
        << Table{anna_june, anna_may};
    // Filters combine, and a row must pass both.
    QTest::newRow("town and status") << jobs([](DocumentChoice& c) {
        c.town = "луга";
        c.status = "Выполнено";
    }) << Table{anna_may, vera, vera_undated};
    QTest::newRow("work type and client") << jobs([](DocumentChoice& c) {
        c.work_type = "Кронирование";
        c.client_filter = "борис";
    }) << Table{boris};
}

void TestDocuments::job_filter() {
    QFETCH(DocumentChoice, chosen);
    QFETCH(Table, rows);
    const BuiltDocument built = build_rows(*store, chosen);
    // Columns come out in the chosen order, not in catalogue order.
    QCOMPARE(built.headers, chosen.columns);
    QCOMPARE(built.rows, rows);
    // The same filter as a predicate over every job.
    int passing = 0;
    // "0000" and "9999" sort below and above any yyyy-MM-dd date, so every job is read. row_passes
    // must then apply the choice's own period and filters and pass exactly as many jobs as the
    // build shows.
    for (const DocumentJob& job : read_period_jobs(*store, "0000", "9999"))
        passing += row_passes(job, chosen) ? 1 : 0;
    QCOMPARE(passing, rows.size());
}

void TestDocuments::chosen_columns_shape_every_row() {
    DocumentChoice c = choice(DOC_MONEY);
    // Three columns out of catalogue order; every row is cut down and reordered to match them.
    c.columns = {"Итог", "Категория", "Дата"};
    const BuiltDocument built = build_rows(*store, c);
    QCOMPARE(built.headers, c.columns);
    QCOMPARE(built.rows.size(), 6);
    // Row 3 is FUEL_ANNA, in the order of the full statement.
    QCOMPARE(built.rows.at(3), QStringList({"−1 500,50 ₽", "Топливо", "10.05.2025"}));
    // The client's jobs, unfiltered: every date and status, newest first.
    const long long anna =
        store->row("SELECT id FROM clients WHERE name = 'Анна Петрова'")->integer("id");
    QStringList dates;
    // all_jobs_for_client ignores period and status, so the job dated before Q2_START is included.
    for (const DocumentJob& job : all_jobs_for_client(*store, anna)) dates << job.job_date;
    QCOMPARE(dates, QStringList({"2025-06-05", "2025-05-10", "2025-03-01"}));
}

void TestDocuments::kept_reads_data() {
    QTest::addColumn<DocumentChoice>("before");  // built first over the same source
    QTest::addColumn<DocumentChoice>("chosen");

    DocumentChoice jobs_in_luga = choice(DOC_JOBS);
    jobs_in_luga.town = "ЛУГА";
    QTest::newRow("jobs, then a town") << choice(DOC_JOBS) << jobs_in_luga;
    DocumentChoice paid = choice(DOC_COMPLETED);
    paid.status = PAYMENT_PAID;
    QTest::newRow("jobs, then completed and paid") << jobs_in_luga << paid;
    DocumentChoice anna_expenses = choice(DOC_MONEY);
    anna_expenses.operation_kind = OPERATIONS_EXPENSES;
    anna_expenses.client_filter = "анна";
    QTest::newRow("statement, then expenses of a client") << choice(DOC_MONEY) << anna_expenses;
    DocumentChoice due_in_luga = choice(DOC_SEASONAL_CALL_LIST);
    due_in_luga.town = "луга";
    due_in_luga.only_due = true;
    // The two call lists share their reads.
    QTest::newRow("calls, then the other call list by town and due")
        << choice(DOC_SEASONAL_CALLS) << due_in_luga;
    DocumentChoice regular = choice(DOC_CLIENTS);
    regular.client_kind = CLIENTS_REGULAR;
    regular.town = "луга";
    QTest::newRow("repeat clients, then regular clients by town")
        << choice(DOC_REPEAT_CLIENTS) << regular;
    DocumentChoice shares = choice(DOC_WORK_TYPES);
    shares.columns = {"Доля в общем доходе", "Название работы"};
    QTest::newRow("planned, then work types in two columns") << choice(DOC_PLANNED) << shares;
}

void TestDocuments::kept_reads() {
    QFETCH(DocumentChoice, before);
    QFETCH(DocumentChoice, chosen);
    // A DocumentSource keeps what it reads. Building before fills it, and the chosen build over it
    // must then match one read fresh from the store.
    DocumentSource source(*store);
    build_rows(source, before);
    const BuiltDocument kept = build_rows(source, chosen);
    const BuiltDocument fresh = build_rows(*store, chosen);
    // The rows must not be empty, so the comparison cannot pass on two empty results.
    QVERIFY(!fresh.rows.isEmpty());
    QCOMPARE(kept.title, fresh.title);
    QCOMPARE(kept.headers, fresh.headers);
    QCOMPARE(kept.rows, fresh.rows);
    QCOMPARE(kept.total, fresh.total);
}

void TestDocuments::period_change_reads_again() {
    DocumentSource source(*store);
    DocumentChoice jobs = choice(DOC_JOBS);
    // "кинг" matches only the client in Кингисепп, who has one 0 ₽ job and no money movements.
    jobs.town = "кинг";
    jobs.columns = {"Дата", "Клиент"};
    DocumentChoice money = choice(DOC_MONEY);
    money.town = "кинг";
    money.columns = {"Дата", "Расход"};
    const Table before = {{"02.06.2025", "Фёдор Новиков"}};
    QCOMPARE(build_rows(source, jobs).rows, before);
    QVERIFY(build_rows(source, money).rows.isEmpty());

    const long long fedor =
        store->row("SELECT id FROM clients WHERE name = 'Фёдор Новиков'")->integer("id");
    // Added after the source has read the period and dated inside it, so only a fresh read can see
    // it.
    const long long added = add_job(fedor, "2025-06-10", "Запланировано", "Осмотр", 0, 0, "");
    // Deletes the added job when the function returns, whether the test passed or failed, because
    // later tests share the data.
    const auto remove = qScopeGuard([&] { store->delete_job(added); });
    store->add_work_expense(added, 50000, std::nullopt, "");

    // Another filter over the same period builds from what was read.
    jobs.client_filter = "фёдор";
    money.operation_kind = OPERATIONS_EXPENSES;
    // Same period as before, so the kept rows come back and the new job stays unseen.
    QCOMPARE(build_rows(source, jobs).rows, before);
    QVERIFY(build_rows(source, money).rows.isEmpty());
    // Another period is read anew.
    jobs.end = money.end = "2025-06-15";
    // A narrower end that still includes the new job's date makes the source read again. Now the
    // job appears, and its expense of 50000 kopecks shows as 500 ₽.
    QCOMPARE(build_rows(source, jobs).rows,
             Table({{"10.06.2025", "Фёдор Новиков"}, {"02.06.2025", "Фёдор Новиков"}}));
    QCOMPARE(build_rows(source, money).rows, Table({{"10.06.2025", "500 ₽"}}));
}

void TestDocuments::period_presets_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate monday(2025, 6, 2);
    QTest::newRow("today") << PERIOD_TODAY << monday << monday << monday;
    // Tomorrow rolls over into the next year.
    QTest::newRow("tomorrow, across a year")
        << PERIOD_TOMORROW << QDate(2025, 12, 31) << QDate(2026, 1, 1) << QDate(2026, 1, 1);
    // Seven days run from today to the same weekday a week later, eight days counted inclusively.
    QTest::newRow("7 days: Monday to Monday")
        << PERIOD_NEXT_7_DAYS << monday << monday << QDate(2025, 6, 9);
    QTest::newRow("30 days") << PERIOD_NEXT_30_DAYS << monday << monday << QDate(2025, 7, 2);
    // An invalid start means "no period": document_period returns nothing for the custom preset,
    // leaving the dates to the user.
    QTest::newRow("custom leaves the dates") << PERIOD_CUSTOM << monday << QDate() << QDate();
}

void TestDocuments::period_presets() {
    QFETCH(QString, preset);
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const std::optional<DatePeriod> period = document_period(preset, today);
    QCOMPARE(period.has_value(), start.isValid());
    if (period) QCOMPARE(*period, (DatePeriod{start, end}));
}

void TestDocuments::column_order_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<bool>>("checked");
    // The repeat clients' catalogue of seven titles.
    const QStringList catalogue = document_columns(DOC_REPEAT_CLIENTS);
    const QList<bool> all(catalogue.size(), true);
    // With nothing stored, every title comes in catalogue order, all checked.
    QTest::newRow("nothing stored") << "" << catalogue << all;
    // Stored titles come first, in their stored order and checked; the rest follow in catalogue
    // order, unchecked.
    QTest::newRow("stored order, then missing titles unchecked")
        << "[\"Общая сумма\", \"Клиент\", \"Телефон\"]"
        << QStringList{"Общая сумма",          "Клиент",           "Телефон",
                       "Населенный пункт",     "Количество работ", "Дата первой работы",
                       "Дата последней работы"}
        << QList<bool>{true, true, true, false, false, false, false};
    // Unknown titles are dropped, and a repeated title counts once.
    QTest::newRow("unknown and repeated titles skipped")
        << "[\"Телефон\", \"Старая колонка\", \"Телефон\", \"Клиент\"]"
        << QStringList{"Телефон",
                       "Клиент",
                       "Населенный пункт",
                       "Количество работ",
                       "Общая сумма",
                       "Дата первой работы",
                       "Дата последней работы"}
        << QList<bool>{true, true, false, false, false, false, false};
    // Anything other than a JSON array of strings is treated as if nothing were stored: plain
    // text, an object, numbers, a mixed array, an unterminated array.
    for (const char* broken :
         {"не JSON", "{\"Клиент\": 1}", "[1, 2]", "[\"Клиент\", 5]", "[\"Клиент\""})
        QTest::newRow(qPrintable(QStringLiteral("unreadable: ") + QString::fromUtf8(broken)))
            << QString::fromUtf8(broken) << catalogue << all;
}

void TestDocuments::column_order() {
    QFETCH(QString, stored);
    QFETCH(QStringList, titles);
    QFETCH(QList<bool>, checked);
    // Stored under the document's own setting key.
    store->set_setting(columns_setting_key(DOC_REPEAT_CLIENTS), stored);
    const QList<ColumnItem> items = column_items(*store, DOC_REPEAT_CLIENTS);
    QStringList got_titles;
    QList<bool> got_checked;
    for (const ColumnItem& item : items) {
        got_titles << item.title;
        got_checked << item.checked;
    }
    QCOMPARE(got_titles, titles);
    QCOMPARE(got_checked, checked);
}

void TestDocuments::column_order_round_trip() {
    // Every item's order is stored, the checks are not; both call list names keep their own.
    QList<ColumnItem> items = column_items(*store, DOC_SEASONAL_CALLS);
    // After the move, index 1 holds "Клиент", which the next line unchecks.
    items.move(2, 0);  // "Населенный пункт" to the top
    items[1].checked = false;
    // chosen_columns stores the order of every title and returns only the checked ones: 10 titles
    // stored, 9 returned.
    const QStringList chosen = chosen_columns(*store, DOC_SEASONAL_CALLS, items);
    // The setting key is "columns_" followed by the document name.
    QCOMPARE(store->setting("columns_Сезонный обзвон"),
             QString("[\"Населенный пункт\", \"Клиент\", \"Телефон\", \"Адрес\", "
                     "\"Дата предыдущей работы\", \"Вид предыдущей работы\", "
                     "\"Рекомендуемая дата обзвона\", \"Статус обзвона\", "
                     "\"Результат разговора\", \"Примечание\"]"));
    QCOMPARE(chosen.first(), QString("Населенный пункт"));
    QVERIFY(!chosen.contains("Клиент"));
    QCOMPARE(chosen.size(), 9);

    // Reopened, the list keeps the stored order with every item checked, because checks are not
    // stored.
    const QList<ColumnItem> reopened = column_items(*store, DOC_SEASONAL_CALLS);
    QCOMPARE(reopened.size(), 10);
    QCOMPARE(reopened.at(0), (ColumnItem{"Населенный пункт", true}));
    QCOMPARE(reopened.at(1), (ColumnItem{"Клиент", true}));
    // The other call list has its own key, so it keeps catalogue order.
    QCOMPARE(column_items(*store, DOC_SEASONAL_CALL_LIST).first().title, QString("Клиент"));

    // Quotes and backslashes survive the stored form.
    const QStringList odd = {"a \"b\" \\c", "Ёлка"};
    // Quotes and backslashes are escaped with a backslash; other letters are written unchanged.
    QCOMPARE(columns_json(odd), QString("[\"a \\\"b\\\" \\\\c\", \"Ёлка\"]"));
    QCOMPARE(parse_columns_json(columns_json(odd)), std::optional<QStringList>(odd));
    QCOMPARE(columns_json({}), QString("[]"));

    // Nothing checked: the build takes every column in catalogue order.
    for (ColumnItem& item : items) item.checked = false;
    DocumentChoice c = choice(DOC_SEASONAL_CALLS);
    c.columns = chosen_columns(*store, DOC_SEASONAL_CALLS, items);
    // items still holds the moved order, yet the headers come back in catalogue order.
    QCOMPARE(build_rows(*store, c).headers, document_columns(DOC_SEASONAL_CALLS));
}

void TestDocuments::identity_data() {
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<QVariant>("name");  // invalid: the setting is absent
    QTest::addColumn<QVariant>("specialization");
    QTest::addColumn<QString>("subtitle");
    // The parts are joined with " · ".
    QTest::newRow("all three") << QVariant("ООО «Сад»") << QVariant("Григорий")
                               << QVariant("Арборист") << "ООО «Сад» · Григорий · Арборист";
    // Each part is trimmed, and a blank part drops out together with its separator.
    QTest::newRow("blank ones left out, others trimmed")
        << QVariant("  ") << QVariant(" Иван ") << QVariant("") << "Иван";
    QTest::newRow("all empty") << QVariant("") << QVariant("") << QVariant("") << "";
    // An absent name setting gives a default name, while an empty one, as in the row above, gives
    // none.
    QTest::newRow("absent name counts as Григорий")
        << QVariant("Сад") << QVariant() << QVariant("") << "Сад · Григорий";
}

void TestDocuments::identity() {
    QFETCH(QVariant, company);
    QFETCH(QVariant, name);
    QFETCH(QVariant, specialization);
    QFETCH(QString, subtitle);
    store->set_setting("arborist_company", company.toString());
    store->set_setting("arborist_specialization", specialization.toString());
    if (name.isValid())
        store->set_setting("arborist_name", name.toString());
    else
        sql_exec(store->conn, "DELETE FROM settings WHERE key = 'arborist_name'");
    // When the name is not valid, the settings row was deleted above, so the setting is absent
    // rather than empty.
    const ReportIdentity identity = report_identity(*store);
    // The title is fixed, whatever the settings.
    QCOMPARE(identity.title, QString("Кронлист"));
    QCOMPARE(identity.subtitle, subtitle);

    DocumentChoice c = choice(DOC_REPEAT_CLIENTS, "2025-05-01", "2025-05-31");
    // printable_document carries the same identity, the period written day first with " - "
    // between the bounds, and made_on from the pinned clock.
    const PrintableDocument printable = printable_document(*store, c);
    QCOMPARE(printable.identity.subtitle, subtitle);
    QCOMPARE(printable.period_text, QString("01.05.2025 - 31.05.2025"));
    QCOMPARE(printable.made_on, QString("02.06.2025"));
    // Two rows, because repeat clients ignore the period.
    QCOMPARE(printable.document.rows.size(), 2);
}

// QTEST_GUILESS_MAIN creates only a core application, since these tests use no widget.
QTEST_GUILESS_MAIN(TestDocuments)
#include "test_documents.moc"
