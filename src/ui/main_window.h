#pragma once
// The application's one top-level window: the side bar, the stack of eight pages, which of them
// are stale, and closing. The pages get the context (the store, the news of changes) and this
// window as their navigator; they never see the window itself.
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "ui/context/app_context.h"
#include "ui/context/navigator.h"
#include "ui/lazy_page.h"
#include "ui/pages/today_page.h"

class QKeySequence;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class PageWidget;
class Storage;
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

    // Each built when first needed (see lazy_page.h); using one builds it.
    LazyPage<TodayPage> today_page;
    LazyPage<ClientsPage> clients_page;
    LazyPage<CalendarPage> calendar_page;
    LazyPage<JobsPage> jobs_page;
    LazyPage<CallsPage> calls_page;
    LazyPage<MoneyPage> money_page;
    LazyPage<ReportsPage> reports_page;
    LazyPage<SettingsPage> settings_page;

    // Ctrl+1 … Ctrl+8: the side bar's rows in order.
    static QKeySequence page_keys(int row);

    // A click on a side-bar entry: the page shown is asked whether it may be left first.
    void switch_page(int row);
    // The page of a side-bar row, built if it was not yet.
    PageWidget* page_at(int row) const;
    PageWidget* visible_page() const;
    // Shorthands for announcing a change through the context.
    void refresh_all() { context_->announce_everything(); }
    void data_changed(const DataChange& change) { context_->announce(change); }
    // Builds and refreshes every page now, in the side bar's refresh order (for measuring and
    // tests).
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

    // Puts a page just built into its place in the stack and returns it.
    template <class T>
    T* place(T* page, int row);
    // A page that exists, without building one (nullptr otherwise).
    PageWidget* built_page(int row) const;

    std::unique_ptr<AppContext> context_;
    // The Today page's reads made before the style, taken by the page's first fill.
    std::optional<TodayReads> first_today_reads_;
    std::array<QScrollArea*, 8> areas_{};
    // A job saved before the clients page was ever built: its client is the one that page
    // shows when it is built, as it would have followed the save.
    std::optional<long long> client_to_show_;
    // Set while the side bar is put back after a refused page change: the row then only
    // shows its page.
    bool restoring_row_ = false;
};
