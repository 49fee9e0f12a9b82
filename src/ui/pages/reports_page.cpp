#include "ui/pages/reports_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/clock.h"
#include "editors/date_edit.h"
#include "editors/no_wheel.h"
#include "ui/dialogs/print_export_dialog.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_action.h"
#include "ui/logic/report_figures.h"

namespace {

// A repeat client's item as wide as the list and as tall as its lines wrapped at that width,
// asked for as the list lays its items out (in batches, for a long list).
class RepeatItemDelegate : public QStyledItemDelegate {
public:
    explicit RepeatItemDelegate(QListView* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // The style sheet's item frame: margin 6, border 1 and padding 12 each side, and the
        // item's own text margins across.
        constexpr int FRAME_X = 2 * (6 + 1 + 12) + 8, FRAME_Y = 2 * (6 + 1 + 12) + 4;
        const int width = std::max(80, list_->viewport()->width() - FRAME_X);
        const QString text = index.data().toString();
        // The list lays its items out again at each change of its width, and a shown page
        // goes through a few widths before it settles: each text is wrapped once per width.
        if (list_->font() != measured_font_) {
            heights_.clear();
            measured_font_ = list_->font();
        }
        if (heights_.size() > 20000) heights_.clear();
        const auto key = std::make_pair(width, text);
        auto known = heights_.constFind(key);
        if (known == heights_.cend())
            known = heights_.insert(key, QFontMetrics(measured_font_)
                                             .boundingRect(QRect(0, 0, width, 100000),
                                                           Qt::TextWordWrap, text)
                                             .height());
        return QSize(width, *known + FRAME_Y);
    }
    // The list's width changed: every item is measured again.
    void width_changed() { Q_EMIT sizeHintChanged(QModelIndex()); }

private:
    QListView* list_;
    mutable QFont measured_font_;
    mutable QHash<std::pair<int, QString>, int> heights_;
};

constexpr int CLIENT_ID_ROLE = Qt::UserRole;
constexpr int FIRST_PIECE_MS = 150;
// More items than a screen holds, so the first screen is laid out with the page; a long list
// measures the rest of its items between events.
constexpr int REPEAT_ITEMS_A_BATCH = 40;

QFrame* report_panel(const QString& heading, QVBoxLayout*& inner) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("panel"));
    inner = new QVBoxLayout(frame);
    auto* title = new QLabel(heading);
    title->setObjectName(QStringLiteral("sectionTitle"));
    inner->addWidget(title);
    return frame;
}

QLabel* no_data_label() {
    auto* label = new QLabel(REPORT_NO_DATA);
    label->setObjectName(QStringLiteral("muted"));
    return label;
}

}  // namespace

