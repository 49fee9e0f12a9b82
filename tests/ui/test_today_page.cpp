// The Today page of the real window over a fresh data folder on a pinned date.
#include <QtTest>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "editors/job_dialog.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/builders.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/models/today_card_delegate.h"
#include "ui/models/today_cards_model.h"
#include "ui/models/today_jobs_model.h"
#include "ui/models/today_table_delegate.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/today_page.h"

namespace {
const QDate TODAY(2025, 5, 14);

QString day(int offset) {
    return TODAY.addDays(offset).toString(Qt::ISODate);
}

QString label_text(QWidget* card, const char* object_name) {
    auto* label = card->findChild<QLabel*>(object_name);
    return label ? label->text() : QStringLiteral("<none>");
}

QStringList label_texts(QWidget* card, const char* object_name) {
    QStringList out;
    for (QLabel* label : card->findChildren<QLabel*>(object_name)) out << label->text();
    return out;
}

void double_click(QWidget* card) {
    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(8, 8));
}
}  // namespace

class TestTodayPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;

    Storage& storage() { return window->storage(); }
    TodayPage* page() { return window->today_page; }
    QStringList figures() {
        return {page()->m_today->value_label->text(), page()->m_calls->value_label->text(),
                page()->m_overdue->value_label->text(), page()->m_profit->value_label->text()};
    }
    // The rows of the month table, each as its cells' texts (the work cell's second line
    // after a "|"), amounts with blanks for their no-break spaces.
    QList<QStringList> table_rows() {
        const QAbstractItemModel* model = page()->recent_jobs_table->model();
        QList<QStringList> rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                QString text = index.data().toString();
                const QString second = index.data(TodayJobsModel::SECOND_LINE_ROLE).toString();
                if (!second.isEmpty()) text += QLatin1Char('|') + second;
                cells << text.replace(QChar(0x00A0), QLatin1Char(' '));
            }
            rows << cells;
        }
        return rows;
    }
    // A click on that entry of the side bar, where it is drawn.
    void click_nav(int row) {
        QTest::mouseClick(window->nav->viewport(), Qt::LeftButton, {},
                          window->nav->visualItemRect(window->nav->item(row)).center());
    }
    // The cards of one of the two lists (they sit in a box that each refresh swaps in).
    QList<QWidget*> cards(QVBoxLayout* list) {
        const QList<QWidget*> items = layout_widgets(list);
        if (items.size() == 1 && items[0]->layout()) return layout_widgets(items[0]->layout());
        return items;
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(9, 30)));
        window = window_without_demo_clients();
        window->refresh_all();
    }

    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // The week's list starts visible; a window whose first read finds no job this week must
    // still hide it for the empty label.
    void a_window_opened_on_an_empty_week_shows_the_empty_label() {
        // A client keeps the store from being filled with examples when opened again.
        window->storage().add_client({{"name", "Анна"}});
        window = std::make_unique<MainWindow>();
        QCOMPARE(page()->upcoming_model->rowCount(), 0);
        QVERIFY(page()->upcoming_empty->isVisibleTo(page()));
        QVERIFY(!page()->upcoming_list->isVisibleTo(page()));
    }

    // A window's first fill shows the reads made before its pages were built, through a map
    // of the file that ends with the start; reads of another day are made again, and reads
    // handed over are shown once only.
    void first_fill_takes_the_reads_of_its_own_day_once() {
        const long long anna = storage().add_client({{"name", "Анна"}});
        storage().add_job({{"client_id", anna}, {"job_date", day(0)}, {"work_type", "Обрезка"}});
        window = std::make_unique<MainWindow>();
        QCOMPARE(figures().first(), QStringLiteral("1"));
        QCOMPARE(page()->upcoming_model->rowCount(), 1);
        QCOMPARE(sql_scalar(storage().conn, QStringLiteral("PRAGMA mmap_size")).toLongLong(), 0);

        TodayReads yesterday = read_today(storage(), TODAY.addDays(-1));
        yesterday.figures.jobs_today = 42;
        page()->take_first_reads(yesterday);
        page()->refresh_today();
        QCOMPARE(figures().first(), QStringLiteral("1"));

        TodayReads today = read_today(storage(), TODAY);
        today.figures.jobs_today = 42;
        page()->take_first_reads(today);
        page()->refresh_today();
        QCOMPARE(figures().first(), QStringLiteral("42"));
        page()->refresh_today();
        QCOMPARE(figures().first(), QStringLiteral("1"));
    }

    void empty_database_shows_zeros_and_empty_lists() {
        QCOMPARE(figures(), QStringList({"0", "0", "0", "0\u00A0₽"}));
        QCOMPARE(page()->upcoming_model->rowCount(), 0);
        QVERIFY(page()->upcoming_empty->isVisibleTo(page()));
        QVERIFY(!page()->upcoming_list->isVisibleTo(page()));
        QCOMPARE(page()->upcoming_empty->objectName(), QStringLiteral("todayEmpty"));
        for (QVBoxLayout* list : {page()->today_calls_cards}) {
            const QList<QWidget*> items = cards(list);
            QCOMPARE(items.size(), 1);
            QCOMPARE(items[0]->objectName(), QStringLiteral("todayEmpty"));
            QCOMPARE(qobject_cast<QLabel*>(items[0])->text(), QStringLiteral("Пока ничего нет"));
        }
        // The table keeps its header row; the empty label stands below it.
        const QAbstractItemModel* model = page()->recent_jobs_table->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 QStringList({"Дата", "Клиент", "Работа", "Статус", "Получено", "Чистый доход"}));
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(page()->recent_jobs_table->isVisibleTo(page()));
        QVERIFY(page()->recent_jobs_empty->isVisibleTo(page()));
        QCOMPARE(page()->recent_jobs_empty->objectName(), QStringLiteral("todayEmpty"));
    }

    void figures_and_lists_on_a_pinned_day() {
        Storage& s = storage();
        const long long anna = s.add_client({{"name", "Анна"}, {"phone", "8 900"}});
        for (int i = 1; i <= 13; ++i)
            s.add_client(
                {{"name", QStringLiteral("Клиент %1").arg(i, 2, 10, QLatin1Char('0'))},
                 {"next_contact", QStringLiteral("2025-05-%1").arg(i, 2, 10, QLatin1Char('0'))}});
        const long long archived = s.add_client({{"name", "Архивный"}, {"next_contact", day(-40)}});
        s.archive_client(archived);
        s.add_job({{"client_id", anna},
                   {"job_date", day(0)},
                   {"status", "Отменено"},
                   {"work_type", "Отменённая работа"},
                   {"paid", 100}});
        s.add_job({{"client_id", anna},
                   {"job_date", day(7)},
                   {"status", "Запланировано"},
                   {"work_type", "Стрижка туй"}});
        s.add_job({{"client_id", anna},
                   {"job_date", day(8)},
                   {"status", "Подтверждено"},
                   {"work_type", "Кронирование"},
                   {"comment", "Ворота со двора"}});
        s.add_job({{"client_id", anna},
                   {"job_date", day(31)},
                   {"status", "Запланировано"},
                   {"work_type", "Удаление дерева"}});
        s.add_job({{"client_id", anna},
                   {"job_date", ""},
                   {"status", "Запланировано"},
                   {"work_type", "Консультация"}});
        s.add_job({{"client_id", archived},
                   {"job_date", day(1)},
                   {"status", "Выполнено"},
                   {"work_type", "Обследование дерева"},
                   {"details", "Старая береза"},
                   {"paid", 3000},
                   {"expenses", 500}});
        window->refresh_all();

        // Today's cancelled job counts; the empty date is overdue; the archived client's own
        // date is ignored but its job counts in the month.
        QCOMPARE(figures(), QStringList({"1", "13", "1", "2\u00A0600\u00A0₽"}));

        const QAbstractItemModel* week = page()->upcoming_list->model();
        QStringList titles, lines, statuses;
        for (int r = 0; r < week->rowCount(); ++r) {
            const QModelIndex card = week->index(r, 0);
            titles << card.data(TodayCardsModel::TITLE_ROLE).toString();
            lines << card.data(TodayCardsModel::LINE_ROLE).toString();
            statuses << card.data(TodayCardsModel::STATUS_ROLE).toString();
        }
        QCOMPARE(titles, QStringList({"15 мая 2025 г. — Обследование дерева",
                                      "21 мая 2025 г. — Стрижка туй"}));
        QCOMPARE(lines, QStringList({"Архивный. Старая береза", "Анна. "}));
        QCOMPARE(statuses, QStringList({"Выполнено", "Запланировано"}));
        // Every card fits its height: the list is as tall as its cards, the page scrolls.
        QCOMPARE(page()->upcoming_list->height(),
                 2 * (TodayCardDelegate::CARD_HEIGHT + TodayCardDelegate::SPACING));

        const QList<QWidget*> calls = cards(page()->today_calls_cards);
        QCOMPARE(calls.size(), 12);
        QCOMPARE(label_text(calls.first(), "todayClientName"), QStringLiteral("Клиент 01"));
        QCOMPARE(label_text(calls.first(), "todayDate"), QStringLiteral("01.05.2025"));
        QCOMPARE(label_texts(calls.first(), "todayText"),
                 QStringList({"Телефон не указан", "Причина звонка: работ еще нет"}));
        QCOMPARE(label_text(calls.last(), "todayClientName"), QStringLiteral("Клиент 12"));

        QCOMPARE(table_rows(),
                 (QList<QStringList>{
                     {"15 мая 2025 г.", "Архивный", "Обследование дерева|Старая береза",
                      "Выполнено", "3 000 ₽", "2 500 ₽"},
                     {"21 мая 2025 г.", "Анна", "Стрижка туй", "Запланировано", "0 ₽", "0 ₽"},
                     {"22 мая 2025 г.", "Анна", "Кронирование|Ворота со двора", "Подтверждено",
                      "0 ₽", "0 ₽"}}));
    }

    void double_clicks_open_the_job_and_the_client() {
        Storage& s = storage();
        const long long anna = s.add_client({{"name", "Анна"}, {"phone", "8 900"}});
        const long long boris = s.add_client({{"name", "Борис"}, {"next_contact", day(-1)}});
        const long long job = s.add_job({{"client_id", anna},
                                         {"job_date", day(2)},
                                         {"status", "Запланировано"},
                                         {"work_type", "Стрижка туй"}});
        window->refresh_all();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        std::optional<long long> opened;
        {
            DialogCatcher catcher(
                [&](QDialog* d) { opened = qobject_cast<JobDialog*>(d)->job_id; });
            // A real double click on the first card's own rectangle.
            QListView* list = page()->upcoming_list;
            const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
        }
        QCOMPARE(opened, std::optional<long long>(job));

        QWidget* client_card = cards(page()->today_calls_cards).first();
        QCOMPARE(label_text(client_card, "todayClientName"), QStringLiteral("Борис"));
        prompt::Script script;
        double_click(client_card);
        QCOMPARE(window->nav->currentRow(), int(MainWindow::CLIENTS));
        QCOMPARE(window->clients_page->selected_client_id, std::optional<long long>(boris));
        QCOMPARE(window->clients_page->card()->findChild<QLineEdit*>("client_name")->text(),
                 QStringLiteral("Борис"));
        QCOMPARE(script.asked().size(), 0);
    }

    void head_buttons_go_to_their_pages_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::newRow("Календарь") << "Календарь" << int(MainWindow::CALENDAR);
        QTest::newRow("Обзвон") << "Обзвон" << int(MainWindow::CALLS);
        QTest::newRow("Все работы") << "Все работы" << int(MainWindow::JOBS);
    }

    void head_buttons_go_to_their_pages() {
        QFETCH(QString, button);
        QFETCH(int, row);
        QPushButton* found = nullptr;
        for (QPushButton* b : page()->findChildren<QPushButton*>())
            if (b->text() == button) found = b;
        QVERIFY(found);
        found->click();
        QCOMPARE(window->nav->currentRow(), row);
        QCOMPARE(window->stack->currentIndex(), row);
    }

    // The thirty-day table with a few rows fills its panel at every window size, also after
    // a real resize (narrow, wide, maximised, narrow again), and no word of a date or a
    // client's name is cut.
    // A week's card shows its title and the line under it whole (up to three lines each)
    // beside a whole status pill, at the window of a 1280×720 screen as on a large one.
    // Also for a card added while another page was shown.
    void week_cards_show_their_texts_whole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("while_away");
        for (int width : {1200, 1366, 1920})
            QTest::newRow(qPrintable(QString::number(width))) << width << false;
        QTest::newRow("1200, added while away") << 1200 << true;
    }
    void week_cards_show_their_texts_whole() {
        QFETCH(int, width);
        QFETCH(bool, while_away);
        Storage& s = storage();
        const auto add_job = [&] {
            s.add_job({{"client_id", s.add_client({{"name", "Прокофьева Лидия Александровна"}})},
                       {"job_date", day(2)},
                       {"status", "Требуется позвонить"},
                       {"work_type", "Удаление аварийных ветвей"},
                       {"details", "Две березы у забора, подъезд со стороны леса"}});
            window->refresh_all();
        };
        if (!while_away) add_job();
        window->resize(width, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(window->width(), width);
        QCoreApplication::processEvents();
        if (while_away) {
            window->nav->setCurrentRow(MainWindow::CLIENTS);
            QCoreApplication::processEvents();
            add_job();
            window->nav->setCurrentRow(MainWindow::TODAY);
            QCoreApplication::processEvents();
        }
        QListView* list = page()->upcoming_list;
        const QModelIndex card = list->model()->index(0, 0);
        const QRect item = list->visualRect(card);
        QFont pill = list->font(), title = list->font(), text = list->font();
        pill.setPixelSize(15);
        pill.setWeight(QFont::DemiBold);
        title.setPixelSize(18);
        title.setWeight(QFont::DemiBold);
        text.setPixelSize(16);
        const QString status = card.data(TodayCardsModel::STATUS_ROLE).toString();
        // The card's frame: 6 px each side of the item, 14 px inside it. Its texts take at
        // least the lines they need at that whole width (those beside the pill are narrower).
        const int text_width = item.width() - 12 - 28;
        QVERIFY(QFontMetrics(pill).horizontalAdvance(status) + 20 < text_width);
        const auto wrapped = [&](const QFont& font, int role) {
            return QFontMetrics(font)
                .boundingRect(QRect(0, 0, text_width, 10000), Qt::TextWordWrap,
                              card.data(role).toString())
                .height();
        };
        const int needed = 12 + wrapped(title, TodayCardsModel::TITLE_ROLE) + 6 +
                           wrapped(text, TodayCardsModel::LINE_ROLE) + 12;
        const int card_height = item.height() - TodayCardDelegate::SPACING - 4;
        QVERIFY2(needed <= card_height,
                 qPrintable(QString("%1 > %2").arg(needed).arg(card_height)));
        // Every word shown, none elided.
        const QStringList lines = TodayCardDelegate::shown_lines(list->font(), item, card);
        const QString whole = card.data(TodayCardsModel::TITLE_ROLE).toString() + " " +
                              card.data(TodayCardsModel::LINE_ROLE).toString();
        QCOMPARE(lines.join(" ").simplified(), whole.simplified());
        // The list is as tall as its cards: the page scrolls, nothing is hidden below.
        QVERIFY(list->height() >= item.bottom());
    }

    void month_table_fills_its_panel() {
        Storage& s = storage();
        const long long anna = s.add_client({{"name", "Анна Константинопольская"}});
        for (int offset : {1, 3, 12})
            s.add_job({{"client_id", anna},
                       {"job_date", day(offset)},
                       {"status", "Запланировано"},
                       {"work_type", "Кронирование"},
                       {"price", 12000},
                       {"paid", 5000}});
        // A long name beside a short work type and the longest status: the name gives way.
        s.add_job({{"client_id", s.add_client({{"name",
                                                "Садовое товарищество «Петрович и "
                                                "сыновья», председатель правления"}})},
                   {"job_date", day(5)},
                   {"status", "Требуется позвонить"},
                   {"work_type", "Санитарная обрезка"},
                   {"paid", 150000}});
        window->refresh_all();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTableView* table = page()->recent_jobs_table;
        const QAbstractItemModel* model = table->model();
        QCOMPARE(model->rowCount(), 4);
        for (const QSize& size : {QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080),
                                  QSize(1200, 720), QSize(1280, 720)}) {
            window->resize(size);
            QTRY_COMPARE(window->size(), size);
            QCoreApplication::processEvents();
            const QString at = QStringLiteral("%1 px").arg(size.width());
            int total = 0;
            for (int c = 0; c < model->columnCount(); ++c) total += table->columnWidth(c);
            QVERIFY2(total == table->viewport()->width(),
                     qPrintable(at + QStringLiteral(": columns %1, table %2")
                                         .arg(total)
                                         .arg(table->viewport()->width())));
            // The work, the status pill and the amounts whole on their line.
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c : {int(TodayJobsModel::WORK), int(TodayJobsModel::STATUS),
                              int(TodayJobsModel::PAID), int(TodayJobsModel::NET)})
                    QVERIFY2(table->columnWidth(c) >= TodayTableDelegate::one_line_width(
                                                          table->font(), model->index(r, c)),
                             qPrintable(at + QStringLiteral(": column %1 is cut (%2)")
                                                 .arg(c)
                                                 .arg(table->columnWidth(c))));
            // Wrapped, but no word of them cut (in a narrow window a long name gives way).
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c : {int(TodayJobsModel::DATE), int(TodayJobsModel::CLIENT)})
                    if (c == TodayJobsModel::DATE || size.width() > 1280)
                        QVERIFY2(table->columnWidth(c) >= TodayTableDelegate::wrapped_width(
                                                              table->font(), model->index(r, c)),
                                 qPrintable(at + QStringLiteral(": column %1 cuts a word").arg(c)));
        }
        // Every client's words whole in their column.
        const auto names_fit = [&] {
            for (int r = 0; r < model->rowCount(); ++r)
                QVERIFY2(table->columnWidth(TodayJobsModel::CLIENT) >=
                             TodayTableDelegate::wrapped_width(
                                 table->font(), model->index(r, TodayJobsModel::CLIENT)),
                         qPrintable(model->index(r, TodayJobsModel::CLIENT).data().toString()));
        };
        // A later row with a wider word than any before: the columns are measured again.
        window->resize(1920, 1080);
        QTRY_COMPARE(window->width(), 1920);
        s.add_job({{"client_id", s.add_client({{"name", "Константинопольско-Переславская"}})},
                   {"job_date", day(7)},
                   {"status", "Запланировано"},
                   {"work_type", "Кронирование"}});
        window->refresh_all();
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), 5);
        names_fit();
        // Filled while another page is shown, then shown again at the same size and with as
        // many rows (no resize): a renamed client's longer word still fits.
        click_nav(MainWindow::CLIENTS);
        QTRY_VERIFY(!table->isVisible());
        s.update_client(anna, {{"name", "Анна Константинопольско-Переяславская"}});
        window->refresh_all();
        click_nav(MainWindow::TODAY);
        QTRY_VERIFY(table->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), 5);
        names_fit();
    }

    // A name cell narrower than a word of the name (the column gave way in a narrow window)
    // shows the word shortened with an ellipsis, never cut at the cell's edge; a name that
    // fits is wrapped whole.
    void name_cells_elide_what_they_cannot_hold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits") << "Федор Шаповалов" << 200 << true;
        QTest::newRow("a word too wide") << "Федор Шаповалов" << 70 << false;
        QTest::newRow("more lines than room") << "Нечаев Илья Дмитриевич Оглы" << 70 << false;
    }

    void name_cells_elide_what_they_cannot_hold() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(bool, whole);
        QFont font = window->font();
        font.setPixelSize(16);
        font.setWeight(QFont::DemiBold);
        const QFontMetrics fm(font);
        bool elided = false;
        const QStringList lines =
            TodayTableDelegate::shown_lines(font, name, QSize(width, 60), &elided);
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.size() * fm.lineSpacing() <= 60);
        for (const QString& line : lines)
            QVERIFY2(fm.horizontalAdvance(line) <= width, qPrintable(line));
        QCOMPARE(elided, !whole);
        QCOMPARE(lines.join(QLatin1Char(' ')) == name, whole);
        if (!whole) QVERIFY(lines.join(QString()).contains(QChar(0x2026)));
    }

    // A busy week: the cards below the first screen are measured after it, and the list ends
    // up as tall as every card, the long ones included.
    void busy_week_list_is_as_tall_as_its_cards() {
        Storage& s = storage();
        const long long anna = s.add_client({{"name", "Прокофьева Лидия Александровна"}});
        for (int i = 0; i < 60; ++i)
            s.add_job({{"client_id", anna},
                       {"job_date", day(1 + i % 6)},
                       {"status", "Запланировано"},
                       {"work_type", "Удаление аварийных ветвей"},
                       // Every third card has a line long enough to take more room.
                       {"details", i % 3 == 0 ? QString("Две березы у забора, подъезд со стороны "
                                                        "леса, ключ у соседа, собака во дворе, "
                                                        "вывезти ветки, %1")
                                                    .arg(i)
                                              : QString("Береза %1").arg(i)}});
        window->refresh_all();
        window->resize(1280, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QListView* list = page()->upcoming_list;
        QCOMPARE(list->model()->rowCount(), 60);
        // Measured afresh by a delegate that has kept nothing.
        const auto cards_height = [list] {
            const TodayCardDelegate fresh;
            QStyleOptionViewItem option;
            option.font = list->font();
            option.rect = QRect(0, 0, list->viewport()->width(), 0);
            int height = 0;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                height += fresh.sizeHint(option, list->model()->index(r, 0)).height();
            return height;
        };
        QVERIFY(cards_height() >
                60 * (TodayCardDelegate::CARD_HEIGHT + TodayCardDelegate::SPACING));
        QTRY_COMPARE(list->height(), cards_height());
        QTRY_VERIFY(list->visualRect(list->model()->index(59, 0)).bottom() < list->height());
        // Narrower: the cards wrap onto more lines and the list grows with them.
        window->resize(1000, 720);
        QTRY_COMPARE(window->width(), 1000);
        QTRY_COMPARE(list->height(), cards_height());
        // A short card's line made long at the same width: that card is measured again.
        const int before = list->height();
        long long second = 0;
        for (int r = 0; r < list->model()->rowCount() && !second; ++r)
            if (!list->model()
                     ->index(r, 0)
                     .data(TodayCardsModel::LINE_ROLE)
                     .toString()
                     .contains("забора"))
                second = list->model()->index(r, 0).data(TodayCardsModel::JOB_ID_ROLE).toLongLong();
        QVERIFY(second);
        s.update_job(second, {{"client_id", anna},
                              {"job_date", s.job(second)->text("job_date")},
                              {"status", "Запланировано"},
                              {"work_type", "Удаление аварийных ветвей"},
                              {"details",
                               "Подъезд со стороны леса, ключ у соседа, собака во "
                               "дворе, ветки вывезти, пни не трогать"}});
        window->refresh_all();
        QTRY_COMPARE(list->height(), cards_height());
        QVERIFY(list->height() > before);
    }
};

QTEST_MAIN(TestTodayPage)
#include "test_today_page.moc"
