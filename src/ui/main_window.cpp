#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <iterator>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "app/values.h"
#include "editors/date_edit.h"
#include "editors/fit_window.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"
#include "ui/pages/money_page.h"
#include "ui/pages/reports_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/today_page.h"
#include "ui/prompt.h"
#include "ui/soft_shadow.h"
#include "ui/style.h"

const QStringList MainWindow::NAV_ENTRIES = {
    QStringLiteral("Сегодня"),         QStringLiteral("Клиенты"),
    QStringLiteral("Календарь"),       QStringLiteral("Работы"),
    QStringLiteral("Сезонный обзвон"), QStringLiteral("Доходы и расходы"),
    QStringLiteral("Отчеты"),          QStringLiteral("Настройки")};

MetricCard::MetricCard(const QString& title, const QString& value, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("metric"));
    setMinimumHeight(100);
    MainWindow::add_soft_shadow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(6);
    title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("metricTitle"));
    title_label->setWordWrap(true);
    value_label = new QLabel(value);
    value_label->setObjectName(QStringLiteral("metricValue"));
    layout->addWidget(title_label);
    layout->addWidget(value_label);
    layout->addStretch(1);
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    storage_ = std::make_unique<Storage>();
    // The state members start at their declared values.
    setWindowTitle(APP_NAME);
    const QString icon = brand_asset_path(BRAND_ICON_FILE);
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    // Style first, so the pages are polished once; the side bar's first row then fills the
    // Today page, the only one shown at start. The other pages are filled when first shown.
    apply_style();
    setup_ui();
    fit_to_screen();
}

MainWindow::~MainWindow() = default;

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
    const QString emblem_path = brand_asset_path(BRAND_EMBLEM_FILE);
    const QPixmap picture(QFileInfo::exists(emblem_path) ? emblem_path : QString());
    if (!picture.isNull()) {
        emblem->setPixmap(picture.scaled(168, 168, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        emblem->setMinimumHeight(122);
    } else {
        // No picture: the entry list takes the whole height.
        emblem->hide();
    }
    side_layout->addWidget(emblem);

    connect(nav, &QListWidget::currentRowChanged, this, &MainWindow::switch_page);

    stack = new QStackedWidget;
    QWidget* const pages[] = {make_today_page(),   make_clients_page(), make_calendar_page(),
                              make_jobs_page(),    make_calls_page(),   make_money_page(),
                              make_reports_page(), make_settings_page()};
    for (QWidget* built : pages) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setHorizontalScrollBarPolicy(built == settings_page ? Qt::ScrollBarAlwaysOff
                                                                  : Qt::ScrollBarAsNeeded);
        area->setWidget(built);
        stack->addWidget(area);
    }

    root->addWidget(side);
    root->addWidget(stack, 1);
    setCentralWidget(central);

    nav->setCurrentRow(TODAY);
}

void MainWindow::apply_style() {
    ::apply_style(this);
}

void MainWindow::fit_to_screen() {
    fit_window_to_screen(this, 1280, 820, 980, 680, 80, 0.92);
}

QWidget* MainWindow::make_today_page() {
    return today_page = new TodayPage(*this);
}
QWidget* MainWindow::make_clients_page() {
    return clients_page = new ClientsPage(*this);
}
QWidget* MainWindow::make_calendar_page() {
    return calendar_page = new CalendarPage(*this);
}
QWidget* MainWindow::make_jobs_page() {
    return jobs_page = new JobsPage(*this);
}
QWidget* MainWindow::make_calls_page() {
    return calls_page = new CallsPage(*this);
}
QWidget* MainWindow::make_money_page() {
    return money_page = new MoneyPage(*this);
}
QWidget* MainWindow::make_reports_page() {
    return reports_page = new ReportsPage(*this);
}
QWidget* MainWindow::make_settings_page() {
    return settings_page = new SettingsPage(*this);
}

