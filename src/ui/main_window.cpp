#include "ui/main_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <iterator>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "editors/fit_window.h"
#include "storage/storage.h"
#include "ui/flows/job_editor.h"
#include "ui/kit/builders.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/kit/read_ahead.h"
#include "ui/kit/style.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"
#include "ui/pages/money_page.h"
#include "ui/pages/reports_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/today_page.h"

const QStringList MainWindow::NAV_ENTRIES = {
    QStringLiteral("Сегодня"),         QStringLiteral("Клиенты"),
    QStringLiteral("Календарь"),       QStringLiteral("Работы"),
    QStringLiteral("Сезонный обзвон"), QStringLiteral("Доходы и расходы"),
    QStringLiteral("Отчеты"),          QStringLiteral("Настройки")};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), context_(std::make_unique<AppContext>()) {
    setWindowTitle(APP_NAME);
    // The Today page's reads first, while the start's worker thread still reads the font list
    // that the style waits for; the page's first fill takes them. A failure is left to the
    // page's own reads, which report it.
    // The start's reads go through a map of the file until the window is built.
    const MappedReads mapped(context_->storage());
    try {
        first_today_reads_ = read_today(context_->storage(), clock_::today());
    } catch (const std::exception&) {
        first_today_reads_.reset();
    }
    // Style next, so the pages are polished once; the side bar's first row then fills the
    // Today page, the only one shown at start. The other pages are filled when first shown.
    apply_style(this);
    setup_ui();
    // Built and filled by now: reads not taken would be stale later.
    first_today_reads_.reset();
    setup_shortcuts();
    // Pages follow a change in their own slots (connected as they were built); after them
    // the window refreshes what is on screen.
    connect(context_.get(), &AppContext::settled, this, &MainWindow::settle);
    fit_window_to_screen(this, 1280, 820, 980, 680, 80, 0.92);
}

MainWindow::~MainWindow() {
    // The pages go before the context they listen to.
    delete takeCentralWidget();
}

void MainWindow::setup_ui() {
    auto* central = new QWidget;
    auto* root = new QHBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // A frame, so the style sheet's right border keeps the entry list off it.
    auto* side = new QFrame;
    side->setObjectName(QStringLiteral("sidebarWrap"));
    side->setFixedWidth(245);
    auto* side_layout = new QVBoxLayout(side);
    // One pixel on the right keeps the frame's border line clear of the entry list.
    side_layout->setContentsMargins(0, 0, 1, 18);
    side_layout->setSpacing(0);
    nav = new QListWidget;
    nav->setObjectName(QStringLiteral("sidebar"));
    nav->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nav->addItems(NAV_ENTRIES);
    side_layout->addWidget(nav, 1);
    auto* emblem = new QLabel;
    emblem->setObjectName(QStringLiteral("sidebarEmblem"));
    emblem->setAlignment(Qt::AlignCenter);
    side_layout->addWidget(emblem);

    connect(nav, &QListWidget::currentRowChanged, this, &MainWindow::switch_page);

    stack = new QStackedWidget;
    for (int row = TODAY; row <= SETTINGS; ++row) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setHorizontalScrollBarPolicy(row == SETTINGS ? Qt::ScrollBarAlwaysOff
                                                           : Qt::ScrollBarAsNeeded);
        areas_[row] = area;
        stack->addWidget(area);
    }
    today_page.set_builder([this] {
        auto* page = new TodayPage(*context_, *this);
        if (first_today_reads_) page->take_first_reads(std::move(*first_today_reads_));
        first_today_reads_.reset();
        return place(page, TODAY);
    });
    clients_page.set_builder([this] {
        auto* page = new ClientsPage(*context_, *this);
        page->selected_client_id = client_to_show_;
        return place(page, CLIENTS);
    });
    connect(context_.get(), &AppContext::job_saved, this, [this](long long client_id) {
        if (!clients_page.if_built()) client_to_show_ = client_id;
    });
    connect(context_.get(), &AppContext::data_replaced, this, [this] { client_to_show_.reset(); });
    calendar_page.set_builder(
        [this] { return place(new CalendarPage(*context_, *this), CALENDAR); });
    jobs_page.set_builder([this] { return place(new JobsPage(*context_, *this), JOBS); });
    calls_page.set_builder([this] { return place(new CallsPage(*context_, *this), CALLS); });
    money_page.set_builder([this] { return place(new MoneyPage(*context_, *this), MONEY); });
    reports_page.set_builder([this] { return place(new ReportsPage(*context_, *this), REPORTS); });
    settings_page.set_builder(
        [this] { return place(new SettingsPage(*context_, *this), SETTINGS); });

    root->addWidget(side);
    root->addWidget(stack, 1);
    setCentralWidget(central);

    nav->setCurrentRow(TODAY);

    // The picture last: it is usually read on the start's worker thread meanwhile.
    const QPixmap picture =
        QPixmap::fromImage(ReadAhead::emblem(brand_asset_path(BRAND_EMBLEM_FILE)));
    if (!picture.isNull()) {
        emblem->setPixmap(picture.scaled(168, 168, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        emblem->setMinimumHeight(122);
    } else {
        // No picture: the entry list takes the whole height.
        emblem->hide();
    }
}

template <class T>
T* MainWindow::place(T* page, int row) {
    areas_[row]->setWidget(page);
    return page;
}

QKeySequence MainWindow::page_keys(int row) {
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + row));
}

