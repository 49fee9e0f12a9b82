#pragma once
#include <QString>
#include <utility>

#include "ui/pages/page_widget.h"

class DateEdit;
class MetricCard;
class MoneyJobsModel;
class NoWheelComboBox;
class QModelIndex;
class QPushButton;
class QTableView;
class ColumnShare;

// "Доходы и расходы": the money of the jobs dated within a chosen period (four cards summed in
// kopecks) and those jobs in a table; a double click opens a job in the editor. The export
// button writes every job, whatever the period, to a CSV for a spreadsheet.
class MoneyPage : public PageWidget {
    Q_OBJECT
public:
    MoneyPage(AppContext& context, Navigator& navigator);

    void refresh_money();
    void refresh() override { refresh_money(); }
    // The period as two ISO date texts.
    std::pair<QString, QString> money_bounds() const;
    void apply_money_period();
    void apply_money_table_widths();
    void export_money();
    void open_job_from_table(const QModelIndex& index);

    NoWheelComboBox* money_period = nullptr;
    DateEdit* money_start = nullptr;
    DateEdit* money_end = nullptr;
    QPushButton* refresh_button = nullptr;
    MetricCard* m_income = nullptr;
    MetricCard* m_expenses = nullptr;
    MetricCard* m_debt = nullptr;
    MetricCard* m_net = nullptr;
    QPushButton* export_button = nullptr;
    QTableView* money_table = nullptr;
    MoneyJobsModel* money_model = nullptr;

private:
    ColumnShare* work_share_ = nullptr;
};
