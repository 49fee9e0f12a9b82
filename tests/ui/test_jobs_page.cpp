/*
 * Tests the jobs page of the main window: the search rule on hand-built rows, then the table's
 * columns, order, formatting and widths, and the job editor opened from the page for editing,
 * saving, deleting and a failed save. Each test starts from init, which pins the clock, prepares a
 * database location, opens a MainWindow, deletes every client it starts with, adds three clients
 * and four jobs (one belonging to a client then archived) and switches to the jobs page. Editors
 * are driven inside DialogCatcher callbacks and messages are recorded by prompt::Script, so the
 * tests read what was shown and asked without a person answering. cleanup destroys the window,
 * then the clock, then the data root.
 */
#include <QtTest>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "app/values.h"
#include "editors/job_dialog.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/prompt.h"
#include "ui/logic/jobs_filter.h"
#include "ui/main_window.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"

namespace {
// Handed to PinnedClock in init, so anything the window works out from the current time is the
// same on every run.
const QDateTime NOW(QDate(2025, 6, 10), QTime(9, 30));

// Builds a row with the fields the search rule reads, so filter_jobs can be checked without the
// database or the page.
Row job_row(long long id, const QString& client, const QString& town, const QString& trees,
            const QString& work_type, const QString& status, const QVariant& details,
            const QString& comment) {
    Row row;
    row.set("id", id);
    row.set("client_name", client);
    row.set("town", town);
    row.set("trees", trees);
    row.set("work_type", work_type);
    row.set("status", status);
    if (details.isValid()) row.set("details", details);  // else missing altogether
    row.set("comment", comment);
    return row;
}

}  // namespace