ReportsPage::ReportsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Отчеты"));

    auto* period_row = new QHBoxLayout;
    period_row->addWidget(new QLabel(QStringLiteral("Период")));
    report_period = new NoWheelComboBox;
    report_period->addItems(REPORT_PERIODS);
    report_period->setCurrentText(REPORT_MONTH);
    period_row->addWidget(report_period);
    report_start = new DateEdit(false);
    report_end = new DateEdit(false);
    const QDate today = clock_::today();
    report_start->setDate(QDate(today.year(), today.month(), 1));
    report_end->setDate(today);
    period_row->addWidget(report_start);
    period_row->addWidget(report_end);
    report_hide_zero = new QCheckBox(QStringLiteral("Скрывать нулевые значения"));
    report_hide_zero->setChecked(true);
    period_row->addWidget(report_hide_zero);
    period_row->addStretch(1);
    layout->addLayout(period_row);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    print_export_button = new QPushButton(QStringLiteral("Печать и выгрузка"));
    print_export_button->setObjectName(QStringLiteral("primary"));
    refresh_button = new QPushButton(QStringLiteral("Обновить отчеты"));
    actions->addWidget(print_export_button);
    actions->addWidget(refresh_button);
    layout->addLayout(actions);

    auto* cards = new QGridLayout;
    cards->setSpacing(14);
    r_income = make_card(QStringLiteral("Доход за выбранный период"));
    r_done = make_card(QStringLiteral("Выполненных работ"));
    r_avg = make_card(QStringLiteral("Средняя стоимость работы"));
    r_new_clients = make_card(QStringLiteral("Новые клиенты"));
    r_repeat_clients = make_card(QStringLiteral("Повторные клиенты"));
    int column = 0;
    for (MetricCard* card : {r_income, r_done, r_avg, r_new_clients, r_repeat_clients})
        cards->addWidget(card, 0, column++);
    layout->addLayout(cards);

    auto* panels = new QHBoxLayout;
    QVBoxLayout* work_box = nullptr;
    panels->addWidget(report_panel(QStringLiteral("Лучшие виды работ"), work_box), 1);
    work_report_layout = new QVBoxLayout;
    work_box->addLayout(work_report_layout);
    work_box->addStretch(1);
    QVBoxLayout* repeat_box = nullptr;
    panels->addWidget(report_panel(QStringLiteral("Повторные клиенты"), repeat_box), 1);
    repeat_report_list = new QListWidget;
    repeat_report_list->setObjectName(QStringLiteral("todayList"));
    // Items carry four lines each, wrapped at the list's width; the view must not assume one
    // height for all. A year of a large business lists thousands: they are laid out in
    // batches.
    repeat_report_list->setUniformItemSizes(false);
    repeat_report_list->setWordWrap(true);
    repeat_report_list->setResizeMode(QListView::Adjust);
    repeat_report_list->setLayoutMode(QListView::Batched);
    repeat_report_list->setBatchSize(REPEAT_ITEMS_A_BATCH);
    repeat_report_list->setItemDelegate(new RepeatItemDelegate(repeat_report_list));
    repeat_report_list->viewport()->installEventFilter(this);
    repeat_box->addWidget(repeat_report_list, 1);
    layout->addLayout(panels, 1);

    QVBoxLayout* month_box = nullptr;
    layout->addWidget(report_panel(QStringLiteral("Доходы по месяцам"), month_box));
    month_report_layout = new QVBoxLayout;
    month_box->addLayout(month_report_layout);

    // Connected after the initial values: building the page refreshes nothing.
    connect(report_period, &QComboBox::currentTextChanged, this, [this] {
        run_page_action(this, QStringLiteral("Reports period"), [this] { apply_report_period(); });
    });
    const auto refresh_action = [this] {
        run_page_action(this, QStringLiteral("Reports refresh"), [this] { refresh_reports(); });
    };
    for (DateEdit* field : {report_start, report_end})
        connect(field, &QDateEdit::dateChanged, this, refresh_action);
    connect(report_hide_zero, &QCheckBox::toggled, this, refresh_action);
    connect(refresh_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Reports refresh"), [this] { refresh(); });
    });
    connect(print_export_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Print and export"), [this] { open_print_export(); });
    });
    connect(repeat_report_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { open_report_client_item(item); });

    read_pieces_on(index_timer_, QStringLiteral("Reports figures read"), [this] {
        if (!report_index_.read_piece(storage())) index_timer_.start(0);
    });
    connect(&context, &AppContext::changed, this, [this] { forget_jobs_in_memory(); });
    connect(&context, &AppContext::data_replaced, this, [this] { forget_jobs_in_memory(); });
}

std::pair<QString, QString> ReportsPage::report_bounds() const {
    return {report_start->iso(), report_end->iso()};
}

void ReportsPage::apply_report_period() {
    if (const auto period = report_period_for(report_period->currentText(), clock_::today())) {
        // Both dates move together and the page is refreshed once for the pair.
        const QSignalBlocker block_start(report_start);
        const QSignalBlocker block_end(report_end);
        report_start->setDate(period->start);
        report_end->setDate(period->end);
    }
    refresh_reports();
}

QWidget* ReportsPage::report_bar(const ReportBar& bar, QWidget* parent) {
    // Made in its place: moving a finished widget into a styled page styles it all again.
    auto* widget = new QWidget(parent);
    auto* box = new QVBoxLayout(widget);
    box->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(widget);
    title->setObjectName(QStringLiteral("fieldLabel"));
    title->setTextFormat(Qt::PlainText);
    heading->addWidget(title, 1);
    auto* value = new QLabel(widget);
    value->setObjectName(QStringLiteral("muted"));
    heading->addWidget(value);
    box->addLayout(heading);
    auto* progress = new QProgressBar(widget);
    progress->setObjectName(QStringLiteral("reportBar"));
    progress->setTextVisible(false);
    box->addWidget(progress);
    set_report_bar(widget, bar);
    return widget;
}