void MainWindow::switch_page(int row) {
    if (row < 0) return;
    if (restoring_selection) {
        stack->setCurrentIndex(row);
        return;
    }
    if (row != CLIENTS && !confirm_client_navigation()) {
        // Put the side bar back once the mouse press that chose the entry has finished; done
        // inside this signal, the list would still show the refused entry as current.
        QTimer::singleShot(0, this, [this] {
            restoring_selection = true;
            nav->setCurrentRow(CLIENTS);
            restoring_selection = false;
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
    if (row != CLIENTS && clients_page && clients_page->back_to_calls)
        clients_page->back_to_calls->hide();
}

PageWidget* MainWindow::page_at(int row) const {
    PageWidget* const pages[] = {today_page, clients_page, calendar_page, jobs_page,
                                 calls_page, money_page,   reports_page,  settings_page};
    return row >= 0 && row < int(std::size(pages)) ? pages[row] : nullptr;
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

void MainWindow::refresh_all() {
    data_changed({DataChange::EVERYTHING, 0});
}

void MainWindow::data_changed(const DataChange& change) {
    // Pages are built one after another while the window is set up; the first fill comes
    // when the side bar is put on its first row.
    if (!settings_page) return;
    QString first_error;
    for (int row = TODAY; row <= SETTINGS; ++row) {
        PageWidget* page = page_at(row);
        if (page->stale) continue;
        bool followed = false;
        try {
            followed = page->apply_change(change);
        } catch (const std::exception& e) {
            diagnostic_log(QStringLiteral("Page update failed: page=%1; error=%2")
                               .arg(NAV_ENTRIES.at(row), QString::fromStdString(e.what())));
        }
        if (!followed) page->stale = true;
    }
    if (PageWidget* visible = visible_page(); visible && visible->stale)
        first_error = refresh_page(visible, "visible");
    if (!first_error.isEmpty()) prompt::critical(this, first_error);
    Q_EMIT refreshed();
}

void MainWindow::refresh_every_page() {
    if (!settings_page) return;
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

void MainWindow::mark_client_dirty() {
    if (!loading_client && selected_client_id) client_dirty = true;
}

bool MainWindow::confirm_client_navigation() {
    if (!client_dirty || !selected_client_id) return true;
    const QString save = QStringLiteral("Сохранить");
    const QString discard = QStringLiteral("Не сохранять");
    const QString cancel = QStringLiteral("Отмена");
    const QString answer = prompt::choose(
        this, prompt::Icon::Warning, APP_NAME,
        QStringLiteral("В карточке клиента есть несохраненные изменения. Сохранить их?"),
        {{save, prompt::Role::Accept},
         {discard, prompt::Role::Destructive},
         {cancel, prompt::Role::Reject}},
        save);
    if (answer == save) return clients_page->save_client(false);
    if (answer == discard) {
        client_dirty = false;
        return true;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirm_client_navigation())
        event->accept();
    else
        event->ignore();
}

namespace {
QString error_text(const std::exception& error) {
    if (const auto* storage_error = dynamic_cast<const StorageError*>(&error))
        return storage_error->message();
    return QString::fromStdString(error.what());
}

// After a saved job the clients page selects the job's client. The card is saved onto
// selected_client_id, so the selection moves only together with the card: a card holding
// unsaved edits keeps them and its own client; otherwise it is reloaded for the job's client
// (its job history then shows the saved job).
void select_saved_job_client(MainWindow& window, long long client_id) {
    if (window.client_dirty) return;
    window.selected_client_id = client_id;
    try {
        window.clients_page->load_client(client_id);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Client card reload failed: id=%1; error=%2")
                           .arg(client_id)
                           .arg(error_text(e)));
    }
}
}  // namespace

void MainWindow::open_job_dialog(std::optional<long long> job_id,
                                 std::optional<long long> client_id,
                                 const QMap<QString, QString>& defaults) {
    const QString job_text = job_id ? QString::number(*job_id) : QStringLiteral("new");
    // Called from the pages' slots: every failure is shown here, never thrown on.
    try {
        if (storage_->clients().isEmpty()) {
            prompt::warning(this, QStringLiteral("Сначала добавьте клиента."));
            return;
        }
        JobDialog dialog(this, *storage_, job_id, client_id, defaults);
        const int result = dialog.exec();

        if (result == JobDialog::DELETED && job_id) {
            try {
                storage_->delete_job(*job_id);
            } catch (const std::exception& e) {
                // Refused (photos attached) or failed: the job stays as it was.
                diagnostic_log(QStringLiteral("Job delete failed: id=%1; error=%2")
                                   .arg(job_text, error_text(e)));
                refresh_all();
                prompt::warning(this, error_text(e));
                return;
            }
            data_changed({DataChange::JOB, *job_id});
            prompt::information(this, QStringLiteral("Работа удалена."));
        } else if (result == QDialog::Accepted) {
            const Fields values = dialog.values();
            long long saved_id = job_id.value_or(0);
            try {
                if (job_id)
                    storage_->update_job(*job_id, values);
                else
                    saved_id = storage_->add_job(values);
            } catch (const std::exception& e) {
                diagnostic_log(QStringLiteral("Job save failed: id=%1; error=%2")
                                   .arg(job_text, error_text(e)));
                refresh_all();
                prompt::critical(
                    this, QStringLiteral("Не удалось сохранить работу.\n\n") + error_text(e));
                return;
            }
            select_saved_job_client(*this, values.value(QStringLiteral("client_id")).toLongLong());
            data_changed({DataChange::JOB, saved_id});
            prompt::information(this, QStringLiteral("Работа успешно сохранена."));
        } else if (dialog.expense_total_kopecks != dialog._initial_expense_kopecks) {
            // Cancelled, but expense lines are stored at once: the pages follow them.
            data_changed({DataChange::JOB, *job_id});
        }
    } catch (const std::exception& e) {
        diagnostic_log(
            QStringLiteral("Job dialog failed: id=%1; error=%2").arg(job_text, error_text(e)));
        prompt::critical(this, error_text(e));
    }
}

void MainWindow::open_today_client_id(long long client_id) {
    selected_client_id = client_id;
    nav->setCurrentRow(CLIENTS);
    try {
        // The clients page is visible now and so up to date (a stale page was read when
        // shown): only the list's filter may have changed, not its rows.
        clients_page->filter_clients();
        clients_page->load_client(client_id);
    } catch (const std::exception& e) {
        // Called from other pages' slots: the failure is shown, never thrown on.
        const QString text = QString::fromStdString(e.what());
        diagnostic_log(
            QStringLiteral("Open client failed: id=%1; error=%2").arg(client_id).arg(text));
        prompt::critical(this, text);
    }
}

// ---- Page builders ----

QPair<QWidget*, QVBoxLayout*> MainWindow::page(const QString& title, const RightWidgets& right) {
    auto* widget = new QWidget;
    return {widget, page(widget, title, right)};
}

QVBoxLayout* MainWindow::page(QWidget* target, const QString& title, const RightWidgets& right) {
    auto* layout = new QVBoxLayout(target);
    layout->setContentsMargins(24, 22, 24, 22);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    // The date is the day the page was built.
    auto* date = new QLabel(long_date(clock_::today()));
    date->setObjectName(QStringLiteral("muted"));
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("pageTitle"));
    titles->addWidget(date);
    titles->addWidget(title_label);
    header->addLayout(titles, 1);
    for (const auto& [widget, stretch] : right) header->addWidget(widget, stretch);
    layout->addLayout(header);
    return layout;
}

MetricCard* MainWindow::make_card(const QString& title, const QString& value) {
    return new MetricCard(title, value);
}

void MainWindow::add_soft_shadow(QWidget* widget) {
    SoftShadowPainter::add(widget);
}

QLabel* MainWindow::block_title(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("blockTitle"));
    return label;
}

QLabel* MainWindow::empty_today_label() {
    auto* label = new QLabel(QStringLiteral("Пока ничего нет"));
    label->setObjectName(QStringLiteral("todayEmpty"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* MainWindow::today_label(const QString& text, const QString& object_name, bool wrap) {
    auto* label = new QLabel(text);
    label->setObjectName(object_name);
    label->setWordWrap(wrap);
    return label;
}

QLabel* MainWindow::today_status_label(const QString& status) {
    auto* label = new QLabel(status);
    label->setObjectName(QStringLiteral("statusPill"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    return label;
}

QWidget* MainWindow::field_box(const QString& caption, QWidget* widget) {
    auto* box = new QWidget;
    // Fields sit on white cards and panels: the box must not paint the page colour there.
    box->setObjectName(QStringLiteral("transparentBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = new QLabel(caption);
    label->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(label);
    layout->addWidget(widget);
    return box;
}

QWidget* MainWindow::clearable_date_box(DateEdit* date_field) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(date_field, 1);
    auto* clear = new QPushButton(QStringLiteral("×"));
    clear->setObjectName(QStringLiteral("smallButton"));
    clear->setToolTip(QStringLiteral("Очистить дату"));
    clear->setFixedWidth(42);
    connect(clear, &QPushButton::clicked, date_field, &DateEdit::clear_date);
    layout->addWidget(clear);
    return box;
}

// ---- Table helpers ----

void MainWindow::clear_layout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the page at once (so nothing finds it), deleted once control returns.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        if (QLayout* nested = item->layout()) clear_layout(nested);
        delete item;
    }
}

void MainWindow::set_item_weight(QTableWidgetItem* item, int weight) {
    if (!item) return;
    QFont font = item->font();
    font.setWeight(QFont::Weight(weight));
    item->setFont(font);
}

void MainWindow::normalize_table(QTableWidget* table) {
    table->setWordWrap(true);
    table->setAlternatingRowColors(true);
    QHeaderView* rows = table->verticalHeader();
    rows->setDefaultSectionSize(40);
    rows->setMinimumSectionSize(38);
    QHeaderView* columns = table->horizontalHeader();
    columns->setDefaultSectionSize(170);
    columns->setMinimumSectionSize(120);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->resizeRowsToContents();
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->rowHeight(r) < 40) table->setRowHeight(r, 40);
}

void MainWindow::setup_table_view(QTableView* table, int row_height) {
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One fixed height: nothing measures the rows, so a table of any length lays out at once.
    QHeaderView* rows = table->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(std::min(38, row_height));
    rows->setDefaultSectionSize(row_height);
    QHeaderView* columns = table->horizontalHeader();
    columns->setDefaultSectionSize(170);
    columns->setMinimumSectionSize(120);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void MainWindow::apply_table_widths(QTableView* table, const QMap<int, int>& fixed_widths,
                                    const QSet<int>& stretching) {
    QHeaderView* columns = table->horizontalHeader();
    columns->setStretchLastSection(false);
    columns->setMinimumSectionSize(72);
    const int column_count = table->model() ? table->model()->columnCount() : 0;
    for (int c = 0; c < column_count; ++c) {
        if (fixed_widths.contains(c)) {
            columns->setSectionResizeMode(c, QHeaderView::Fixed);
            table->setColumnWidth(c, fixed_widths.value(c));
        } else if (stretching.contains(c)) {
            columns->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            columns->setSectionResizeMode(c, QHeaderView::Interactive);
        }
    }
}

QColor MainWindow::status_colour(const QString& status) {
    static const QMap<QString, QColor> colours = {
        {QStringLiteral("Просрочено"), QColor(0xfd, 0xe5, 0xe2)},
        {QStringLiteral("Отменено"), QColor(0xfd, 0xe5, 0xe2)},
        {QStringLiteral("Запланировано"), QColor(0xdf, 0xf1, 0xff)},
        {QStringLiteral("Подтверждено"), QColor(0xdf, 0xf1, 0xe5)},
        {QStringLiteral("Выполнено"), QColor(0xdf, 0xf1, 0xe5)},
        {QStringLiteral("Требуется позвонить"), QColor(0xff, 0xf0, 0xd8)},
        {QStringLiteral("Перенесено"), QColor(0xff, 0xf0, 0xd8)},
    };
    // Statuses outside the list (an imported one) get the light green of the done ones.
    return colours.value(status, QColor(0xdf, 0xf1, 0xe5));
}

void MainWindow::style_status_item(QTableWidgetItem* item, const QString& status) {
    if (!item) return;
    item->setBackground(status_colour(status));
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
}
