#pragma once
// The application's one top-level window: the side bar, the stack of eight pages, which of them
// are stale, and closing. The pages get the context (the store, the news of changes) and this
// window as their navigator; they never see the window itself.
#include <QMainWindow>
#include <QStringList>
#include <memory>

#include "ui/context/app_context.h"
#include "ui/context/navigator.h"

class QKeySequence;
class QListWidget;
class QStackedWidget;
class PageWidget;
class Storage;
class TodayPage;
class ClientsPage;
class CalendarPage;
class JobsPage;
class CallsPage;
class MoneyPage;
class ReportsPage;
class SettingsPage;

class MainWindow : public QMainWindow, public Navigator {
    Q_OBJECT
public:
    static const QStringList NAV_ENTRIES;

    // Opens the database first; a StorageError leaves the constructor.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& context() { return *context_; }
    Storage& storage() { return context_->storage(); }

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

    // Ctrl+1 … Ctrl+8: the side bar's rows in order.
    static QKeySequence page_keys(int row);

    // A click on a side-bar entry: the page shown is asked whether it may be left first.
    void switch_page(int row);
    PageWidget* page_at(int row) const;
    PageWidget* visible_page() const;
    // Shorthands for announcing a change through the context.
    void refresh_all() { context_->announce_everything(); }
    void data_changed(const DataChange& change) { context_->announce(change); }
    // Refreshes every page now, in the side bar's refresh order (for measuring and tests).
    void refresh_every_page();

    // Navigator.
    void show_page(Page page) override;
    void open_today_client_id(long long client_id, bool from_calls = false) override;
    void open_job_dialog(std::optional<long long> job_id = std::nullopt,
                         std::optional<long long> client_id = std::nullopt,
                         const QMap<QString, QString>& defaults = {}) override;
    std::optional<long long> selected_client_id() const override;

Q_SIGNALS:
    // Emitted after every announced change has reached the pages; tests count refreshes with it.
    void refreshed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setup_ui();
    // Ctrl+1 … Ctrl+8 and the keys of the common actions (find, new job, new client, save).
    void setup_shortcuts();
    // Ctrl+F: the cursor into the visible page's search field, its text selected.
    void focus_search();
    // Ctrl+Shift+N: the clients page, then a new client there (the unsaved-card question first).
    void start_new_client();
    // Ctrl+S: saves the client card when the clients page is shown.
    void save_visible_card();
    // The visible page is refreshed when the change left it stale.
    void settle();
    // Refreshes one page, logging a failure; returns the error text ("" on success).
    QString refresh_page(PageWidget* page, const char* name);

    std::unique_ptr<AppContext> context_;
    // Set while the side bar is put back after a refused page change: the row then only
    // shows its page.
    bool restoring_row_ = false;
};
