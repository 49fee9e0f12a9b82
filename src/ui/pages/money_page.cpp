/*
 * Builds the money page: a period choice with two date fields, four metric cards, an export
 * button, and a table of jobs backed by MoneyJobsModel. Choosing a period runs apply_money_period,
 * which sets both dates with their signals blocked and then refreshes once; editing a date or
 * pressing the refresh button calls refresh_money directly. refresh_money reads totals in kopecks
 * for the two ISO bounds into the cards, hands the model a callback that reads jobs within the
 * bounds, and clears stale. work_share_ is created by apply_money_table_widths in the constructor,
 * and refresh_money depends on it already existing.
 */
#include "ui/pages/money_page.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "app/clock.h"
#include "app/paths.h"
#include "app/values.h"
#include "documents/core/money_workbook.h"
#include "documents/core/xlsx_writer.h"
#include "editors/date_edit.h"
#include "editors/no_wheel.h"
#include "exchange/money_csv.h"
#include "storage/storage.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/logic/money_overview.h"
#include "ui/models/money_jobs_model.h"

MoneyPage::MoneyPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Доходы и расходы"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Период")));
    money_period = new NoWheelComboBox;
    money_period->addItems(MONEY_PERIODS);
    filters->addWidget(money_period);
    money_start = new DateEdit(false);
    money_end = new DateEdit(false);
    const QDate today = clock_::today();
    // The range starts at the first of the current month and ends today; on the 17th, for example,
    // it covers the 1st to the 17th.
    money_start->setDate(QDate(today.year(), today.month(), 1));
    money_end->setDate(today);
    filters->addWidget(money_start);
    filters->addWidget(money_end);
    refresh_button = new QPushButton(QStringLiteral("Обновить"));
    filters->addWidget(refresh_button);
    filters->addStretch(1);
    layout->addLayout(filters);

    auto* cards = new QGridLayout;
    cards->setSpacing(14);
    m_income = make_card(QStringLiteral("Получено"));
    m_expenses = make_card(QStringLiteral("Расходы"));
    m_debt = make_card(QStringLiteral("Долги"));
    m_net = make_card(QStringLiteral("Чистый доход за месяц"));
    // The four cards fill row 0 of the grid, in columns 0 to 3, in the order listed.
    int column = 0;
    for (MetricCard* card : {m_income, m_expenses, m_debt, m_net})
        cards->addWidget(card, 0, column++);
    layout->addLayout(cards);

    export_button = new QPushButton(QStringLiteral("Выгрузить в CSV для Excel"));
    layout->addWidget(export_button, 0, Qt::AlignRight);

    money_model = new MoneyJobsModel(this);
    money_table = new QTableView;
    money_table->setModel(money_model);
    // Read-only rows of one fixed height; a job is changed in the editor a double click opens.
    setup_table_view(money_table);
    // No row numbers, as in the jobs table.
    money_table->verticalHeader()->hide();
    layout->addWidget(money_table, 1);
    // This call must come before any refresh_money, because it creates the work_share_ that
    // refresh_money dereferences.
    apply_money_table_widths();

    // The dates are set above, before these connections: building the page refreshes nothing.
    connect(money_period, &QComboBox::currentTextChanged, this, [this] {
        run_page_action(this, QStringLiteral("Money period"), [this] { apply_money_period(); });
    });
    // Each date field refreshes the page on its own; apply_money_period blocks exactly these
    // signals while it sets both dates.
    for (DateEdit* field : {money_start, money_end})
        connect(field, &QDateEdit::dateChanged, this, [this] {
            run_page_action(this, QStringLiteral("Money refresh"), [this] { refresh_money(); });
        });
    connect(refresh_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Money refresh"), [this] { refresh_money(); });
    });
    // Export is not wrapped here because export_money calls run_page_action around its own
    // writing.
    connect(export_button, &QPushButton::clicked, this, [this] { export_money(); });
    connect(money_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { open_job_from_table(index); });
    open_on_enter(money_table, [this](const QModelIndex& index) { open_job_from_table(index); });
}

