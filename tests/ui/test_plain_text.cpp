// Texts from the data are shown as the user typed them, wherever they appear: a name or a
// comment that looks like markup ("<b>x</b>") is never read as rich text, and an "&" is never
// taken for a shortcut. Each row sweeps one page or dialog of the real window for every text
// that holds the stored marker (labels, buttons, tool tips of widgets and of list and table
// entries) and reads it back as Qt would show it.
#include <QtTest>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTextDocumentFragment>
#include <functional>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "support/dialog_catcher.h"
#include "support/test_env.h"
#include "support/ui_helpers.h"
#include "ui/context/navigator.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/clients_page.h"

namespace {
const QDate TODAY(2025, 5, 14);
// Markup and a shortcut mark in one stored text.
const QString MARK = QStringLiteral("<b>x</b> & y");

struct Seen {
    QString where;  // what showed it: a class name and, for an entry, its row
    QString shown;  // the text as the user reads it
};

// What a tool tip or a label in that format shows of text.
QString as_shown(const QString& text, Qt::TextFormat format) {
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

// A button's text as shown: "&&" is one "&", a lone "&" marks the shortcut and is not drawn.
QString button_shows(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Every text under root that comes from the stored marker: the words "x" and "y" in it.
QList<Seen> sweep(QWidget* root) {
    QList<Seen> seen;
    const auto keep = [&](const QString& where, const QString& raw, const QString& shown) {
        if (raw.contains(QLatin1String("x")) && raw.contains(QLatin1String("y")) &&
            raw.contains(QLatin1Char('<')))
            seen << Seen{where, shown};
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        keep(kind + QStringLiteral(" tool tip"), w->toolTip(),
             as_shown(w->toolTip(), Qt::AutoText));
        if (auto* label = qobject_cast<QLabel*>(w))
            keep(kind, label->text(), as_shown(label->text(), label->textFormat()));
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            keep(kind, button->text(), button_shows(button->text()));
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            for (int r = 0; model && r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QString tip = model->index(r, c).data(Qt::ToolTipRole).toString();
                    keep(kind + QStringLiteral(" entry %1,%2 tool tip").arg(r).arg(c), tip,
                         as_shown(tip, Qt::AutoText));
                }
        }
    }
    return seen;
}
}  // namespace

class TestPlainText : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    long long job = 0;

    Storage& storage() { return window->storage(); }

