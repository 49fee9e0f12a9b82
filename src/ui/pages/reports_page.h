#pragma once
#include <QString>
#include <QTimer>
#include <optional>
#include <utility>
#include <vector>

#include "ui/logic/report_figures.h"
#include "ui/pages/page_widget.h"

class DateEdit;
class MetricCard;
class NoWheelComboBox;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

// "Отчеты": the figures of a chosen period (income, completed jobs, average, new and repeat
// clients), the work types that brought the most, the repeat clients and income by month. It
// only reads; "Печать и выгрузка" opens the document builder on the page's period.
class ReportsPage : public PageWidget {
    Q_OBJECT
public:
    ReportsPage(AppContext& context, Navigator& navigator);

    // The figures of the period; the months, which no period changes, are read again only
    // after the data changed.
    void refresh_reports();
    void refresh() override;
    // The period as two ISO date texts.
    std::pair<QString, QString> report_bounds() const;
    void apply_report_period();
    void open_report_client_item(QListWidgetItem* item);
    void open_print_export();

    // True once every job is held in memory, and the period's figures no longer ask the store.
    bool figures_in_memory() const { return report_index_.ready(); }

    // A title with "value ₽ · share%" beside it above a progress bar without text.
    static QWidget* report_bar(const ReportBar& bar, QWidget* parent = nullptr);
    // Gives a widget made by report_bar another bar's figures.
    static void set_report_bar(QWidget* widget, const ReportBar& bar);

    NoWheelComboBox* report_period = nullptr;
    DateEdit* report_start = nullptr;
    DateEdit* report_end = nullptr;
    QCheckBox* report_hide_zero = nullptr;
    QPushButton* print_export_button = nullptr;
    QPushButton* refresh_button = nullptr;
    MetricCard* r_income = nullptr;
    MetricCard* r_done = nullptr;
    MetricCard* r_avg = nullptr;
    MetricCard* r_new_clients = nullptr;
    MetricCard* r_repeat_clients = nullptr;
    QVBoxLayout* work_report_layout = nullptr;
    QVBoxLayout* month_report_layout = nullptr;
    QListWidget* repeat_report_list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rebuilds the bars unless they are the ones shown already.
    void fill_bars(QVBoxLayout* target, const std::vector<ReportBar>& bars,
                   std::optional<std::vector<ReportBar>>& shown);
    std::optional<std::vector<ReportBar>> shown_work_types_, shown_months_;
    // What the repeat-client list holds; empty until it was first filled.
    std::vector<RepeatClientItem> shown_repeat_list_;
    bool months_current_ = false;
    // Read in pieces after the page was first filled, dropped at any change of the data.
    void forget_jobs_in_memory();
    ReportIndex report_index_;
    QTimer index_timer_;
};
