/*
 * Checks the reports page of a real main window against a temporary data root and a clock pinned
 * to NOW, with a fixed set of clients and jobs seeded by init. The helpers turn what the page
 * shows into strings: five metric card values, one "title | value | value/maximum" entry per bar,
 * and the first line of each repeat-client item. Each test slot gets a freshly built window from
 * init, which cleanup destroys again. The expected strings are worked out from the seeded jobs, so
 * changing a seeded job changes the expected cards, bars and names in every test.
 */
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "app/paths.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/builders.h"
#include "ui/main_window.h"
#include "ui/pages/reports_page.h"

namespace {
// A Monday, so the week and the month both start on their own first day.
const QDateTime NOW(QDate(2025, 3, 31), QTime(9, 30));

// Turns no-break spaces (U+00A0) into plain spaces, so expected figures such as "8 500 ₽" can be
// written with an ordinary space. The text is taken by value, so the replace works on a copy.
QString plain(QString text) {
    return text.replace(QChar(0x00A0), u' ');
}

// "title | 4 000 ₽ · 47% | value/maximum" per bar, or the no-data text.
QStringList bars(QVBoxLayout* layout) {
    // One entry per widget of the layout, in layout order.
    QStringList out;
    for (QWidget* widget : layout_widgets(layout)) {
        // A bare label in the layout is the no-data text, and it is kept as it stands.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            out << label->text();
            continue;
        }
        // Any other widget is read as a bar through the object names of its children: the title,
        // the muted value text and the progress bar.
        const auto* title = widget->findChild<QLabel*>(QStringLiteral("fieldLabel"));
        const auto* value = widget->findChild<QLabel*>(QStringLiteral("muted"));
        const auto* bar = widget->findChild<QProgressBar*>(QStringLiteral("reportBar"));
        // A widget missing any of the three children makes the whole result the single entry
        // "malformed bar", so the comparison fails with a readable difference.
        if (!title || !value || !bar) return {"malformed bar"};
        // The first arg fills %1 and %2 with two strings; the next two fill %3 and %4 with the
        // bar's value and maximum, e.g. "Спил | 1 000 ₽ · 11% | 1000/4000".
        out << QStringLiteral("%1 | %2 | %3/%4")
                   .arg(title->text(), plain(value->text()))
                   .arg(bar->value())
                   .arg(bar->maximum());
    }
    return out;
}
}  // namespace

class TestReportsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    // Ids of the seeded clients Анна and Вера, kept for the tests that select or add jobs for
    // them; Борис's id is needed only inside init.
    long long anna = 0, vera = 0;

    ReportsPage* page() { return window->reports_page; }
    // Card order is income, completed jobs, average, new clients, repeat clients, matching
    // expected lists such as {"8 500 ₽", "4", "2 125 ₽", "2", "1"}.
    QStringList cards() {
        QStringList values;
        for (MetricCard* card : {page()->r_income, page()->r_done, page()->r_avg,
                                 page()->r_new_clients, page()->r_repeat_clients})
            values << plain(card->value_label->text());
        return values;
    }
    QStringList repeat_names() {
        QStringList names;
        for (int row = 0; row < page()->repeat_report_list->count(); ++row)
            names << page()->repeat_report_list->item(row)->text().section(u'\n', 0, 0);
        return names;
    }
    void click_item(int row) {
        QListWidget* list = page()->repeat_report_list;
        // The item's rect is in viewport coordinates, so the click is sent to the viewport at the
        // rect's centre rather than to the list itself.
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    // The data root and the pinned clock are made before prepare_database_location and the window,
    // so the window's storage opens in the temporary place and sees NOW as the current time.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = window->storage();
        // Every client the new database starts with is deleted, so the figures depend only on the
        // jobs seeded below.
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        anna = s.add_client({{"name", "Анна Петрова"}, {"phone", "+79001112233"}});
        const long long boris = s.add_client({{"name", "Борис Орлов"}});
        vera = s.add_client({{"name", "Вера Соколова"}, {"town", "Тихвин"}});
        // Price and paid are set to the same amount, so each job's paid sum is the amount that
        // appears in the income figures.
        auto job = [&](long long client, const QString& date, const QString& status,
                       const QString& work, int paid) {
            s.add_job({{"client_id", client},
                       {"job_date", date},
                       {"status", status},
                       {"work_type", work},
                       {"price", paid},
                       {"paid", paid}});
        };
        // March 2025 gives 3 000 + 1 000 + 500 + 4 000 = 8 500 ₽ over four completed jobs, an
        // average of 8 500 / 4 = 2 125. Борис and Вера have their first job in March, which makes
        // two new clients.
        job(anna, "2024-11-05", "Выполнено", "Обрезка", 2000);  // Анна is no new client
        job(anna, "2025-03-10", "Выполнено", "Обрезка", 3000);
        // Planned and unpaid: it adds nothing to income or the completed count, and it is the only
        // zero bar in the work-type report.
        job(anna, "2025-03-12", "Запланировано", "Консультация", 0);
        job(boris, "2025-03-20", "Выполнено", "Спил", 1000);
        job(boris, "2025-03-25", "Выполнено", "Обрезка", 500);
        // Falls on NOW's own date, so the "Сегодня" period holds this job alone.
        job(vera, "2025-03-31", "Выполнено", "Удаление пней", 4000);
        // Archived: never a repeat client, the jobs still count everywhere else.
        s.archive_client(boris);
        // The page is shown and opened the way a user opens it, and the test waits for the window
        // to be exposed before any slot reads its widgets.
        window->show();
        window->nav->setCurrentRow(MainWindow::REPORTS);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Torn down in the reverse order of creation, so the window goes before the clock and the data
    // root it was built on.
    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // Work-type bars share one maximum, the largest sum: 4 000. The shares are of 8 500: 47.06%
    // shows as 47, 41.18% as 41 and 11.76% as 11, so the expected shares are cut, not rounded.
    void figures_follow_the_period_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("hide_zero");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("expected_cards");
        QTest::addColumn<QStringList>("work_bars");
        QTest::addColumn<QStringList>("repeat");

        // 8 500 ₽ over four completed jobs; the planned one is unpaid.
        const QStringList march_cards{"8 500 ₽", "4", "2 125 ₽", "2", "1"};
        const QStringList march_bars{"Удаление пней | 4 000 ₽ · 47% | 4000/4000",
                                     "Обрезка | 3 500 ₽ · 41% | 3500/4000",
                                     "Спил | 1 000 ₽ · 11% | 1000/4000"};
        QTest::newRow("month, as opened") << QList<int>{} << true << "Месяц" << march_cards
                                          << march_bars << QStringList{"Анна Петрова"};
        // With zero values shown, the planned consultation adds a 0 ₽ bar at the end.
        QTest::newRow("month, zeros shown")
            << QList<int>{} << false << "Месяц" << march_cards
            << (QStringList(march_bars) << "Консультация | 0 ₽ · 0% | 0/4000")
            << QStringList{"Анна Петрова"};
        // Two presets above "Месяц": only Вера's 4 000 ₽ job is left, one new client and no repeat
        // client, so the repeat list holds only its no-data item.
        QTest::newRow("today")
            << QList<int>{Qt::Key_Up, Qt::Key_Up} << true << "Сегодня"
            << QStringList{"4 000 ₽", "1", "4 000 ₽", "1", "0"}
            << QStringList{"Удаление пней | 4 000 ₽ · 100% | 4000/4000"}
            << QStringList{"За выбранный период данных нет"};
        // One preset below "Месяц": the year from January 2025 holds only the March jobs, so every
        // figure equals the month's.
        QTest::newRow("year") << QList<int>{Qt::Key_Down} << true << "Год" << march_cards
                              << march_bars << QStringList{"Анна Петрова"};
    }
    // Keys on the period choice, as the user picks a preset; the months below never move.
    void figures_follow_the_period() {
        QFETCH(QList<int>, keys);
        QFETCH(bool, hide_zero);
        QFETCH(QString, preset);
        QFETCH(QStringList, expected_cards);
        QFETCH(QStringList, work_bars);
        QFETCH(QStringList, repeat);

        // Before any key press the period is the month of NOW, 1 to 31 March.
        QCOMPARE(page()->report_bounds(),
                 std::make_pair(QString("2025-03-01"), QString("2025-03-31")));
        // Focus goes to the period choice so the key clicks that follow reach it.
        page()->report_period->setFocus();
        for (int key : keys) QTest::keyClick(page()->report_period, Qt::Key(key));
        // The hide-zero box starts checked; one click unchecks it for the rows that show zero
        // values.
        if (!hide_zero) QTest::mouseClick(page()->report_hide_zero, Qt::LeftButton);
        QCOMPARE(page()->report_period->currentText(), preset);
        QCOMPARE(page()->report_hide_zero->isChecked(), hide_zero);

        QCOMPARE(cards(), expected_cards);
        QCOMPARE(bars(page()->work_report_layout), work_bars);
        QCOMPARE(repeat_names(), repeat);
        // Month bars do not follow the period: 2 000 of 10 500 is 19.05%, shown as 19, and 8 500
        // of 10 500 is 80.95%, shown as 80; the maximum is the larger month, 8 500.
        QCOMPARE(bars(page()->month_report_layout),
                 QStringList({"2024-11 | 2 000 ₽ · 19% | 2000/8500",
                              "2025-03 | 8 500 ₽ · 80% | 8500/8500"}));
    }

    void repeat_client_opens_on_the_clients_page() {
        // The item text is the name; the phone with a placeholder for a missing town; the
        // completed jobs, two worth 2 000 + 3 000; and the last completed date. The planned job on
        // 12 March is not counted as the last work.
        QCOMPARE(page()->repeat_report_list->item(0)->text(),
                 "Анна Петрова\n+79001112233 · населенный пункт не указан\n"
                 "2 работы · 5 000 ₽\nПоследняя работа: 10.03.2025");
        // Clicking a client item switches to the clients page with that client selected.
        click_item(0);
        QCOMPARE(window->nav->currentRow(), int(MainWindow::CLIENTS));
        QCOMPARE(window->selected_client_id(), std::optional<long long>(anna));

        // The no-data item of an empty list leads nowhere.
        window->nav->setCurrentRow(MainWindow::REPORTS);
        // With "Сегодня" the repeat list holds only its no-data item.
        page()->report_period->setCurrentText("Сегодня");
        QCOMPARE(repeat_names(), QStringList{"За выбранный период данных нет"});
        click_item(0);
        QCOMPARE(window->nav->currentRow(), int(MainWindow::REPORTS));
        // Clicking the no-data item leaves the page as it was, and the earlier selection of Анна
        // stays.
        QCOMPARE(window->selected_client_id(), std::optional<long long>(anna));
    }

    // Each repeat client's lines are shown whole, wrapped at the list's width where one is
    // longer than it ("Следующее обращение" at the end of the last line).
    // A long list is laid out in batches between events: every item ends up as tall as its text.
    void repeat_items_show_every_line_data() {
        // Three window widths, plus one row with 150 extra repeat clients so that the list is long
        // enough to be laid out in batches.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("more_clients");
        for (int width : {1200, 1366, 1920})
            QTest::newRow(qPrintable(QString::number(width))) << width << 0;
        QTest::newRow("1200, 150 more clients") << 1200 << 150;
    }
    void repeat_items_show_every_line() {
        QFETCH(int, width);
        QFETCH(int, more_clients);
        Storage& s = window->storage();
        // A client with completed jobs on those dates.
        const auto repeat_client = [&](const Fields& client, const QStringList& dates,
                                       long long paid) {
            const long long id = s.add_client(client);
            for (const QString& date : dates)
                s.add_job({{"client_id", id},
                           {"job_date", date},
                           {"status", "Выполнено"},
                           {"work_type", "Обрезка"},
                           {"paid", paid}});
        };
        // arg with width 3 and fill '0' pads the number, e.g. 7 becomes "Клиент 007".
        for (int i = 0; i < more_clients; ++i)
            repeat_client({{"name", QStringLiteral("Клиент %1").arg(i, 3, 10, QLatin1Char('0'))},
                           {"town", "Садовое товарищество «Лесная поляна»"},
                           {"next_contact", "2025-10-01"}},
                          {"2025-03-04", "2025-03-18"}, 1000);
        // A long name, phone and town give lines that are wider than the item at the narrower
        // widths.
        repeat_client({{"name", "Прокофьева Лидия Александровна"},
                       {"phone", "+7 931 299-65-88"},
                       {"town", "Всеволожский район, деревня Васкелово"},
                       {"next_contact", "2025-09-15"}},
                      {"2025-03-03", "2025-03-17"}, 1500);
        window->resize(width, 720);
        // A resize is applied asynchronously by the window system, so the test waits until the
        // width has taken effect.
        QTRY_COMPARE(window->width(), width);
        page()->refresh();
        QCoreApplication::processEvents();
        QListWidget* list = page()->repeat_report_list;
        // At least the two March repeat clients seeded here and by init, plus the extra clients.
        QVERIFY(list->count() >= 2 + more_clients);
        // The last item gets a height only once every batch has been laid out, so this waits for
        // the whole list.
        QTRY_VERIFY(list->visualItemRect(list->item(list->count() - 1)).height() > 0);
        QVERIFY(!list->horizontalScrollBar()->isVisible());  // wrapped, never scrolled sideways
        const QFontMetrics metrics(list->font());
        bool long_line = false;
        for (int row = 0; row < list->count(); ++row) {
            const QString text = list->item(row)->text();
            const QRect item = list->visualItemRect(list->item(row));
            // Inside the item's frame: margin 6, border 1 and padding 12 each side.
            const int text_width = item.width() - 2 * 19 - 6;
            for (const QString& line : text.split(u'\n')) {
                // A line wider than the text width is allowed only when the list wraps words;
                // long_line records that at least one such line was met.
                const bool fits = metrics.horizontalAdvance(line) <= text_width;
                long_line = long_line || !fits;
                QVERIFY2(fits || list->wordWrap(), qPrintable(line));
            }
            // Height of the whole text wrapped at the text width; the very tall rect keeps the
            // measure from being clipped. It has to fit inside the item less its 2 × 19 of
            // vertical frame.
            const int needed =
                metrics.boundingRect(QRect(0, 0, text_width, 100000), Qt::TextWordWrap, text)
                    .height();
            QVERIFY2(needed <= item.height() - 2 * 19,
                     qPrintable(QString("%1: %2 > %3").arg(row).arg(needed).arg(item.height())));
        }
        // At 1920 every line may fit, so only the narrower widths have to prove that a wrapped
        // line was tested.
        if (width < 1920) QVERIFY(long_line);  // the case looked for is there
    }

    // A figure of many digits in the smallest window: the cards' figures are drawn smaller and
    // the page does not scroll sideways.
    void large_figures_fit_a_small_window() {
        window->resize(1200, 660);  // what a 1280 × 720 screen leaves the window
        // Income becomes 8 500 + 213 500 500 = 213 509 000 ₽, a nine-digit figure in the first
        // card.
        window->storage().add_job({{"client_id", vera},
                                   {"job_date", "2025-03-30"},
                                   {"status", "Выполнено"},
                                   {"work_type", "Спил"},
                                   {"paid", 213500500}});
        window->refresh_all();
        QCOMPARE(cards().first(), QString("213 509 000 ₽"));
        // The page sits inside the scroll area's content widget, so two steps up the parent chain
        // reach the scroll area.
        auto* area = qobject_cast<QScrollArea*>(page()->parentWidget()->parentWidget());
        QVERIFY(area);
        // Layout requests are posted events: every one delivered, the page is as wide as it gets.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // The content's minimum width fits the viewport and the horizontal bar has no range, so
        // the page cannot scroll sideways.
        QVERIFY(area->widget()->minimumSizeHint().width() <= area->viewport()->width());
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    }

    // Once every job is held in memory, a period's figures come from there: the same as the
    // store's, and never from what was held before a change of the data.
    void figures_in_memory_equal_the_stores() {
        // One list of everything the period drives: cards, work-type bars and repeat names.
        const auto shown = [this] {
            return QStringList() << cards() << bars(page()->work_report_layout) << repeat_names();
        };
        // For each preset the figures are read first while figures_in_memory() is true, then again
        // after refresh(), which turns it off; both readings must be equal.
        for (const char* preset : {"Год", "Сегодня", "Неделя", "Месяц"}) {
            QTRY_VERIFY(page()->figures_in_memory());
            page()->report_period->setCurrentText(preset);
            const QStringList from_memory = shown();
            page()->refresh();  // "Обновить отчеты": the store's figures, the jobs read anew
            QVERIFY(!page()->figures_in_memory());
            QCOMPARE(shown(), from_memory);
        }

        QTRY_VERIFY(page()->figures_in_memory());
        // The job is added while another page is shown, the way a change made elsewhere arrives.
        window->nav->setCurrentRow(MainWindow::TODAY);
        Storage& s = window->storage();
        // A January 2025 job of 700 ₽ is outside March but inside the year.
        s.add_job({{"client_id", vera},
                   {"job_date", "2025-01-15"},
                   {"status", "Выполнено"},
                   {"work_type", "Спил"},
                   {"paid", 700}});
        window->refresh_all();
        window->nav->setCurrentRow(MainWindow::REPORTS);
        // The page must hold its jobs in memory again before the year is chosen, so the year's
        // figures below come from the new data and not from what was held before.
        QTRY_VERIFY(page()->figures_in_memory());
        page()->report_period->setCurrentText("Год");
        // Year: 8 500 + 700 = 9 200 ₽ over five completed jobs, an average of 1 840 ₽. Вера now
        // has two completed jobs, which makes her a second repeat client.
        QCOMPARE(cards(), QStringList({"9 200 ₽", "5", "1 840 ₽", "2", "2"}));
        QCOMPARE(repeat_names(), QStringList({"Анна Петрова", "Вера Соколова"}));
    }

    // A change made elsewhere shows once the page is seen again.
    void change_elsewhere_shows_when_seen() {
        window->nav->setCurrentRow(MainWindow::TODAY);
        Storage& s = window->storage();
        // A 700 ₽ job on 30 March falls inside the month the page opens on.
        s.add_job({{"client_id", vera},
                   {"job_date", "2025-03-30"},
                   {"status", "Выполнено"},
                   {"work_type", "Спил"},
                   {"price", 700},
                   {"paid", 700}});
        window->refresh_all();
        window->nav->setCurrentRow(MainWindow::REPORTS);
        // The month figures are 8 500 + 700 = 9 200 ₽ over five jobs, 1 840 ₽ each on average,
        // with Вера now a repeat client.
        QCOMPARE(cards(), QStringList({"9 200 ₽", "5", "1 840 ₽", "2", "2"}));
        QCOMPARE(repeat_names(), QStringList({"Анна Петрова", "Вера Соколова"}));
        // The months, kept across period changes, follow a change of the data.
        QCOMPARE(bars(page()->month_report_layout),
                 QStringList({"2024-11 | 2 000 ₽ · 17% | 2000/9200",
                              "2025-03 | 9 200 ₽ · 82% | 9200/9200"}));
    }
};

// Builds main, which creates the application object and runs each private slot. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportsPage)
#include "test_reports_page.moc"