void MainWindow::setup_shortcuts() {
    // Window-wide keys: a modal dialog above the window keeps its own.
    for (int row = 0; row < nav->count(); ++row) {
        QListWidgetItem* entry = nav->item(row);
        entry->setToolTip(shortcut_tip(entry->text(), page_keys(row)));
        // Through the side bar, as a click: the page switch asks about an unsaved card.
        connect(new QShortcut(page_keys(row), this), &QShortcut::activated, this,
                [this, row] { nav->setCurrentRow(row); });
    }
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            &MainWindow::focus_search);
    connect(new QShortcut(QKeySequence::New, this), &QShortcut::activated, this,
            [this] { open_job_dialog(std::nullopt, selected_client_id()); });
    connect(new QShortcut(QKeySequence(ClientsPage::NEW_CLIENT_KEYS), this), &QShortcut::activated,
            this, &MainWindow::start_new_client);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
            &MainWindow::save_visible_card);
}

void MainWindow::focus_search() {
    PageWidget* page = visible_page();
    QLineEdit* search = page ? page->search_field() : nullptr;
    if (!search) return;
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}

void MainWindow::start_new_client() {
    nav->setCurrentRow(CLIENTS);
    if (stack->currentIndex() != CLIENTS) return;  // the page shown could not be left
    run_page_action(this, QStringLiteral("Client add"),
                    [this] { clients_page->start_new_client(); });
}

void MainWindow::save_visible_card() {
    if (ClientsPage* page = clients_page.if_built(); page && visible_page() == page)
        page->save_client(true);
}

void MainWindow::switch_page(int row) {
    if (row < 0) return;
    const int current = stack->currentIndex();
    PageWidget* shown = page_at(current);
    if (!restoring_row_ && row != current && shown && !shown->can_leave()) {
        // Put the side bar back once the mouse press that chose the entry has finished; done
        // inside this signal, the list would still show the refused entry as current.
        QTimer::singleShot(0, this, [this, current] {
            restoring_row_ = true;
            nav->setCurrentRow(current);
            restoring_row_ = false;
        });
        return;
    }
    PageWidget* target = page_at(row);
    if (target && target->stale) {
        // Filled before it is shown, so its first paint shows the database as it is.
        const QString error = refresh_page(target, "shown");
        if (!error.isEmpty()) prompt::critical(this, error);
    }
    stack->setCurrentIndex(row);
}