// The four job ids are kept so that tests name jobs by id rather than by where they happen to sit
// in the table.
class TestJobsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    long long anna = 0, boris = 0;
    long long job_trim = 0, job_removal = 0, job_same_day = 0, job_archived = 0;

    Storage& storage() { return window->storage(); }
    QTableView* table() { return window->jobs_page->jobs_table; }
    // All reads below go through the view's own model, so they see rows as the search has left
    // them, not the stored jobs.
    QAbstractItemModel* model() { return table()->model(); }
    int row_count() { return model()->rowCount(); }
    // Reads any role of a cell; for example, Qt::UserRole gives the job id and Qt::BackgroundRole
    // the status colour.
    QVariant cell(int r, int c, int role = Qt::DisplayRole) {
        return model()->index(r, c).data(role);
    }
    // Texts as shown, with the no-break spaces of amounts read as blanks.
    QStringList column(int c) {
        QStringList texts;
        for (int r = 0; r < row_count(); ++r)
            texts << cell(r, c).toString().replace(QChar(0x00A0), QLatin1Char(' '));
        return texts;
    }
    void double_click_row(int row) {
        QTableView* t = table();
        // Aims at the work column (column 2); every column carries the job id, so any cell would
        // open the same job.
        const QRect rect = t->visualRect(model()->index(row, 2));
        // A double click as the system delivers it: press and release, then the double click.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    // The clock and the database location are set before the window is made, because the window's
    // storage is used straight after construction.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = storage();
        // The demo clients of a new database are not needed here.
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        anna =
            s.add_client({{"name", "Анна Петрова"}, {"town", "Гатчина"}, {"trees", "Две яблони"}});
        boris = s.add_client({{"name", "Борис Орлов"}, {"town", "Пушкин"}});
        // Price 9000, paid 7000 and expenses 1500 make this the row with a net of 7000 − 1500 = 5
        // 500 ₽ in the table.
        job_trim = s.add_job({{"client_id", anna},
                              {"job_date", "2025-06-01"},
                              {"status", "Запланировано"},
                              {"work_type", "Санитарная обрезка"},
                              {"price", 9000},
                              {"paid", 7000},
                              {"expenses", 1500},
                              {"next_contact", "2025-09-01"}});
        job_removal = s.add_job({{"client_id", boris},
                                 {"job_date", "2025-05-15"},
                                 {"status", "Выполнено"},
                                 {"work_type", "Удаление дерева"},
                                 {"details", "Аварийная береза"},
                                 {"paid", 20000}});
        // Same date as job_trim but added later, so it is listed above it; this checks the
        // tie-break in the order.
        job_same_day = s.add_job({{"client_id", anna},
                                  {"job_date", "2025-06-01"},
                                  {"status", "В работе"},
                                  {"work_type", "Формирующая обрезка"},
                                  {"comment", "Ворота со двора"}});
        const long long carl = s.add_client({{"name", "Карл Лебедев"}, {"town", "Гатчина"}});
        job_archived = s.add_job({{"client_id", carl},
                                  {"job_date", "2024-10-03"},
                                  {"status", "Отменено"},
                                  {"work_type", "Кронирование"}});
        // Archived only after its job is added, so the table must still list a job whose client is
        // in the archive.
        s.archive_client(carl);
        window->nav->setCurrentRow(MainWindow::JOBS);
        // A full refresh with the jobs page current, so every test starts with the table read from
        // storage.
        window->refresh_all();
    }
    // The window goes first: it holds storage that lives under the data root, and it may still
    // read the pinned clock.
    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // Rows go in as ids 3, 2, 1 and every kept list preserves that order, so the rule only drops
    // rows and never re-sorts them. The cases show case and surrounding blanks being ignored, е
    // matching ё, words matching across different fields, and the reversed word order matching
    // nothing.
    void search_rule_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<long long>>("kept");
        QTest::newRow("empty keeps all in order") << "" << QList<long long>{3, 2, 1};
        QTest::newRow("blanks only") << "   " << QList<long long>{3, 2, 1};
        QTest::newRow("work type") << "обрезка" << QList<long long>{3, 1};
        QTest::newRow("capitals") << "ОБРЕЗКА" << QList<long long>{3, 1};
        QTest::newRow("blanks around") << "  обрезка\t" << QList<long long>{3, 1};
        QTest::newRow("town") << "гатчина" << QList<long long>{3, 1};
        QTest::newRow("status") << "выполнено" << QList<long long>{2};
        QTest::newRow("details") << "аварийная" << QList<long long>{2};
        QTest::newRow("comment") << "ворота" << QList<long long>{3};
        QTest::newRow("trees") << "яблони" << QList<long long>{1};
        QTest::newRow("words across fields") << "петрова санитарная" << QList<long long>{1};
        QTest::newRow("words in the other order") << "санитарная петрова" << QList<long long>{};
        QTest::newRow("latin capitals") << "SPB" << QList<long long>{2};
        QTest::newRow("е finds ё") << "елка" << QList<long long>{3};
        QTest::newRow("ё") << "Ёлка" << QList<long long>{3};
    }
    // Calls filter_jobs directly; the page's search field is checked separately in
    // search_field_narrows_on_every_keystroke.
    void search_rule() {
        QFETCH(QString, search);
        QFETCH(QList<long long>, kept);
        const Rows jobs = {
            job_row(3, "Анна Петрова", "Гатчина", "", "Формирующая обрезка", "Отменено", QVariant(),
                    "Ворота со двора, ёлка"),
            job_row(2, "Борис Орлов", "Пушкин", "", "Удаление дерева", "Выполнено",
                    "Аварийная береза, spb", ""),
            job_row(1, "Анна Петрова", "Гатчина", "Две яблони", "Санитарная обрезка",
                    "Запланировано", "", ""),
        };
        QList<long long> got;
        for (const Row& job : filter_jobs(jobs, search)) got << job.integer("id");
        QCOMPARE(got, kept);
    }

    void table_lists_every_job() {
        QTableView* t = table();
        // Seven columns: date, client, work, status, call date, amount received and net income.
        QCOMPARE(model()->columnCount(), 7);
        QStringList headers;
        for (int c = 0; c < 7; ++c) headers << model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Дата", "Клиент", "Работа", "Статус", "Созвон", "Получено",
                                       "Чистый\nдоход"}));
        // Newest first; of one date the later-added first; the archived client's job too.
        QCOMPARE(column(0), QStringList({"01.06.2025", "01.06.2025", "15.05.2025", "03.10.2024"}));
        QCOMPARE(column(2), QStringList({"Формирующая обрезка", "Санитарная обрезка",
                                         "Удаление дерева", "Кронирование"}));
        QCOMPARE(column(1),
                 QStringList({"Анна Петрова", "Анна Петрова", "Борис Орлов", "Карл Лебедев"}));
        // Only job_trim has a next contact date, so only row 1 shows a call date.
        QCOMPARE(column(4), QStringList({"", "01.09.2025", "", ""}));
        QCOMPARE(column(5), QStringList({"0 ₽", "7 000 ₽", "20 000 ₽", "0 ₽"}));
        // Net is received minus expenses: 7000 − 1500 = 5 500 ₽ for job_trim, and 20 000 ₽ for the
        // removal job, which has no expenses.
        QCOMPARE(column(6), QStringList({"0 ₽", "5 500 ₽", "20 000 ₽", "0 ₽"}));
        // On screen an amount never breaks inside a number.
        QCOMPARE(cell(2, 5).toString(), QStringLiteral("20\u00A0000\u00A0₽"));
        // The tooltip holds the same text as the cell, including the no-break spaces.
        QCOMPARE(cell(2, 5, Qt::ToolTipRole), cell(2, 5));

        // Expected ids in display order; every column of a row must return that row's job id under
        // Qt::UserRole.
        const QList<long long> ids = {job_same_day, job_trim, job_removal, job_archived};
        for (int r = 0; r < row_count(); ++r)
            for (int c = 0; c < 7; ++c) QCOMPARE(cell(r, c, Qt::UserRole).toLongLong(), ids[r]);

        auto background = [&](int r, int c) {
            return cell(r, c, Qt::BackgroundRole).value<QColor>();
        };
        auto font = [&](int r, int c) { return cell(r, c, Qt::FontRole).value<QFont>(); };
        // Row 1 is the planned job_trim; its status cell is both coloured and bold. Row 3 is the
        // cancelled job of the archived client.
        QCOMPARE(background(1, 3), QColor("#dff1ff"));
        QVERIFY(font(1, 3).bold());
        QCOMPARE(background(0, 3), QColor("#dff1e5"));  // "В работе"
        QCOMPARE(background(3, 3), QColor("#fde5e2"));
        // The client and work cells use DemiBold; the date cell returns no font at all, so it uses
        // the view's default.
        QCOMPARE(font(0, 1).weight(), QFont::DemiBold);
        QCOMPARE(font(0, 2).weight(), QFont::DemiBold);
        QVERIFY(!cell(0, 0, Qt::FontRole).isValid());
        // One fixed row height: nothing measures the rows.
        QCOMPARE(t->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // Every row is 40 pixels high.
        QCOMPARE(t->rowHeight(0), 40);

        // The status and amount headers are shown whole (a date's short header may elide rather
        // than widen its column); the date, status and amount columns stay put.
        for (int c : {0, 3, 4, 5, 6}) {
            // Columns 0 and 4 are dates, whose short headers may elide, so only the status and
            // amount headers must fit in full.
            if (c != 0 && c != 4)
                QVERIFY2(t->columnWidth(c) >= t->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(QString::number(c)));
            QCOMPARE(t->horizontalHeader()->sectionResizeMode(c), QHeaderView::Fixed);
        }
        // The client column takes whatever width the fixed columns leave over.
        QCOMPARE(t->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    }

    // Widths follow the texts and the font: a status is never cut, and a long client name gives
    // way before a short work type, on a small screen as on a large one.
    void statuses_and_work_types_are_shown_whole_data() {
        QTest::addColumn<int>("width");
        for (int width : {1200, 1280, 1366, 1920})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void statuses_and_work_types_are_shown_whole() {
        QFETCH(int, width);
        Storage& s = storage();
        // A long name with markup characters, built so it cannot fit and must be the text that
        // gets cut.
        const QString name = "<b>Сидоров</b> «Петрович и сыновья, садовое товарищество»";
        // Dated 2025-06-02, the newest date, so this job is row 0; 150000 is the six-figure amount
        // checked below.
        s.add_job({{"client_id", s.add_client({{"name", name}})},
                   {"job_date", "2025-06-02"},
                   {"status", "Требуется позвонить"},
                   {"work_type", "Санитарная обрезка"},
                   {"paid", 150000}});
        window->refresh_all();
        window->resize(width, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A resize can arrive late on a real window system, so this waits until the width has
        // actually taken effect.
        QTRY_COMPARE(window->width(), width);
        QTableView* t = table();
        // The item's text margins and the style sheet's cell padding around the text.
        const auto shown_whole = [&](int column, const QString& text, const QFont& font) {
            // For example, a text 120 pixels wide needs a column of at least 138 pixels to count
            // as whole.
            return QFontMetrics(font).horizontalAdvance(text) + 18 <= t->columnWidth(column);
        };
        QFont bold = t->font();
        bold.setBold(true);
        // Every status is measured in bold, the weight that status cells may use, so the widest
        // form must fit.
        for (const QString& status : STATUSES)
            QVERIFY2(shown_whole(3, status, bold),
                     qPrintable(status + QString(" in %1").arg(t->columnWidth(3))));
        QFont demi = t->font();
        demi.setWeight(QFont::DemiBold);
        // In the window of a 1280×720 screen a short work type stays whole.
        const QString work = width < 1280 ? "Удаление дерева" : "Санитарная обрезка";
        QVERIFY2(shown_whole(2, work, demi), qPrintable(QString::number(t->columnWidth(2))));
        // At 1920 there is room to show the long name whole, so only narrower windows check that
        // it is cut.
        if (width < 1920) QVERIFY(!shown_whole(1, name, demi));  // the long name is the one cut
        // Dates and amounts take what they show: a six-figure sum is whole, and the client and
        // the work keep a fair part of the width (1200 is the window on a 1280×720 screen).
        for (int c : {5, 6}) QVERIFY(shown_whole(c, cell(0, c).toString(), t->font()));
        QCOMPARE(column(5).first(), QString("150 000 ₽"));
        const int viewport = t->viewport()->width();
        // At a width of 1200 with an 1100-pixel viewport, the client and work columns together
        // need at least 1100 × 30 / 100 = 330 pixels; from 1280 upward the share is 35%.
        QVERIFY2(t->columnWidth(1) + t->columnWidth(2) >= viewport * (width < 1280 ? 30 : 35) / 100,
                 qPrintable(QString("%1 + %2 of %3")
                                .arg(t->columnWidth(1))
                                .arg(t->columnWidth(2))
                                .arg(viewport)));
        QVERIFY(t->columnWidth(1) >= 100);
        // And the table still fits the window.
        int total = 0;
        for (int c = 0; c < 7; ++c) total += t->columnWidth(c);
        // The sum of all seven column widths must not exceed the viewport, so the table needs no
        // horizontal scroll bar.
        QVERIFY(total <= viewport);
    }

    // type_text adds to what the field already holds, so the search grows "Обре" → "Обрезка " →
    // "Обрезка п", and the rows narrow at each step.
    void search_field_narrows_on_every_keystroke() {
        QLineEdit* search = window->jobs_page->job_search;
        QCOMPARE(search->placeholderText(), QString("Поиск по клиенту, работе, описанию, статусу"));
        type_text(search, "Обре");
        QCOMPARE(column(2), QStringList({"Формирующая обрезка", "Санитарная обрезка"}));
        type_text(search, "зка ");
        // The trailing blank changes nothing: the same two jobs are still shown.
        QCOMPARE(row_count(), 2);
        type_text(search, "п");  // no job has "обрезка п" in its text
        QCOMPARE(row_count(), 0);
        search->clear();
        QCOMPARE(row_count(), 4);
        type_text(search, "пушкин");
        QCOMPARE(column(1), QStringList({"Борис Орлов"}));
    }

    void double_click_opens_the_job() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        std::optional<long long> opened;
        QString title;
        prompt::Script script;
        // Counts window refreshes, to prove that a cancelled editor triggers none.
        QSignalSpy refreshes(window.get(), &MainWindow::refreshed);
        {
            DialogCatcher catcher([&](QDialog* d) {
                auto* editor = qobject_cast<JobDialog*>(d);
                QVERIFY(editor);
                opened = editor->job_id;
                title = editor->windowTitle();
                editor->cancel_button->click();
            });
            // Row 2 in display order is job_removal, dated 15.05.2025.
            double_click_row(2);
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        }
        QCOMPARE(opened, std::optional<long long>(job_removal));
        QCOMPARE(title, QString("Редактирование работы"));
        // Cancelled: no message, nothing refreshed.
        QVERIFY(script.asked().isEmpty());
        QCOMPARE(refreshes.count(), 0);
        QCOMPARE(row_count(), 4);
    }

    void archived_clients_job_stays_with_its_client() {
        prompt::Script script;
        DialogCatcher catcher([&](QDialog* d) {
            auto* editor = qobject_cast<JobDialog*>(d);
            QVERIFY(editor);
            // The client of an archived job is offered with the archive mark, so it is not
            // silently swapped for an active client.
            QCOMPARE(editor->client_combo->currentText(), QString("Карл Лебедев (архив)"));
            editor->comment_edit->setPlainText("Перенести на весну");
            editor->save_button->click();
        });
        window->open_job_dialog(job_archived);
        const OptRow job = storage().job(job_archived);
        QCOMPARE(job->text("client_name"), QString("Карл Лебедев"));
        QCOMPARE(job->text("comment"), QString("Перенести на весну"));
        QCOMPARE(script.last().text, QString("Работа успешно сохранена."));
        QCOMPARE(script.last().icon, prompt::Icon::Information);
        // After saving, the clients page selects that job's client, even though the client is
        // archived.
        QCOMPARE(window->clients_page->selected_client_id,
                 std::optional<long long>(job->integer("client_id")));
    }

    void editor_buttons_take_the_window_style() {
        QColor save_face, delete_border;
        DialogCatcher catcher([&](QDialog* d) {
            auto* editor = qobject_cast<JobDialog*>(d);
            const QImage save = editor->save_button->grab().toImage();
            const QImage remove = editor->delete_button->grab().toImage();
            // Samples the save button's face a few pixels below its top edge, and the top pixel
            // row of the delete button for its border.
            save_face = save.pixelColor(save.width() / 2, 4);
            delete_border = remove.pixelColor(remove.width() / 2, 0);  // the border
        });
        window->open_job_dialog(job_trim);
        QCOMPARE(save_face, QColor("#287047"));
        QCOMPARE(delete_border, QColor("#e7c2bd"));
    }

    void new_job_from_a_call_keeps_its_details() {
        prompt::Script script;
        DialogCatcher catcher(
            [&](QDialog* d) { qobject_cast<JobDialog*>(d)->save_button->click(); });
        // No job id: a new job for boris, with its fields filled in beforehand, which the editor
        // saves unchanged.
        window->open_job_dialog(std::nullopt, boris,
                                {{"job_date", "2025-10-01"},
                                 {"work_type", "Обследование дерева"},
                                 {"details", "Сосна наклонилась после бури"}});
        const Row job = storage().jobs(boris).first();
        QCOMPARE(job.text("job_date"), QString("2025-10-01"));
        QCOMPARE(job.text("work_type"), QString("Обследование дерева"));
        QCOMPARE(job.text("details"), QString("Сосна наклонилась после бури"));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(boris));
        // 2025-10-01 is the latest date, so the new job appears as the first row of the table.
        QCOMPARE(column(2).first(), QString("Обследование дерева"));
        QCOMPARE(script.last().text, QString("Работа успешно сохранена."));
    }

    void no_editor_without_an_active_client() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // With anna and boris archived, and carl already archived, no active client is left.
        storage().archive_client(anna);
        storage().archive_client(boris);
        window->refresh_all();
        prompt::Script script;
        DialogCatcher catcher;
        window->jobs_page->add_job_button->click();
        double_click_row(0);
        QVERIFY(catcher.shown.isEmpty());
        // One warning comes from the add button and one from the double click; neither opens an
        // editor.
        QCOMPARE(script.asked().size(), 2);
        for (const prompt::Asked& asked : script.asked()) {
            QCOMPARE(asked.text, QString("Сначала добавьте клиента."));
            QCOMPARE(asked.icon, prompt::Icon::Warning);
            QCOMPARE(asked.title, QString("Кронлист"));
        }
    }

    void deletion() {
        // A photo attached to the job makes the store refuse; the refusal is shown.
        const QString picture = root->path() + "/site.png";
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture));
        // The photo is attached directly through storage, before any editor is opened.
        storage().add_work_photo(job_removal, picture);

        prompt::Script script;
        DialogCatcher catcher([&](QDialog* d) {
            // Pre-answers the confirmation with "Удалить", so the delete goes through to storage,
            // which then refuses.
            script.press("Удалить");
            qobject_cast<JobDialog*>(d)->delete_button->click();
        });
        window->open_job_dialog(job_removal);
        QVERIFY(storage().job(job_removal));
        QCOMPARE(script.last().icon, prompt::Icon::Warning);
        QCOMPARE(script.last().text,
                 QString("У работы есть фотографии. Удалите их после подтверждения."));

        // The same catcher handles this second editor; job_trim has no photo, so it is deleted and
        // three rows are left.
        window->open_job_dialog(job_trim);
        QVERIFY(!storage().job(job_trim));
        QCOMPARE(script.last().text, QString("Работа удалена."));
        QCOMPARE(row_count(), 3);
    }

    void failed_save_is_reported_and_changes_nothing() {
        prompt::Script script;
        DialogCatcher catcher([&](QDialog* d) {
            auto* editor = qobject_cast<JobDialog*>(d);
            // Sets the editor's total to 99000 before the separate expense line is written through
            // storage.
            editor->price_spin->setValue(99000);
            // A line written elsewhere meanwhile: the editor's total is now below the lines.
            storage().add_work_expense(job_removal, 50000, std::nullopt, "кран");
            editor->save_button->click();
        });
        window->open_job_dialog(job_removal);
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QCOMPARE(script.last().text,
                 QString("Не удалось сохранить работу.\n\nРасходы меньше суммы отдельных записей"));
        const OptRow job = storage().job(job_removal);
        // The stored price stays 0, as it was for job_removal, so the refused save left the job
        // untouched apart from the line written outside the editor.
        QCOMPARE(job->integer("price"), 0);
        QCOMPARE(job->integer("expenses_kopecks"), 50000);
        // After the error message the window is enabled again and ready for input.
        QVERIFY(window->isEnabled());
    }
};

QTEST_MAIN(TestJobsPage)
#include "test_jobs_page.moc"
