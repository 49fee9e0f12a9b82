/*
 * Drives the money page of a real MainWindow over a seeded database with the clock pinned. It
 * checks the four metric cards, the job table's rows, texts, fonts and column widths, period
 * presets and hand-set dates, batched reading, opening a job by double click, and the CSV and
 * workbook export. init builds a fresh data folder, clock and window for every test function and
 * seeds eight jobs whose ids are kept in fields, so each check can name rows by id. cleanup tears
 * these down in reverse order. Helpers read the cards and the table through the page's own widgets
 * and model.
 */
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <memory>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "editors/date_edit.h"
#include "editors/job_dialog.h"
#include "editors/no_wheel.h"
#include "app/values.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/prompt.h"
#include "ui/logic/money_overview.h"
#include "ui/main_window.h"
#include "ui/models/money_jobs_model.h"
#include "ui/pages/money_page.h"

namespace {
// The last day of March, so the month preset runs from 1 to 31 March and takes in the planned job
// dated today, while the April job, one day later, falls outside.
const QDateTime NOW(QDate(2025, 3, 31), QTime(9, 30));

// An unreadable or missing file yields an empty array, so the later content checks fail instead of
// the test stopping on an error.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

class TestMoneyPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    // Pins the time the app reads, which fixes the preset periods and the "today" in every
    // expectation below.
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    // Ids of the seeded jobs, set by init and named for the case each one covers; they hold only
    // within one test function, since every function gets a fresh database.
    long long paid_in_full = 0, overpaid = 0, planned = 0, cancelled = 0, overspent = 0,
              february = 0, undated = 0, april = 0;