void ReportsPage::set_report_bar(QWidget* widget, const ReportBar& bar) {
    widget->findChild<QLabel*>(QStringLiteral("fieldLabel"))->setText(bar.title);
    widget->findChild<QLabel*>(QStringLiteral("muted"))->setText(bar.value_text);
    auto* progress = widget->findChild<QProgressBar*>(QStringLiteral("reportBar"));
    progress->setRange(0, bar.progress_maximum);
    progress->setValue(bar.progress_value);
}

void ReportsPage::fill_bars(QVBoxLayout* target, const std::vector<ReportBar>& bars,
                            std::optional<std::vector<ReportBar>>& shown) {
    if (shown == bars) return;
    // The bars shown take the new figures; only a change in their number makes or drops
    // widgets, which costs far more than new texts.
    const bool had_bars = shown && !shown->empty();
    shown = bars;
    if (!had_bars || bars.empty()) clear_layout(target);
    if (bars.empty()) {
        target->addWidget(no_data_label());
        return;
    }
    const int count = static_cast<int>(bars.size());
    for (int i = 0; i < count; ++i) {
        if (i < target->count())
            set_report_bar(target->itemAt(i)->widget(), bars[std::size_t(i)]);
        else
            target->addWidget(report_bar(bars[std::size_t(i)], target->parentWidget()));
    }
    while (target->count() > count) {
        QLayoutItem* item = target->takeAt(target->count() - 1);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void ReportsPage::forget_jobs_in_memory() {
    index_timer_.stop();
    report_index_.clear();
}

void ReportsPage::refresh() {
    // "Обновить отчеты" reads everything again, whatever is held.
    forget_jobs_in_memory();
    months_current_ = false;
    refresh_reports();
}

void ReportsPage::refresh_reports() {
    const auto [start, end] = report_bounds();
    const bool hide_zero = report_hide_zero->isChecked();
    ReportFigures figures =
        months_current_ && report_index_.ready()
            ? report_index_.figures(start, end, hide_zero)
            : report_figures(storage(), start, end, hide_zero, !months_current_);
    r_income->value_label->setText(display_money(figures.income));
    r_done->value_label->setText(QString::number(figures.completed));
    r_avg->value_label->setText(display_money(figures.average));
    r_new_clients->value_label->setText(QString::number(figures.new_clients));
    r_repeat_clients->value_label->setText(QString::number(figures.repeat_clients));
    fill_bars(work_report_layout, figures.work_types, shown_work_types_);
    if (!months_current_) {
        fill_bars(month_report_layout, figures.months, shown_months_);
        months_current_ = true;
    }

    if (shown_repeat_list_ != figures.repeat_list) {
        repeat_report_list->clear();
        for (const RepeatClientItem& entry : figures.repeat_list) {
            auto* item = new QListWidgetItem(entry.text);
            if (entry.client_id != 0) item->setData(CLIENT_ID_ROLE, entry.client_id);
            repeat_report_list->addItem(item);
        }
        shown_repeat_list_ = std::move(figures.repeat_list);
    }
    stale = false;
    // Every job is then read into memory from the event loop, for the next periods; the first
    // piece waits until the page has been painted and looked at.
    if (!report_index_.ready() && !index_timer_.isActive()) index_timer_.start(FIRST_PIECE_MS);
}

bool ReportsPage::eventFilter(QObject* watched, QEvent* event) {
    // A narrower list wraps the items' lines again.
    if (watched == repeat_report_list->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->oldSize().width() !=
            static_cast<QResizeEvent*>(event)->size().width())
        static_cast<RepeatItemDelegate*>(repeat_report_list->itemDelegate())->width_changed();
    return PageWidget::eventFilter(watched, event);
}

void ReportsPage::open_report_client_item(QListWidgetItem* item) {
    if (!item) return;
    const QVariant id = item->data(CLIENT_ID_ROLE);
    if (!id.isValid()) return;
    navigator.open_today_client_id(id.toLongLong());
}

void ReportsPage::open_print_export() {
    // A field that holds no valid date gives the builder today instead.
    const QDate today = clock_::today();
    const QDate start = QDate::fromString(report_start->iso(), Qt::ISODate);
    const QDate end = QDate::fromString(report_end->iso(), Qt::ISODate);
    PrintExportDialog dialog(window(), storage(), start.isValid() ? start : today,
                             end.isValid() ? end : today);
    dialog.exec();
}
