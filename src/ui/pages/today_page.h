#pragma once
#include <QDate>
#include <QFont>
#include <future>
#include <optional>
#include <vector>

#include "storage/records.h"
#include "ui/models/today_table_delegate.h"
#include "ui/pages/page_widget.h"

class MetricCard;
class QPushButton;
class QListView;
class QTableView;
class TodayCardsModel;
class TodayJobsModel;

class Storage;

// What the Today page reads from the data for one day. At start it is read before the page
// exists, while a worker thread still reads the font list, and handed to the page's first fill.
struct TodayReads {
    QDate day;
    TodayFigures figures;
    std::vector<JobRecord> month;  // the coming thirty days, the week's cards among them
    std::vector<OverdueClient> overdue;
};
TodayReads read_today(const Storage& store, const QDate& day);

// "Сегодня": four figures, the coming week's jobs, the clients whose call is overdue and the
// jobs of the coming thirty days. The figures are counted by SQL over the date index and only
// the rows shown are read; the card lists are built off screen and swapped in whole.
class TodayPage : public PageWidget {
    Q_OBJECT
public:
    TodayPage(AppContext& context, Navigator& navigator);
    void refresh_today();
    // Reads made for this page before it was built; its next fill on that day uses them.
    void take_first_reads(TodayReads reads) { first_reads_ = std::move(reads); }
    void refresh() override { refresh_today(); }
    void refresh_recent_jobs(std::vector<JobRecord> jobs);
    QWidget* today_client_card(const OverdueClient& client);

    MetricCard* m_today = nullptr;
    MetricCard* m_calls = nullptr;
    MetricCard* m_overdue = nullptr;
    MetricCard* m_profit = nullptr;
    // The week's job cards: a list drawn by a card delegate (a busy week holds hundreds).
    QVBoxLayout* upcoming_cards = nullptr;
    QListView* upcoming_list = nullptr;
    TodayCardsModel* upcoming_model = nullptr;
    QWidget* upcoming_empty = nullptr;
    // At most twelve client cards: widgets built off screen and swapped in whole.
    QVBoxLayout* today_calls_cards = nullptr;
    // The thirty-day table: as tall as its rows (the page scrolls), or the empty label.
    QTableView* recent_jobs_table = nullptr;
    TodayJobsModel* recent_jobs_model = nullptr;
    QWidget* recent_jobs_empty = nullptr;
    QPushButton* calendar_button = nullptr;
    QPushButton* calls_button = nullptr;
    QPushButton* all_jobs_button = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shares the table's width among its columns by their stretch factors.
    void fit_recent_columns();
    // What each column of the table needs for its widest text, measured once per rows and font.
    void measure_recent_needs();
    // The week's list as tall as its cards at its width.
    void fit_upcoming_height();
    // The next batch of cards measured, the list's height set again.
    void measure_more_cards();
    // The measured cards at their heights, the others at one card's height each.
    void set_upcoming_height();
    static constexpr int CARDS_MEASURED_AT_ONCE = 16;
    // Replaces the widgets of a card list by `cards` (built while not on screen).
    void swap_cards(QVBoxLayout* list, QWidget*& box, const QList<QWidget*>& cards);
    std::optional<TodayReads> first_reads_;
    QWidget* calls_box_ = nullptr;
    std::vector<OverdueClient> shown_calls_;  // what the call cards in calls_box_ show
    bool recent_fitted_ = false;
    std::vector<int> recent_needs_;  // empty: to be measured
    std::vector<int> recent_header_needs_;
    QFont recent_needs_font_;
    // Filled off screen: the columns are shared out when the table is shown.
    bool recent_fit_due_ = false;
    // The needs being measured on a worker thread since the last fill off screen, for this font.
    std::future<TodayTableDelegate::Needs> recent_needs_ahead_;
    QFont recent_needs_ahead_font_;
    // The week's cards counted at one height each until the list is shown at its own width.
    bool upcoming_fit_due_ = false;
    int upcoming_measured_ = 0;  // the first cards whose heights are counted as measured
    bool upcoming_measure_due_ = false;
};