PageWidget* MainWindow::page_at(int row) const {
    switch (row) {
        case TODAY:
            return today_page;
        case CLIENTS:
            return clients_page;
        case CALENDAR:
            return calendar_page;
        case JOBS:
            return jobs_page;
        case CALLS:
            return calls_page;
        case MONEY:
            return money_page;
        case REPORTS:
            return reports_page;
        case SETTINGS:
            return settings_page;
        default:
            return nullptr;
    }
}

PageWidget* MainWindow::built_page(int row) const {
    switch (row) {
        case TODAY:
            return today_page.if_built();
        case CLIENTS:
            return clients_page.if_built();
        case CALENDAR:
            return calendar_page.if_built();
        case JOBS:
            return jobs_page.if_built();
        case CALLS:
            return calls_page.if_built();
        case MONEY:
            return money_page.if_built();
        case REPORTS:
            return reports_page.if_built();
        case SETTINGS:
            return settings_page.if_built();
        default:
            return nullptr;
    }
}

PageWidget* MainWindow::visible_page() const {
    return stack ? page_at(stack->currentIndex()) : nullptr;
}

QString MainWindow::refresh_page(PageWidget* page, const char* name) {
    try {
        page->refresh();
        page->stale = false;
        return QString();
    } catch (const std::exception& e) {
        // A failing page stays stale (tried again when next shown) and never ends the program.
        const QString text = QString::fromStdString(e.what());
        diagnostic_log(
            QStringLiteral("Refresh failed: page=%1; error=%2").arg(QLatin1String(name), text));
        return text;
    }
}

void MainWindow::settle() {
    if (PageWidget* visible = visible_page(); visible && visible->stale) {
        const QString error = refresh_page(visible, "visible");
        if (!error.isEmpty()) prompt::critical(this, error);
    }
    Q_EMIT refreshed();
}

void MainWindow::refresh_every_page() {
    struct Step {
        const char* name;
        PageWidget* page;
    };
    const Step steps[] = {
        {"today", today_page},     {"clients", clients_page},   {"jobs", jobs_page},
        {"calls", calls_page},     {"calendar", calendar_page}, {"money", money_page},
        {"reports", reports_page}, {"settings", settings_page},
    };
    // One failing page must not leave the others stale or end the program.
    QString first_error;
    for (const Step& step : steps) {
        const QString error = refresh_page(step.page, step.name);
        if (first_error.isEmpty()) first_error = error;
    }
    if (!first_error.isEmpty()) prompt::critical(this, first_error);
    Q_EMIT refreshed();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A page never built holds no edits.
    for (int row = TODAY; row <= SETTINGS; ++row) {
        PageWidget* page = built_page(row);
        if (page && !page->can_leave()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void MainWindow::show_page(Page page) {
    nav->setCurrentRow(page);
}

void MainWindow::open_today_client_id(long long client_id, bool from_calls) {
    // Chosen before the switch, so a stale page is read with this client's card.
    clients_page->selected_client_id = client_id;
    nav->setCurrentRow(CLIENTS);
    if (stack->currentIndex() != CLIENTS) return;  // the page shown could not be left
    try {
        clients_page->show_client(client_id, from_calls);
    } catch (const std::exception& e) {
        // Called from other pages' slots: the failure is shown, never thrown on.
        const QString text = QString::fromStdString(e.what());
        diagnostic_log(
            QStringLiteral("Open client failed: id=%1; error=%2").arg(client_id).arg(text));
        prompt::critical(this, text);
    }
}

void MainWindow::open_job_dialog(std::optional<long long> job_id,
                                 std::optional<long long> client_id,
                                 const QMap<QString, QString>& defaults) {
    run_job_editor(this, *context_, job_id, client_id, defaults);
}

std::optional<long long> MainWindow::selected_client_id() const {
    const ClientsPage* page = clients_page.if_built();
    return page ? page->selected_client_id : client_to_show_;
}