    Storage& storage() { return window->storage(); }
    MoneyPage* page() { return window->money_page; }
    // Card values in the order income, expenses, debt, net, matching the order of the expected
    // lists.
    QStringList cards() {
        QStringList values;
        for (MetricCard* card :
             {page()->m_income, page()->m_expenses, page()->m_debt, page()->m_net})
            values << card->value_label->text();
        return values;
    }
    // Display texts of one column, top to bottom, with no-break spaces swapped for plain ones so
    // expectations can be written with ordinary spaces.
    QStringList column(int c) {
        QStringList texts;
        const QAbstractItemModel* model = page()->money_table->model();
        // Amounts on screen keep their digit groups together with no-break spaces.
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString().replace(QChar(0x00A0), u' ');
        return texts;
    }
    // The job id of each row, read through the model's id role, so order checks do not depend on
    // how a row is drawn.
    QList<long long> row_ids() {
        QList<long long> ids;
        const QAbstractItemModel* model = page()->money_table->model();
        for (int r = 0; r < model->rowCount(); ++r)
            ids << model->index(r, 0).data(MoneyJobsModel::JOB_ID_ROLE).toLongLong();
        return ids;
    }
    // Writes the database directly to reach states the storage calls would not produce, such as
    // empty kopeck columns.
    void set_sql(const QString& sql) { QVERIFY(QSqlQuery(storage().conn).exec(sql)); }
    // Selecting the free period before setting the dates makes the page's bounds exactly the two
    // given ISO dates, as the periods test checks.
    void set_period(const QString& start, const QString& end) {
        page()->money_period->setCurrentText(MONEY_CUSTOM);
        page()->money_start->set_iso(start);
        page()->money_end->set_iso(end);
    }

private Q_SLOTS:
    // Rebuilds everything per test function, in this order, with the window last so it opens over
    // the fresh folder and the pinned clock.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = storage();
        // Removes every client the window starts with, so the eight jobs below are the whole data
        // set; the export test counts exactly eight records.
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        const long long anna = s.add_client({{"name", "Анна Петрова"}});
        const long long boris = s.add_client({{"name", "Борис Орлов"}});
        auto job = [&](long long client, const QString& date, const QString& status, int price,
                       int paid, int expenses) {
            return s.add_job({{"client_id", client},
                              {"job_date", date},
                              {"status", status},
                              {"work_type", "Санитарная обрезка"},
                              {"price", price},
                              {"paid", paid},
                              {"expenses", expenses}});
        };
        // March totals from these rows. Income is what was paid: 1000 + 6000 + 0 + 0 + 100 = 7100.
        // Expenses are 250.50 + 300 = 550.50. Debt is price minus paid per job, floored at 0, so
        // only planned's 3000 and cancelled's 2000 count, giving 5000. Net is income minus
        // expenses, 6549.50.
        paid_in_full = job(anna, "2025-03-10", "Выполнено", 1000, 1000, 0);
        s.add_work_expense(paid_in_full, 25050);  // 250 roubles 50 kopecks
        overpaid = job(anna, "2025-03-15", "Выполнено", 5000, 6000, 0);
        planned = job(boris, "2025-03-31", "Запланировано", 3000, 0, 0);
        cancelled = job(boris, "2025-03-01", "Отменено", 2000, 0, 0);
        overspent = job(boris, "2025-03-20", "Выполнено", 100, 100, 300);
        february = job(anna, "2025-02-28", "Выполнено", 100, 100, 0);
        // An empty date keeps this job out of every period, though the export still writes it.
        undated = job(anna, "", "Выполнено", 700, 0, 0);
        april = job(anna, "2025-04-01", "Запланировано", 900, 0, 0);
        s.archive_client(boris);  // archived clients' jobs count too
        // Shows the money page before refreshing, so the first figures are those of the month
        // preset the page starts on.
        window->nav->setCurrentRow(MainWindow::MONEY);
        window->refresh_all();
    }
    // Resets in the opposite order to init, so the window goes before the clock and the data
    // folder it was made with.
    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // Each row holds the pinned day, the preset, the expected first day and the net card's title;
    // the expected last day is today for a dated preset and absent for the free period.
    void presets_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("title");
        QTest::newRow("month, 31 March")
            << QDate(2025, 3, 31) << MONEY_MONTH << QDate(2025, 3, 1) << "Чистый доход за месяц";
        // A leap day: the month runs from the 1st to the 29th, and the year row below covers 1
        // January to 29 February.
        QTest::newRow("month, 29 February")
            << QDate(2024, 2, 29) << MONEY_MONTH << QDate(2024, 2, 1) << "Чистый доход за месяц";
        // On the first day of a period, the start and the end coincide.
        QTest::newRow("month, 1 January")
            << QDate(2025, 1, 1) << MONEY_MONTH << QDate(2025, 1, 1) << "Чистый доход за месяц";
        QTest::newRow("year, 29 February")
            << QDate(2024, 2, 29) << MONEY_YEAR << QDate(2024, 1, 1) << "Чистый доход за год";
        QTest::newRow("year, 31 December")
            << QDate(2025, 12, 31) << MONEY_YEAR << QDate(2025, 1, 1) << "Чистый доход за год";
        QTest::newRow("free period")
            << QDate(2025, 3, 31) << MONEY_CUSTOM << QDate() << "Чистый доход за период";
    }
    void presets() {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(QDate, start);
        QFETCH(QString, title);
        const MoneyPeriod period = money_period_for(preset, today);
        QCOMPARE(period.start.value_or(QDate()), start);
        // An invalid expected start stands for the free period, where the end must be absent too;
        // value_or maps both absences to an invalid QDate.
        QCOMPARE(period.end.value_or(QDate()), start.isValid() ? today : QDate());
        QCOMPARE(period.net_title, title);
    }

    // The month at start: kopeck sums, debts per job never below 0, cancelled and planned
    // jobs owing their price, the rows newest first.
    void month_cards_and_table() {
        QCOMPARE(page()->money_period->currentText(), MONEY_MONTH);
        QCOMPARE(page()->money_bounds(),
                 std::make_pair(QString("2025-03-01"), QString("2025-03-31")));
        // Overpaid's extra 1000 does not lower the 5000 debt, since each job's debt is floored at
        // 0 before summing.
        QCOMPARE(cards(), QStringList({"7 100 ₽", "550,50 ₽", "5 000 ₽", "6 549,50 ₽"}));
        QCOMPARE(page()->m_net->title_label->text(), "Чистый доход за месяц");
        // No row numbers; the "Получено" header is shown whole.
        QVERIFY(page()->money_table->verticalHeader()->isHidden());
        QHeaderView* header = page()->money_table->horizontalHeader();
        QVERIFY(header->sectionSize(MoneyJobsModel::PAID) >=
                header->sectionSizeHint(MoneyJobsModel::PAID));
        // Newest date first: 31, 20, 15, 10 and 1 March. The February, April and undated jobs lie
        // outside the month.
        QCOMPARE(row_ids(),
                 QList<long long>({planned, overspent, overpaid, paid_in_full, cancelled}));
        QCOMPARE(
            column(MoneyJobsModel::DATE),
            QStringList({"31.03.2025", "20.03.2025", "15.03.2025", "10.03.2025", "01.03.2025"}));
        QCOMPARE(column(MoneyJobsModel::CLIENT),
                 QStringList({"Борис Орлов", "Борис Орлов", "Анна Петрова", "Анна Петрова",
                              "Борис Орлов"}));
        // Paid shows the money received, so overpaid shows 6 000 rather than its 5 000 price. The
        // net below is paid minus expenses per row: 100 − 300 = −200 for overspent, and 1000 − 250
        // = 750 for the job with 250.50 in expenses.
        QCOMPARE(column(MoneyJobsModel::PAID),
                 QStringList({"0 ₽", "100 ₽", "6 000 ₽", "1 000 ₽", "0 ₽"}));
        // The row's net is in whole roubles: the expenses without their kopecks.
        QCOMPARE(column(MoneyJobsModel::NET),
                 QStringList({"0 ₽", "-200 ₽", "6 000 ₽", "750 ₽", "0 ₽"}));

        const QAbstractItemModel* model = page()->money_table->model();
        QCOMPARE(model->headerData(MoneyJobsModel::NET, Qt::Horizontal).toString(),
                 "Чистый\nдоход");
        // Row 4 is the cancelled job, last because it has the oldest March date; its status cell
        // carries the status colour and a bold font.
        const QModelIndex status = model->index(4, MoneyJobsModel::STATUS);
        QCOMPARE(status.data().toString(), "Отменено");
        QCOMPARE(status.data(Qt::BackgroundRole).value<QColor>(), status_colour("Отменено"));
        QVERIFY(status.data(Qt::FontRole).value<QFont>().bold());
        // The work column is demi-bold, while the date has no font role and so keeps the view's
        // font.
        QCOMPARE(model->index(0, MoneyJobsModel::WORK).data(Qt::FontRole).value<QFont>().weight(),
                 QFont::DemiBold);
        QVERIFY(!model->index(0, MoneyJobsModel::DATE).data(Qt::FontRole).isValid());
        // The work cell's tool tip repeats its text.
        QCOMPARE(model->index(0, MoneyJobsModel::WORK).data(Qt::ToolTipRole).toString(),
                 "Санитарная обрезка");

        header = page()->money_table->horizontalHeader();
        // Only the client column stretches; the status column has a fixed width.
        QCOMPARE(header->sectionResizeMode(MoneyJobsModel::CLIENT), QHeaderView::Stretch);
        QCOMPARE(header->sectionResizeMode(MoneyJobsModel::STATUS), QHeaderView::Fixed);
        // The status column fits the longest status in the table's font, bold.
        QFont bold = page()->money_table->font();
        bold.setBold(true);
        // Every entry of STATUSES must fit the fixed width with 18 pixels to spare, not just the
        // statuses in the seeded rows.
        for (const QString& s : STATUSES)
            QVERIFY2(QFontMetrics(bold).horizontalAdvance(s) + 18 <=
                         header->sectionSize(MoneyJobsModel::STATUS),
                     qPrintable(s));
        QVERIFY(header->sectionSize(MoneyJobsModel::NET) >=
                header->sectionSizeHint(MoneyJobsModel::NET));
        QCOMPARE(page()->money_table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }

    // The table at the window widths of 1280×720 (also 1920×1080 at 150 %), 1366×768 and
    // 1920×1080: a status is never cut, amounts as shown are whole, and the client and the work
    // share what is left rather than a few fixed columns taking it.
    void columns_follow_what_they_show_data() {
        QTest::addColumn<int>("width");
        // Window widths; the narrowest, below 1280, is held to a 40 % share for client and work
        // instead of 45 %.
        for (int width : {1200, 1280, 1366, 1920})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void columns_follow_what_they_show() {
        QFETCH(int, width);
        Storage& s = storage();
        // A very long client name, a long status and a six-figure paid amount push the stretch
        // column and the amount columns to their limits.
        const long long long_name = s.add_client(
            {{"name", "Садовое товарищество «Петрович и сыновья», председатель правления"}});
        s.add_job({{"client_id", long_name},
                   {"job_date", "2025-03-25"},
                   {"status", "Требуется позвонить"},
                   {"work_type", "Кронирование"},
                   {"price", 250000},
                   {"paid", 150000}});
        // The refresh picks up the new job before the window is laid out at the row's width.
        page()->refresh_button->click();
        window->resize(width, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Polls until the shown window really has the requested width, before any column is
        // measured.
        QTRY_COMPARE(window->width(), width);
        QTableView* t = page()->money_table;
        // A text counts as whole when its advance in the given font plus 18 pixels fits the
        // column.
        const auto whole = [&](int column, const QString& text, const QFont& font) {
            return QFontMetrics(font).horizontalAdvance(text) + 18 <= t->columnWidth(column);
        };
        QFont bold = t->font();
        bold.setBold(true);
        for (const QString& status : STATUSES)
            QVERIFY2(whole(MoneyJobsModel::STATUS, status, bold),
                     qPrintable(QString("%1 in %2").arg(status).arg(t->columnWidth(3))));
        QVERIFY(column(MoneyJobsModel::PAID).contains("150 000 ₽"));
        for (int c : {MoneyJobsModel::PAID, MoneyJobsModel::NET})
            for (const QString& amount : column(c))
                QVERIFY2(whole(c, amount, t->font()), qPrintable(amount));
        QVERIFY(whole(MoneyJobsModel::DATE, "25.03.2025", t->font()));
        QFont demi = t->font();
        demi.setWeight(QFont::DemiBold);
        QVERIFY(whole(MoneyJobsModel::WORK, "Кронирование", demi));
        const int viewport = t->viewport()->width();
        const int shared =
            t->columnWidth(MoneyJobsModel::CLIENT) + t->columnWidth(MoneyJobsModel::WORK);
        // For the 1200 row the client and work columns together need 40 % of the viewport; for
        // every other width they need 45 %.
        QVERIFY2(shared >= viewport * (width < 1280 ? 40 : 45) / 100,
                 qPrintable(QString("%1 of %2").arg(shared).arg(viewport)));
        int total = 0;
        for (int c = 0; c < MoneyJobsModel::COLUMN_COUNT; ++c) total += t->columnWidth(c);
        // All columns together must fit inside the viewport.
        QVERIFY(total <= viewport);
    }

    // Older data: a kopeck column left empty counts the rouble figure; kopecks are summed as
    // they are, halves included.
    void kopecks_from_roubles_and_halves() {
        // Overpaid loses both kopeck values, so its rouble figures, 6000 paid and a 5000 price,
        // are used.
        set_sql(QStringLiteral("UPDATE jobs SET paid_kopecks = NULL, price_kopecks = NULL"
                               " WHERE id = %1")
                    .arg(overpaid));
        // 1000.50 paid against a 1000 price: income gains 0.50, and the debt stays 0 instead of
        // going negative.
        set_sql(QStringLiteral("UPDATE jobs SET paid_kopecks = 100050 WHERE id = %1")
                    .arg(paid_in_full));
        // Planned has 0.50 paid against a price of 3000.50, leaving a debt of exactly 3000.
        set_sql(QStringLiteral("UPDATE jobs SET paid_kopecks = 50, price_kopecks = 300050"
                               " WHERE id = %1")
                    .arg(planned));
        page()->refresh_button->click();
        // Income is 1000.50 + 6000 + 0.50 + 100 = 7101; debt is 3000 + 2000 = 5000; net is 7101 −
        // 550.50 = 6550.50.
        QCOMPARE(cards(), QStringList({"7 101 ₽", "550,50 ₽", "5 000 ₽", "6 550,50 ₽"}));
    }

    void periods_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("rows");
        // Only overspent falls on 20 March: 100 paid against 300 in expenses gives a net of −200
        // on the card.
        QTest::newRow("one day, expenses above income")
            << "2025-03-20"
            << "2025-03-20" << QStringList{"100 ₽", "300 ₽", "0 ₽", "−200 ₽"} << 1;
        // 28 February to 1 April adds the February job's 100 to income and the April job's 900 to
        // debt, for seven dated rows in all.
        QTest::newRow("bounds inclusive, undated never in")
            << "2025-02-28"
            << "2025-04-01" << QStringList{"7 200 ₽", "550,50 ₽", "5 900 ₽", "6 649,50 ₽"}
            << 7;
        QTest::newRow("no jobs") << "2025-01-01"
                                 << "2025-01-31" << QStringList{"0 ₽", "0 ₽", "0 ₽", "0 ₽"}
                                 << 0;
        // A start later than the end selects nothing, giving zero on every card and an empty
        // table.
        QTest::newRow("start after end")
            << "2025-03-31"
            << "2025-03-01" << QStringList{"0 ₽", "0 ₽", "0 ₽", "0 ₽"} << 0;
    }
    void periods() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, values);
        QFETCH(int, rows);
        // The tester watches the model through the period change and fails the test on any
        // inconsistent signal or index.
        QAbstractItemModelTester tester(page()->money_table->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        set_period(start, end);
        QCOMPARE(page()->money_bounds(), std::make_pair(start, end));
        QCOMPARE(cards(), values);
        QCOMPARE(page()->money_table->model()->rowCount(), rows);
        // The undated job must be absent in every data row, including the widest period.
        QVERIFY(!row_ids().contains(undated));
    }

    void preset_changes() {
        NoWheelComboBox* preset = page()->money_period;
        // On 31 March the year runs from 1 January, so the February job's 100 lifts income to
        // 7200.
        preset->setCurrentText(MONEY_YEAR);
        QCOMPARE(page()->money_bounds(),
                 std::make_pair(QString("2025-01-01"), QString("2025-03-31")));
        QCOMPARE(page()->m_net->title_label->text(), "Чистый доход за год");
        QCOMPARE(cards().at(0), "7 200 ₽");

        // A date moved by hand keeps the preset and its title, and refreshes the figures.
        page()->money_start->setDate(QDate(2025, 3, 15));
        QCOMPARE(preset->currentText(), MONEY_YEAR);
        QCOMPARE(page()->m_net->title_label->text(), "Чистый доход за год");
        // From 15 March, only the jobs of the 31st, the 20th and the 15th remain, newest first.
        QCOMPARE(row_ids(), QList<long long>({planned, overspent, overpaid}));

        // Refreshing the pages keeps the period.
        storage().update_job(overpaid,
                             {{"client_id", storage().job(overpaid)->integer("client_id")},
                              {"job_date", "2025-03-15"},
                              {"status", "Выполнено"},
                              {"price", 5000},
                              {"paid", 4000}});
        // The hand-set start of 15 March survives refresh_all. The figures follow overpaid's new
        // 4000 paid: income 4000 + 100 = 4100, expenses 300, debt 1000 + 3000 = 4000, net 3800.
        window->refresh_all();
        QCOMPARE(page()->money_bounds(),
                 std::make_pair(QString("2025-03-15"), QString("2025-03-31")));
        QCOMPARE(cards(), QStringList({"4 100 ₽", "300 ₽", "4 000 ₽", "3 800 ₽"}));

        // Switching to the free period keeps the current dates and changes only the title.
        preset->setCurrentText(MONEY_CUSTOM);
        QCOMPARE(page()->money_bounds(),
                 std::make_pair(QString("2025-03-15"), QString("2025-03-31")));
        QCOMPARE(page()->m_net->title_label->text(), "Чистый доход за период");

        // Going back to the month preset recomputes the bounds from the pinned day, restoring all
        // five March rows.
        preset->setCurrentText(MONEY_MONTH);
        QCOMPARE(page()->money_bounds(),
                 std::make_pair(QString("2025-03-01"), QString("2025-03-31")));
        QCOMPARE(page()->m_net->title_label->text(), "Чистый доход за месяц");
        QCOMPARE(row_ids().size(), 5);
    }

    // A long period is read in batches as the view scrolls; jobs of one date may straddle two
    // batches. Read to the end, the rows equal one whole read, whatever the batch size.
    void batches_equal_a_whole_read() {
        // Three more jobs on 15 March make four on that date, so the small batch sizes must split
        // them.
        for (int i = 0; i < 3; ++i)
            storage().add_job({{"client_id", storage().job(overpaid)->integer("client_id")},
                               {"job_date", "2025-03-15"},
                               {"paid", 10 * i}});
        const QString start = "2025-02-28", end = "2025-04-01";
        const QVector<MoneyJob> whole = storage().money_jobs(start, end);
        // Seven dated jobs lie in range, plus the three just added.
        QCOMPARE(whole.size(), 10);
        for (int batch : {1, 2, 3, 4, 200}) {
            // No model tester here: it calls fetchMore from inside the model's own signals.
            MoneyJobsModel model;
            // The source reads at most limit jobs following after, the last job the model already
            // holds, so each batch resumes where the previous one ended.
            model.set_source(
                [this, start, end](const MoneyJob* after, int limit) {
                    return storage().money_jobs(start, end, limit, after);
                },
                batch);
            // Setting the source loads the first batch at once, capped at the ten jobs there are.
            QCOMPARE(model.rowCount(), std::min(batch, 10));
            int fetches = 0;
            while (model.canFetchMore({}) && ++fetches < 20) model.fetchMore({});
            QCOMPARE(model.jobs(), whole);
        }
    }

    // A change made while another page is shown appears when the page is shown again.
    void hidden_page_follows_changes() {
        // Shows another page, so the money page is hidden while the job changes.
        window->nav->setCurrentRow(MainWindow::JOBS);
        const Row job = *storage().job(planned);
        storage().update_job(planned, {{"client_id", job.integer("client_id")},
                                       {"job_date", "2025-03-31"},
                                       {"status", "Выполнено"},
                                       {"price", 3000},
                                       {"paid", 3000}});
        window->refresh_all();
        window->nav->setCurrentRow(MainWindow::MONEY);
        // Planned is now paid 3000: income is 7100 + 3000 = 10100, the debt is only cancelled's
        // 2000, and net is 10100 − 550.50 = 9549.50.
        QCOMPARE(cards(), QStringList({"10 100 ₽", "550,50 ₽", "2 000 ₽", "9 549,50 ₽"}));
        QCOMPARE(column(MoneyJobsModel::STATUS).first(), "Выполнено");
    }

    void double_click_opens_job() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTableView* table = page()->money_table;
        // Row 2 of the March table is the overpaid job, after planned and overspent.
        const QRect rect = table->visualRect(table->model()->index(2, MoneyJobsModel::WORK));
        std::optional<long long> opened;
        // The catcher sees each dialog that opens and takes the job id from it as a JobDialog.
        DialogCatcher catcher([&](QDialog* d) { opened = qobject_cast<JobDialog*>(d)->job_id; });
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        // Exactly one dialog opens, and it is a JobDialog.
        QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        QCOMPARE(opened, std::optional<long long>(overpaid));
    }

    void export_writes_every_job() {
        prompt::Script script;
        // A name ending in ".csv" gets the CSV (a bare name gets the workbook, below).
        const QString path = QDir(root->path()).filePath("выгрузка.csv");
        script.choose_file(path);
        page()->export_button->click();
        // Two prompts: the save dialog, then the message that follows it.
        QCOMPARE(script.asked().size(), 2);
        const prompt::Asked& dialog = script.asked().at(0);
        QCOMPARE(dialog.kind, prompt::Kind::SaveFile);
        QCOMPARE(dialog.title, "Сохранить для Excel");
        // The dialog proposes a workbook name in the export folder, and the workbook filter is
        // listed first.
        QCOMPARE(dialog.directory, QDir(app_paths().EXPORT_DIR).filePath("arborist_money.xlsx"));
        QCOMPARE(dialog.filter, "Книга Excel (*.xlsx);;CSV (*.csv)");
        QCOMPARE(script.last().text, "Файл для Excel создан.");
        QCOMPARE(script.last().title, APP_NAME);
        QCOMPARE(script.last().icon, prompt::Icon::Information);
        // Every job, whatever the period: the header and eight records.
        const QByteArray bytes = read_all(path);
        // The file begins with a UTF-8 byte order mark, followed by semicolon-separated headers.
        QVERIFY(
            bytes.startsWith("\xEF\xBB\xBF"
                             "Дата;Клиент;"));
        // Nine CRLF line ends: the header plus one record for each of the eight seeded jobs, the
        // undated, February and April ones included.
        QCOMPARE(bytes.count("\r\n"), 9);
    }

    // A name without ".csv" gets the workbook, its suffix added.
    void export_writes_a_workbook() {
        prompt::Script script;
        script.choose_file(QDir(root->path()).filePath("выгрузка"));
        page()->export_button->click();
        QCOMPARE(script.last().text, "Файл для Excel создан.");
        const QByteArray bytes = read_all(QDir(root->path()).filePath("выгрузка.xlsx"));
        // "PK" opens a zip archive, the container an .xlsx workbook uses.
        QVERIFY(bytes.startsWith("PK"));
        // No file is created under the bare name itself.
        QVERIFY(!QFileInfo::exists(QDir(root->path()).filePath("выгрузка")));
    }

    void export_failure_and_cancel() {
        prompt::Script script;
        // A directory named like a CSV file makes the write fail.
        const QString folder = QDir(root->path()).filePath("папка.csv");
        QVERIFY(QDir().mkpath(folder));
        script.choose_file(folder);
        page()->export_button->click();
        // The save dialog, then the error message.
        QCOMPARE(script.asked().size(), 2);
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QVERIFY(script.last().text.contains(QDir::toNativeSeparators(folder)));
        // The folder is left as it was.
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(read_all(app_paths().LOG_PATH).contains("Money CSV export failed"));

        script.clear_asked();
        script.choose_files({});  // cancelled
        page()->export_button->click();
        // After a cancelled save dialog, nothing further is asked.
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().kind, prompt::Kind::SaveFile);
    }
};

QTEST_MAIN(TestMoneyPage)
#include "test_money_page.moc"
