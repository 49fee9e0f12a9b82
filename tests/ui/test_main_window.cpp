/*
 * Tests the main window: the side bar's entries and the pages built behind them only when first
 * needed, and the question asked when unsaved client card edits would be lost by changing page or
 * closing. prompt::Script answers each question in advance and records what was asked. The last
 * tests check kit helpers on their own: table column widths, status colours, clear_layout and the
 * style's colours. Each test gets a fresh data root, a clock pinned to 14 May 2025 at 9:30 and a
 * window that is already shown; cleanup resets them in reverse order.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "app/values.h"
#include "editors/date_edit.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/prompt.h"
#include "ui/kit/read_ahead.h"
#include "ui/kit/style.h"
#include "ui/main_window.h"
#include "ui/models/client_list_model.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"

namespace {
// The exact guard question; two tests compare the recorded prompt text against it, so any change
// to the wording in the window must be made here too.
const QString GUARD_TEXT =
    QStringLiteral("В карточке клиента есть несохраненные изменения. Сохранить их?");
}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> pinned;
    std::unique_ptr<MainWindow> window;

    // Clicks the centre of the entry's visual rectangle on the viewport, so the side bar handles a
    // real mouse press and release, not a direct setCurrentRow.
    void click_entry(int row) {
        QListWidgetItem* item = window->nav->item(row);
        QTest::mouseClick(window->nav->viewport(), Qt::LeftButton, {},
                          window->nav->visualItemRect(item).center());
    }

    // The card belongs to the clients page; the name field is found by its object name, so
    // renaming that object breaks every test that types into it.
    ClientCard* card() { return window->clients_page->card(); }
    QLineEdit* card_name() { return card()->findChild<QLineEdit*>("client_name"); }

    // The clients page with a name typed into the card of the first client.
    void dirty_card_on_clients_page() {
        // Opening the clients page is expected to select a client by itself; the check on
        // selected_client_id fails the test early if no card is loaded.
        click_entry(MainWindow::CLIENTS);
        QCOMPARE(window->nav->currentRow(), int(MainWindow::CLIENTS));
        QVERIFY(window->clients_page->selected_client_id);
        type_text(card_name(), QStringLiteral(" правка"));
        QVERIFY(card()->is_dirty());
    }

private Q_SLOTS:
    // The clock is pinned before the window is built, because each page header records the day on
    // which that page was built.
    void init() {
        root = std::make_unique<TestDataRoot>();
        pinned = std::make_unique<PinnedClock>(QDateTime(QDate(2025, 5, 14), QTime(9, 30)));
        window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        window.reset();
        pinned.reset();
        root.reset();
    }

    // Checks entry texts and order, eight stack pages, the side bar width, a lazily built page
    // behind each entry, the page headers and how the emblem is loaded.
    void window_is_built_in_side_bar_order() {
        QCOMPARE(window->windowTitle(), APP_NAME);
        QStringList entries;
        for (int i = 0; i < window->nav->count(); ++i) entries << window->nav->item(i)->text();
        QCOMPARE(entries,
                 QStringList({"Сегодня", "Клиенты", "Календарь", "Работы", "Сезонный обзвон",
                              "Доходы и расходы", "Отчеты", "Настройки"}));
        QCOMPARE(window->stack->count(), 8);
        QCOMPARE(window->nav->currentRow(), 0);
        QCOMPARE(window->stack->currentIndex(), 0);
        QCOMPARE(window->findChild<QWidget*>("sidebarWrap")->width(), 245);
        for (int i = 0; i < 8; ++i) {
            auto* area = qobject_cast<QScrollArea*>(window->stack->widget(i));
            QVERIFY(area);
            // Only the page shown at start is built; the others when first needed.
            QCOMPARE(area->widget() != nullptr, i == MainWindow::TODAY);
            QWidget* const page = window->page_at(i);
            QCOMPARE(area->widget(), page);
            QVERIFY(area->widgetResizable());
            QCOMPARE(area->horizontalScrollBarPolicy(),
                     i == MainWindow::SETTINGS ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
            // Every page starts with its header: the day it was built and its title.
            const auto labels = area->widget()->findChildren<QLabel*>();
            QVERIFY(!labels.isEmpty());
            QCOMPARE(labels[0]->objectName(), QStringLiteral("muted"));
            // The date comes from the pinned clock, not the real day, so this text stays the same
            // on every run.
            QCOMPARE(labels[0]->text(), QStringLiteral("среда, 14 мая 2025 г."));
            QCOMPARE(labels[1]->objectName(), QStringLiteral("pageTitle"));
            QCOMPARE(labels[1]->text(), entries[i]);
        }
        // The emblem is compiled in, so the side bar shows it.
        auto* emblem = window->findChild<QLabel*>("sidebarEmblem");
        QVERIFY(emblem);
        QVERIFY(emblem->isVisible());
        QVERIFY(!emblem->pixmap().isNull());
        // The emblem is scaled to fit within 168 by 168 pixels, whatever size the file has.
        QVERIFY(emblem->pixmap().width() <= 168 && emblem->pixmap().height() <= 168);
        // Read ahead on the start's worker thread, the picture is the same; a picture asked
        // for by another path is read as asked.
        const QImage direct = emblem->pixmap().toImage();
        // The first window is destroyed before ReadAhead exists, so the image is read ahead only
        // for the window built inside the block; ahead ends once that window has been built.
        window.reset();
        {
            const ReadAhead ahead(brand_asset_path(BRAND_EMBLEM_FILE));
            // A path that was not read ahead gives a null image, so the lookup is keyed to the
            // path that was read.
            QVERIFY(ReadAhead::emblem(QStringLiteral(":/no/such.png")).isNull());
            window = std::make_unique<MainWindow>();
        }
        emblem = window->findChild<QLabel*>("sidebarEmblem");
        QCOMPARE(emblem->pixmap().toImage(), direct);
    }

    // Two ways of refusing the change: the Cancel button, or Escape.
    void refused_page_change_keeps_the_card_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Отмена") << false;
        QTest::newRow("Escape") << true;
    }

    // The script is armed before the click because the question is modal and comes up during the
    // click; the script answers it, so no dialog waits for a user.
    void refused_page_change_keeps_the_card() {
        QFETCH(bool, escape);
        dirty_card_on_clients_page();
        QSignalSpy refreshes(window.get(), &MainWindow::refreshed);
        prompt::Script script;
        if (escape)
            script.press_escape();
        else
            script.press(QStringLiteral("Отмена"));

        click_entry(MainWindow::CALENDAR);

        // The side bar goes back once the click has finished.
        QTRY_COMPARE(window->nav->currentRow(), int(MainWindow::CLIENTS));
        QCOMPARE(window->nav->currentItem()->text(), QStringLiteral("Клиенты"));
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QVERIFY(card()->is_dirty());
        QCOMPARE(refreshes.count(), 0);
        QCOMPARE(script.asked().size(), 1);
        const prompt::Asked& asked = script.last();
        QCOMPARE(asked.title, APP_NAME);
        QCOMPARE(asked.text, GUARD_TEXT);
        QCOMPARE(asked.icon, prompt::Icon::Warning);
        QCOMPARE(asked.buttons, QStringList({"Сохранить", "Не сохранять", "Отмена"}));
        QCOMPARE(asked.default_button, QStringLiteral("Сохранить"));
        // Zero unanswered means every scripted answer was used, so no answer is left over for a
        // later prompt.
        QCOMPARE(script.unanswered(), 0);
    }

    // back_to_calls is shown first so the test can prove that leaving the page hides it again
    // after the edits are discarded.
    void discarding_edits_goes_on() {
        dirty_card_on_clients_page();
        window->clients_page->back_to_calls->show();
        QSignalSpy refreshes(window.get(), &MainWindow::refreshed);
        prompt::Script script;
        script.press(QStringLiteral("Не сохранять"));

        click_entry(MainWindow::CALENDAR);

        QCOMPARE(window->nav->currentRow(), int(MainWindow::CALENDAR));
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CALENDAR));
        QVERIFY(!card()->is_dirty());
        QVERIFY(window->clients_page->back_to_calls->isHidden());
        // Only the page shown is filled (it was never shown before); nothing else refreshes.
        QVERIFY(!window->calendar_page->stale);
        QCOMPARE(refreshes.count(), 0);
        QCOMPARE(script.asked().size(), 1);
    }

    // The click on the current entry and Ctrl+2 both target the page already shown, so nothing is
    // asked, the edit stays and back_to_calls stays visible.
    void choosing_clients_never_asks() {
        dirty_card_on_clients_page();
        window->clients_page->back_to_calls->show();
        QSignalSpy refreshes(window.get(), &MainWindow::refreshed);
        prompt::Script script;

        // The entry and its key, on the page shown.
        click_entry(MainWindow::CLIENTS);
        QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);

        QCOMPARE(window->stack->currentIndex(), int(MainWindow::CLIENTS));
        QCOMPARE(script.asked().size(), 0);
        QVERIFY(card()->is_dirty());
        QVERIFY(!window->clients_page->back_to_calls->isHidden());
        QVERIFY(!window->clients_page->stale);
        QCOMPARE(refreshes.count(), 0);
    }

    // Changing page from a clean card asks nothing; then, after an archive leaves the card with no
    // client, an edit there asks nothing either.
    void clean_or_unselected_card_never_asks() {
        prompt::Script script;
        click_entry(MainWindow::CLIENTS);  // a clean card
        QVERIFY(card()->client_id());
        click_entry(MainWindow::JOBS);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::JOBS));
        QCOMPARE(script.asked().size(), 0);

        // Its client archived under a search that still lists the other one: the card stays
        // in sight but stands for no client, and what is typed there is no edit to keep.
        click_entry(MainWindow::CLIENTS);
        type_text(window->clients_page->client_search, QStringLiteral("о"));
        // The search must still list two clients, so that after the archive one row remains while
        // the card shows no selected client.
        QCOMPARE(window->clients_page->client_model->rowCount(), 2);
        // Answers the archive confirmation, which is the only question this test expects.
        script.press_yes();
        QTest::mouseClick(card()->archive_button(), Qt::LeftButton);
        QCOMPARE(window->clients_page->client_model->rowCount(), 1);
        QVERIFY(!window->clients_page->selected_client_id);
        QVERIFY(card()->isVisible());
        type_text(card_name(), QStringLiteral(" правка"));
        click_entry(MainWindow::MONEY);
        QCOMPARE(window->stack->currentIndex(), int(MainWindow::MONEY));
        QCOMPARE(script.asked().size(), 1);  // the archive's own question
    }

    // close() returns false when the user cancels, and the window stays visible; a second close
    // with Don't save goes through and asks a second time.
    void closing_asks_the_same_question() {
        dirty_card_on_clients_page();
        prompt::Script script;
        script.press(QStringLiteral("Отмена"));
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(script.asked().size(), 1);
        QCOMPARE(script.last().text, GUARD_TEXT);

        script.press(QStringLiteral("Не сохранять"));
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(script.asked().size(), 2);
    }

    // Selecting another row fills the card's fields from code; those changes must not count as
    // edits, but the next character typed does.
    void edits_while_loading_do_not_mark_dirty() {
        click_entry(MainWindow::CLIENTS);
        QTableView* list = window->clients_page->client_table;
        const std::optional<long long> first = card()->client_id();
        QVERIFY(first);
        QVERIFY(!card()->is_dirty());
        // Loading another client fills every field: no edit.
        const QModelIndex second = list->model()->index(1, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        QVERIFY(card()->client_id() != first);
        QVERIFY(!card()->is_dirty());
        type_text(card_name(), QStringLiteral("а"));
        QVERIFY(card()->is_dirty());
    }

    // apply_table_widths takes a map from column to fixed width and a list of columns to stretch;
    // the last section is not stretched and the minimum section size is 72.
    void apply_table_widths_fixes_and_stretches() {
        QTableWidget table(1, 7);
        apply_table_widths(&table, {{0, 96}, {3, 150}, {4, 108}, {5, 96}, {6, 104}}, {1, 2});
        QHeaderView* h = table.horizontalHeader();
        QVERIFY(!h->stretchLastSection());
        QCOMPARE(h->minimumSectionSize(), 72);
        // -1 marks the stretched columns 1 and 2; every other column must be Fixed at its width.
        const QList<int> fixed = {96, -1, -1, 150, 108, 96, 104};
        for (int c = 0; c < 7; ++c) {
            if (fixed[c] > 0) {
                QCOMPARE(h->sectionResizeMode(c), QHeaderView::Fixed);
                QCOMPARE(table.columnWidth(c), fixed[c]);
            } else {
                QCOMPARE(h->sectionResizeMode(c), QHeaderView::Stretch);
            }
        }
        QTableWidget money(1, 7);
        apply_table_widths(&money, {{0, 96}}, {1});
        // Column 6 is neither fixed nor stretched here, so it is left Interactive.
        QCOMPARE(money.horizontalHeader()->sectionResizeMode(6), QHeaderView::Interactive);
    }

    void status_colours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");
        QTest::newRow("overdue") << "Просрочено"
                                 << "#fde5e2";
        QTest::newRow("cancelled") << "Отменено"
                                   << "#fde5e2";
        QTest::newRow("planned") << "Запланировано"
                                 << "#dff1ff";
        QTest::newRow("confirmed") << "Подтверждено"
                                   << "#dff1e5";
        QTest::newRow("done") << "Выполнено"
                              << "#dff1e5";
        QTest::newRow("call") << "Требуется позвонить"
                              << "#fff0d8";
        QTest::newRow("moved") << "Перенесено"
                               << "#fff0d8";
        // A status from outside the known set and an empty status both get the same colour as the
        // done statuses.
        QTest::newRow("imported status") << "В работе"
                                         << "#dff1e5";
        QTest::newRow("empty") << ""
                               << "#dff1e5";
    }

    void status_colours() {
        QFETCH(QString, status);
        QFETCH(QString, colour);
        QCOMPARE(status_colour(status).name(), colour);
    }

    // clear_layout must remove plain items, nested layouts and stretches, and detach their widgets
    // from the host at once.
    void clear_layout_empties_nested_layouts() {
        QWidget host;
        auto* outer = new QVBoxLayout(&host);
        QPointer<QLabel> top = new QLabel("a");
        outer->addWidget(top);
        auto* inner = new QHBoxLayout;
        QPointer<QPushButton> nested = new QPushButton("b");
        inner->addWidget(nested);
        outer->addLayout(inner);
        outer->addStretch(1);

        clear_layout(outer);
        QCOMPARE(outer->count(), 0);
        QVERIFY(host.findChildren<QWidget*>().isEmpty());
        // The widgets are destroyed only when deferred deletes run, so the QPointers are checked
        // after those events are sent.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(top.isNull());
        QVERIFY(nested.isNull());
    }

    // Checks the style on real pixels: button fills, the page background, the side bar background
    // and the application font size.
    void style_colours_the_window() {
        // A primary and a plain button on a page, pictured as the user sees them.
        auto* primary = new QPushButton(QStringLiteral("Добавить"));
        primary->setObjectName(QStringLiteral("primary"));
        auto* plain = new QPushButton(QStringLiteral("Отмена"));
        QWidget* page =
            qobject_cast<QScrollArea*>(window->stack->widget(MainWindow::TODAY))->widget();
        // Right under the header, so they are in view however long the page grows.
        auto* page_layout = qobject_cast<QVBoxLayout*>(page->layout());
        page_layout->insertWidget(1, primary);
        page_layout->insertWidget(2, plain);
        // Lets layout and styling apply to the new buttons before the grab; without it they could
        // be captured unpolished or at zero size.
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        const auto colour_at = [&](QWidget* w, QPoint p) {
            return shot.pixelColor(w->mapTo(window.get(), p)).name();
        };
        // Sampled 6 pixels in from the left edge at mid height, inside the button fill and away
        // from its centred text.
        QCOMPARE(colour_at(primary, QPoint(6, primary->height() / 2)), QStringLiteral("#287047"));
        QCOMPARE(colour_at(plain, QPoint(6, plain->height() / 2)), QStringLiteral("#ffffff"));
        // The page's top-left margin: in view even when a narrow screen makes the page scroll.
        QCOMPARE(colour_at(page, QPoint(5, 5)), QStringLiteral("#f3f7ef"));
        QWidget* side = window->findChild<QWidget*>("sidebarWrap");
        // Sampled 5 pixels above the bottom of the side bar, below its entries, so the background
        // colour is read rather than an item.
        QCOMPARE(colour_at(side, QPoint(100, side->height() - 5)), QStringLiteral("#e7f1e7"));
        QCOMPARE(QApplication::font().pointSize(), 11);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
