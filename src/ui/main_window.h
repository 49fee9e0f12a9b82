#pragma once
// The application's one top-level window: side bar, a stack of eight pages, the window state
// shared by the pages, the doors every page uses, and the small builders and table helpers
// that give all pages one shape.
//
// A page is its own class in ui/pages/ and gets the window (MainWindow&) for storage(), the
// window state, the doors (refresh_all, switch_page, confirm_client_navigation,
// open_job_dialog, open_today_client_id) and the builders. Its constructor builds its widgets
// under the header that page() makes; its refresh_... operation refills them from the
// database and is called by refresh_all.
#include <QFrame>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "ui/pages/page_widget.h"

class QLabel;
class QLayout;
class QListWidget;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class DateEdit;
class Storage;
class TodayPage;
class ClientsPage;
class CalendarPage;
class JobsPage;
class CallsPage;
class MoneyPage;
class ReportsPage;
class SettingsPage;

// A metric card from make_card; pages set value_label's text on every refresh.
class MetricCard : public QFrame {
    Q_OBJECT
public:
    explicit MetricCard(const QString& title, const QString& value = QString(),
                        QWidget* parent = nullptr);
    QLabel* title_label = nullptr;
    QLabel* value_label = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Side-bar rows, also the indexes of the stack.
    enum Row { TODAY = 0, CLIENTS, CALENDAR, JOBS, CALLS, MONEY, REPORTS, SETTINGS };
    static const QStringList NAV_ENTRIES;

    // Opens the database through Storage first; a StorageError leaves the constructor.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Storage& storage() { return *storage_; }

    // Window state shared by the pages.
    std::optional<long long> selected_client_id;
    bool client_archive_mode = false;
    bool client_dirty = false;
    bool loading_client = false;
    // Set while the side bar is put back on "Клиенты" after a refused page change (and while
    // the clients page puts back its list selection): page changes then only show a page.
    bool restoring_selection = false;

    QListWidget* nav = nullptr;
    QStackedWidget* stack = nullptr;

    TodayPage* today_page = nullptr;
    ClientsPage* clients_page = nullptr;
    CalendarPage* calendar_page = nullptr;
    JobsPage* jobs_page = nullptr;
    CallsPage* calls_page = nullptr;
    MoneyPage* money_page = nullptr;
    ReportsPage* reports_page = nullptr;
    SettingsPage* settings_page = nullptr;

    // Building.
    void setup_ui();
    void apply_style();
    void fit_to_screen();
    QWidget* make_today_page();
    QWidget* make_clients_page();
    QWidget* make_calendar_page();
    QWidget* make_jobs_page();
    QWidget* make_calls_page();
    QWidget* make_money_page();
    QWidget* make_reports_page();
    QWidget* make_settings_page();

    // Navigation and refresh.
    void switch_page(int row);
    // The database changed: every page is brought up to date, the visible one at once, a
    // hidden one that cannot follow the change cheaply when it is next shown.
    void refresh_all();
    void data_changed(const DataChange& change);
    // Refreshes every page now, in the side bar's refresh order (for measuring and tests).
    void refresh_every_page();
    PageWidget* page_at(int row) const;
    PageWidget* visible_page() const;
    void mark_client_dirty();
    bool confirm_client_navigation();

    // Doors shared by the pages.
    // Runs the job editor for a stored job (job_id), or a new job with the client and the
    // preset values (keys as the editor's fields, e.g. "job_date") and applies its result.
    void open_job_dialog(std::optional<long long> job_id = std::nullopt,
                         std::optional<long long> client_id = std::nullopt,
                         const QMap<QString, QString>& defaults = {});
    // Shows that client on the clients page; asks nothing about unsaved edits.
    void open_today_client_id(long long client_id);

    // Page builders. page() returns a new page widget and its layout with the header in it;
    // the overload builds the same into an existing widget (the page classes themselves).
    using RightWidgets = QList<QPair<QWidget*, int>>;
    static QPair<QWidget*, QVBoxLayout*> page(const QString& title, const RightWidgets& right = {});
    static QVBoxLayout* page(QWidget* target, const QString& title, const RightWidgets& right = {});
    static MetricCard* make_card(const QString& title, const QString& value = QString());
    static void add_soft_shadow(QWidget* widget);
    static QLabel* block_title(const QString& text);
    static QLabel* empty_today_label();
    // A label with that object name, word wrap on or off (the Today page's cards and table).
    static QLabel* today_label(const QString& text,
                               const QString& object_name = QStringLiteral("todayText"),
                               bool wrap = true);
    // A status pill: centred, never wrapped.
    static QLabel* today_status_label(const QString& status);
    static QWidget* field_box(const QString& caption, QWidget* widget);
    static QWidget* clearable_date_box(DateEdit* date_field);

    // Table helpers.
    static void clear_layout(QLayout* layout);
    static void set_item_weight(QTableWidgetItem* item, int weight = 600);
    static void normalize_table(QTableWidget* table);
    static void apply_table_widths(QTableView* table, const QMap<int, int>& fixed_widths,
                                   const QSet<int>& stretching);
    static void style_status_item(QTableWidgetItem* item, const QString& status);
    // The background of a status cell or pill (light green for a status not in the table).
    static QColor status_colour(const QString& status);
    // A table view over a model: alternating rows of one fixed height, text elided on one
    // line, columns 170 px wide by default (at least 120) and resizable, scrolling by pixel.
    static void setup_table_view(QTableView* table, int row_height = 40);

Q_SIGNALS:
    // Emitted after every refresh_all; tests count refreshes with it.
    void refreshed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Refreshes one page, logging a failure; returns the error text ("" on success).
    QString refresh_page(PageWidget* page, const char* name);
    std::unique_ptr<Storage> storage_;
};
