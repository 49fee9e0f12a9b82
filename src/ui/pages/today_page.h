#pragma once
#include "storage/row.h"
#include "ui/pages/page_widget.h"

class MetricCard;
class QGridLayout;
class QPushButton;

// "Сегодня": four figures, the coming week's jobs, the clients whose call is overdue and the
// jobs of the coming thirty days. What is shown is worked out by today_overview().
class TodayPage : public PageWidget {
    Q_OBJECT
public:
    explicit TodayPage(MainWindow& window);
    void refresh_today();
    void refresh() override { refresh_today(); }
    void refresh_recent_jobs(const Rows& jobs);
    QWidget* today_job_card(const Row& job);
    void fill_recent_jobs(const Rows& jobs);
    // The client row carries "call_reason" (today_overview).
    QWidget* today_client_card(const Row& client);

    MetricCard* m_today = nullptr;
    MetricCard* m_calls = nullptr;
    MetricCard* m_overdue = nullptr;
    MetricCard* m_profit = nullptr;
    QVBoxLayout* upcoming_cards = nullptr;
    QVBoxLayout* today_calls_cards = nullptr;
    // The thirty-day table: a fresh grid in a fresh box per refresh (see refresh_recent_jobs).
    QGridLayout* recent_jobs_grid = nullptr;
    QWidget* recent_jobs_box = nullptr;
    QVBoxLayout* recent_jobs_holder = nullptr;
    QPushButton* calendar_button = nullptr;
    QPushButton* calls_button = nullptr;
    QPushButton* all_jobs_button = nullptr;
};