// The bounds are the two fields' ISO texts, which is the form the store's money queries take.
std::pair<QString, QString> MoneyPage::money_bounds() const {
    return {money_start->iso(), money_end->iso()};
}

void MoneyPage::apply_money_period() {
    const MoneyPeriod period = money_period_for(money_period->currentText(), clock_::today());
    // When the period gives no pair of dates, the fields keep what the user typed; only the net
    // card's title changes before the refresh.
    if (period.start && period.end) {
        // Both dates move together and the page is refreshed once for the pair.
        const QSignalBlocker block_start(money_start);
        // Without the blockers, each setDate would emit dateChanged and refresh the page, the
        // first time with a new start paired with the old end.
        const QSignalBlocker block_end(money_end);
        money_start->setDate(*period.start);
        money_end->setDate(*period.end);
    }
    // The net card's title follows the chosen period, whether or not the dates moved.
    m_net->title_label->setText(period.net_title);
    refresh_money();
}

void MoneyPage::refresh_money() {
    const auto [start, end] = money_bounds();
    Storage& store = storage();
    // The work column fits the longest listed work type; the client's name gives way first.
    work_share_->fit_content(store.work_types(), demi_bold_font());
    // Each card shows a kopeck sum from one totals read; the net value is derived by MoneyTotals
    // from those totals.
    const MoneyTotals totals = store.money_totals(start, end);
    m_income->value_label->setText(money_kopecks(totals.received_kopecks));
    m_expenses->value_label->setText(money_kopecks(totals.expenses_kopecks));
    m_debt->value_label->setText(money_kopecks(totals.debt_kopecks));
    m_net->value_label->setText(money_kopecks(totals.net_kopecks()));
    // The callback holds the store by reference and copies the bounds, so later reads stay on this
    // period even after the date fields change. Each read passes the model's last job and limit
    // straight to money_jobs.
    money_model->set_source([&store, start, end](const MoneyJob* after, int limit) {
        return store.money_jobs(start, end, limit, after);
    });
    // stale is cleared only at the end, so if any read above throws, the page stays stale.
    stale = false;
}

void MoneyPage::apply_money_table_widths() {
    using C = MoneyJobsModel::Column;
    apply_table_widths(money_table,
                       job_table_widths(money_table, {C::DATE}, C::STATUS, {C::PAID, C::NET}),
                       {C::CLIENT, C::WORK});
    // The share is created on the first call only; later calls reuse it and simply refit the
    // amount columns.
    if (!work_share_) work_share_ = new ColumnShare(money_table, C::CLIENT, C::WORK);
    // Amounts take the room their rows need; most jobs are far below a million.
    work_share_->fit_rows({C::PAID, C::NET}, widest_amount_width(money_table));
}

void MoneyPage::export_money() {
    const QString chosen = prompt::save_file(
        this, QStringLiteral("Сохранить для Excel"),
        QDir(app_paths().EXPORT_DIR).filePath(QStringLiteral("arborist_money.xlsx")),
        EXCEL_FILTERS);
    if (chosen.isEmpty()) return;
    // A ".csv" name gets the CSV, any other the workbook; a failure is logged and shown, never
    // followed by the success box.
    const bool csv = is_csv_name(chosen);
    const QString target = csv ? chosen : xlsx_file_name(chosen);
    // The lambda captures by reference; that is sound because it runs inside run_page_action
    // before this method returns.
    if (!run_page_action(this, QStringLiteral("Money CSV export"), [&] {
            if (csv)
                export_money_csv(storage(), target);
            else
                export_money_xlsx(storage(), target);
        }))
        return;
    diagnostic_log(QStringLiteral("Money CSV exported: path=%1").arg(target));
    prompt::information(this, QStringLiteral("Файл для Excel создан."));
}

void MoneyPage::open_job_from_table(const QModelIndex& index) {
    // An invalid index, such as Enter pressed with no current cell, opens nothing.
    if (!index.isValid()) return;
    // The job id comes from the model's id role on any cell, so the column clicked does not
    // matter.
    navigator.open_job_dialog(index.data(MoneyJobsModel::JOB_ID_ROLE).toLongLong());
}