    // The page shown, or the dialog a row opens, swept while it is up.
    QList<Seen> seen_on(const QString& place) {
        if (place == QLatin1String("job editor")) {
            JobDialog dialog(window.get(), storage(), job);
            return sweep(&dialog);
        }
        if (place == QLatin1String("day dialog")) {
            QList<Seen> seen;
            DialogCatcher catcher([&](QDialog* d) { seen += sweep(d); });
            CalendarPage* calendar = window->calendar_page;
            window->show_page(Navigator::CALENDAR);
            for (const CalendarDay& day : calendar->days)
                if (day.iso == TODAY.toString(Qt::ISODate))
                    calendar->open_calendar_day(day.iso, day.jobs, day.calls);
            return seen;
        }
        if (place == QLatin1String("message box")) {
            QList<Seen> seen;
            DialogCatcher catcher([&](QDialog* d) { seen += sweep(d); });
            prompt::choose(window.get(), prompt::Icon::Warning, APP_NAME, MARK,
                           {{QStringLiteral("OK"), prompt::Role::Accept}}, QString(), MARK);
            prompt::warning(window.get(), MARK);
            prompt::question(window.get(), MARK);
            return seen;
        }
        static const QMap<QString, Navigator::Page> pages = {
            {"today", Navigator::TODAY},      {"clients", Navigator::CLIENTS},
            {"jobs", Navigator::JOBS},        {"calls", Navigator::CALLS},
            {"money", Navigator::MONEY},      {"reports", Navigator::REPORTS},
            {"settings", Navigator::SETTINGS}};
        window->show_page(pages.value(place));
        return sweep(window->page_at(pages.value(place)));
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(9, 30)));
        window = window_without_demo_clients();
        Storage& s = storage();
        const long long client =
            s.add_client({{"name", "Анна " + MARK}, {"next_contact", "2025-05-01"}});
        s.add_work_type("Обрезка " + MARK);
        s.add_expense_category("Топливо " + MARK);
        long long category = 0;
        for (const Row& c : s.expense_categories())
            if (c.text("name").contains(MARK)) category = c.integer("id");
        job = s.add_job({{"client_id", client},
                         {"job_date", TODAY.toString(Qt::ISODate)},
                         {"status", "Выполнено"},
                         {"work_type", "Обрезка " + MARK},
                         {"details", ""},
                         {"comment", "Комментарий " + MARK},
                         {"price", 1000},
                         {"paid", 1000},
                         {"payment_method", "Наличные"},
                         {"next_contact", "2025-05-10"},
                         {"next_contact_reason", "Осмотр " + MARK}});
        s.add_work_expense(job, 1500, category, "Бензин " + MARK);
        window->clients_page->selected_client_id = client;
        window->resize(1366, 768);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->refresh_every_page();
    }

    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    void stored_text_is_shown_as_typed_data() {
        QTest::addColumn<QString>("place");
        for (const char* place : {"today", "clients", "jobs", "calls", "money", "reports",
                                  "settings", "job editor", "day dialog", "message box"})
            QTest::newRow(place) << QString::fromLatin1(place);
    }

    void stored_text_is_shown_as_typed() {
        QFETCH(QString, place);
        const QList<Seen> seen = seen_on(place);
        QVERIFY2(!seen.isEmpty(), "the place shows no stored text");
        for (const Seen& s : seen)
            QVERIFY2(s.shown.contains(MARK), qPrintable(s.where + QStringLiteral(": ") + s.shown));
    }

    // The lists and tables draw their display text as it is, never as markup: a cell holding a
    // client name or a work type shows the stored characters, escaped or wrapped in nothing,
    // and its tool tip reads the same.
    void every_list_shows_stored_text_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("place");
        QTest::newRow("clients") << "ClientListModel"
                                 << "clients";
        QTest::newRow("jobs") << "JobsTableModel"
                              << "jobs";
        QTest::newRow("money") << "MoneyJobsModel"
                               << "money";
        QTest::newRow("calls") << "CallsModel"
                               << "calls";
        QTest::newRow("today cards") << "TodayCardsModel"
                                     << "today";
        QTest::newRow("today table") << "TodayJobsModel"
                                     << "today";
    }
    void every_list_shows_stored_text() {
        QFETCH(QString, model);
        QFETCH(QString, place);
        seen_on(place);  // shows the page
        int cells = 0;
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            const QAbstractItemModel* shown = view->model();
            while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(shown))
                shown = proxy->sourceModel();
            if (!shown || QString::fromLatin1(shown->metaObject()->className()) != model)
                continue;
            for (int r = 0; r < shown->rowCount(); ++r)
                for (int c = 0; c < shown->columnCount(); ++c) {
                    const QModelIndex index = shown->index(r, c);
                    const QString text = index.data(Qt::DisplayRole).toString();
                    const QString where = QStringLiteral("%1,%2: ").arg(r).arg(c) + text;
                    // A stored text shows its words x and y; markup must not have eaten the
                    // brackets or turned them into entities.
                    if (!text.contains(QLatin1Char('x')) || !text.contains(QLatin1Char('y')))
                        continue;
                    ++cells;
                    QVERIFY2(text.contains(MARK), qPrintable(where));
                    const QString tip = index.data(Qt::ToolTipRole).toString();
                    QVERIFY2(as_shown(tip, Qt::AutoText).contains(MARK), qPrintable(where + tip));
                }
        }
        QVERIFY2(cells > 0, "no cell of the model shows the stored text");
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
