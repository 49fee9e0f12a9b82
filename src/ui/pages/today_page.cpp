#include "ui/pages/today_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <tuple>

#include "app/clock.h"
#include "app/values.h"
#include "storage/storage.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/first_paint.h"
#include "ui/kit/page_action.h"
#include "ui/logic/today_overview.h"
#include "ui/models/today_card_delegate.h"
#include "ui/models/today_cards_model.h"
#include "ui/models/today_jobs_model.h"
#include "ui/models/today_table_delegate.h"
#include "ui/pages/card_frame.h"

namespace {
// A panel with its head row (title, stretch, button) and, below it, the layout `body`.
QFrame* make_panel(const QString& title, QPushButton* button, QLayout* body) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    add_soft_shadow(panel);
    auto* layout = new QVBoxLayout(panel);
    auto* head = new QHBoxLayout;
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("sectionTitle"));
    head->addWidget(title_label);
    head->addStretch(1);
    head->addWidget(button);
    layout->addLayout(head);
    layout->addLayout(body);
    return panel;
}

QVBoxLayout* card_list() {
    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    return list;
}

const int RECENT_STRETCHES[] = {14, 18, 32, 15, 10, 11};
// Room for the work cell's two lines with the cell margins around them.
constexpr int RECENT_ROW_HEIGHT = 68;
}  // namespace

TodayPage::TodayPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Сегодня"));

    auto* metrics = new QGridLayout;
    metrics->setSpacing(14);
    m_today = make_card(QStringLiteral("Работы сегодня"));
    m_calls = make_card(QStringLiteral("Пора звонить"));
    m_overdue = make_card(QStringLiteral("Просрочено"));
    m_profit = make_card(QStringLiteral("Чистый доход за месяц"));
    int column = 0;
    for (MetricCard* card : {m_today, m_calls, m_overdue, m_profit})
        metrics->addWidget(card, 0, column++);
    layout->addLayout(metrics);

    auto go_to = [this](Navigator::Page target) {
        return [this, target] { navigator.show_page(target); };
    };
    calendar_button = new QPushButton(QStringLiteral("Календарь"));
    calls_button = new QPushButton(QStringLiteral("Обзвон"));
    all_jobs_button = new QPushButton(QStringLiteral("Все работы"));
    connect(calendar_button, &QPushButton::clicked, this, go_to(Navigator::CALENDAR));
    connect(calls_button, &QPushButton::clicked, this, go_to(Navigator::CALLS));
    connect(all_jobs_button, &QPushButton::clicked, this, go_to(Navigator::JOBS));

    upcoming_cards = card_list();
    upcoming_model = new TodayCardsModel(this);
    upcoming_list = new QListView;
    upcoming_list->setObjectName(QStringLiteral("todayCards"));
    upcoming_list->setModel(upcoming_model);
    upcoming_list->setItemDelegate(new TodayCardDelegate(upcoming_list));
    // A card grows where its title or its line needs more room, and again when the list narrows.
    upcoming_list->setUniformItemSizes(false);
    upcoming_list->setResizeMode(QListView::Adjust);
    // A busy week holds hundreds of cards below the first screen: the list lays them out a
    // screen at a time between events, and the page measures them the same way.
    upcoming_list->setLayoutMode(QListView::Batched);
    upcoming_list->setBatchSize(CARDS_MEASURED_AT_ONCE);
    upcoming_list->viewport()->installEventFilter(this);
    upcoming_list->setSelectionMode(QAbstractItemView::NoSelection);
    upcoming_list->setFocusPolicy(Qt::NoFocus);
    upcoming_list->setFrameShape(QFrame::NoFrame);
    upcoming_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    upcoming_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    upcoming_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    upcoming_cards->addWidget(upcoming_list);
    upcoming_empty = empty_today_label();
    upcoming_cards->addWidget(upcoming_empty);
    connect(upcoming_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        const long long id = index.data(TodayCardsModel::JOB_ID_ROLE).toLongLong();
        run_page_action(this, QStringLiteral("Open job"), [&] { navigator.open_job_dialog(id); });
    });
    today_calls_cards = card_list();
    auto* panels = new QHBoxLayout;
    for (auto [title, button, list] :
         {std::tuple{QStringLiteral("Ближайшие дела"), calendar_button, upcoming_cards},
          std::tuple{QStringLiteral("Просроченные звонки"), calls_button, today_calls_cards}}) {
        auto* body = new QVBoxLayout;
        body->addLayout(list);
        body->addStretch(1);
        panels->addWidget(make_panel(title, button, body), 1);
    }
    layout->addLayout(panels);

    auto* recent = new QVBoxLayout;
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(0);
    recent_jobs_model = new TodayJobsModel(this);
    recent_jobs_table = new QTableView;
    recent_jobs_table->setObjectName(QStringLiteral("todayTable"));
    recent_jobs_table->setModel(recent_jobs_model);
    recent_jobs_table->setItemDelegate(new TodayTableDelegate(recent_jobs_table));
    setup_table_view(recent_jobs_table, RECENT_ROW_HEIGHT);
    // Only shows: no selection, no focus frame; the page scrolls, not the table.
    recent_jobs_table->setAlternatingRowColors(false);
    recent_jobs_table->setSelectionMode(QAbstractItemView::NoSelection);
    recent_jobs_table->setFocusPolicy(Qt::NoFocus);
    recent_jobs_table->setShowGrid(false);
    recent_jobs_table->verticalHeader()->hide();
    recent_jobs_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recent_jobs_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = recent_jobs_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(QHeaderView::Fixed);
    recent_jobs_table->viewport()->installEventFilter(this);
    recent->addWidget(recent_jobs_table);
    recent_jobs_empty = empty_today_label();
    recent->addWidget(recent_jobs_empty);
    layout->addWidget(
        make_panel(QStringLiteral("Ближайшие дела на месяц"), all_jobs_button, recent));
    layout->addStretch(1);
}

TodayReads read_today(const Storage& store, const QDate& day) {
    const QString today = iso_from_qdate(day);
    TodayReads reads{day, store.today_figures(today),
                     store.job_records_between(today, iso_from_qdate(day.addDays(30))),
                     store.overdue_clients(today, TODAY_CALLS_LIMIT)};
    return reads;
}

void TodayPage::refresh_today() {
    const QDate today_date = clock_::today();
    TodayReads reads = first_reads_ && first_reads_->day == today_date
                           ? std::move(*first_reads_)
                           : read_today(storage(), today_date);
    first_reads_.reset();
    const TodayFigures& figures = reads.figures;
    m_today->value_label->setText(QString::number(figures.jobs_today));
    m_calls->value_label->setText(QString::number(figures.overdue_clients));
    m_overdue->value_label->setText(QString::number(figures.overdue_jobs));
    m_profit->value_label->setText(display_money(figures.month_net));

    // The month's rows hold the week's: one read for both.
    std::vector<JobRecord> month = std::move(reads.month);
    const QString week_end = iso_from_qdate(today_date.addDays(7));
    std::vector<JobRecord> week;
    for (const JobRecord& job : month)
        if (job.job_date <= week_end) week.push_back(job);
    upcoming_model->set_jobs(std::move(week));
    const int cards = upcoming_model->rowCount();
    upcoming_list->setVisible(cards > 0);
    upcoming_empty->setVisible(cards == 0);
    fit_upcoming_height();

    // Most changes leave these cards as they are; new word-wrapped cards cost a layout pass.
    std::vector<OverdueClient> overdue = std::move(reads.overdue);
    if (!calls_box_ || overdue != shown_calls_) {
        QList<QWidget*> call_cards;
        for (const OverdueClient& client : overdue) call_cards.append(today_client_card(client));
        if (call_cards.isEmpty()) call_cards.append(empty_today_label());
        swap_cards(today_calls_cards, calls_box_, call_cards);
        shown_calls_ = std::move(overdue);
    }

    refresh_recent_jobs(std::move(month));
}

void TodayPage::swap_cards(QVBoxLayout* list, QWidget*& box, const QList<QWidget*>& cards) {
    // Cards added one by one to a shown page each re-lay out the whole page; a box filled
    // while off screen is laid out once when it is put in.
    auto* fresh = new QWidget;
    fresh->setObjectName(QStringLiteral("transparentBox"));
    auto* fresh_layout = new QVBoxLayout(fresh);
    fresh_layout->setContentsMargins(0, 0, 0, 0);
    fresh_layout->setSpacing(list->spacing());
    for (QWidget* card : cards) fresh_layout->addWidget(card);
    if (box) {
        box->hide();
        list->removeWidget(box);
        box->setParent(nullptr);
        // Later: a double click on an old card may be what started this refresh.
        box->deleteLater();
    }
    box = fresh;
    list->addWidget(fresh);
}

void TodayPage::refresh_recent_jobs(std::vector<JobRecord> jobs) {
    if (!recent_jobs_model->set_jobs(std::move(jobs)) && recent_fitted_) return;
    recent_fitted_ = true;
    recent_needs_.clear();
    const int rows = recent_jobs_model->rowCount();
    recent_jobs_empty->setVisible(rows == 0);
    // As tall as its rows: the page scrolls; the header stays when there are no rows.
    recent_jobs_table->setFixedHeight(recent_jobs_table->horizontalHeader()->sizeHint().height() +
                                      rows * RECENT_ROW_HEIGHT + 2);
    if (recent_jobs_table->isVisible()) {
        fit_recent_columns();
        return;
    }
    // Off screen (at start the page is filled before the window is shown) the texts are
    // measured on a worker thread, over a copy of the rows and a font of its own, while the
    // window is built; the columns are shared out when the table is shown.
    recent_fit_due_ = true;
    recent_needs_ahead_font_ = recent_jobs_table->font();
    // A size of its own detaches the copy from the widget's font, which the main thread goes
    // on using: the worker is the only user of this one.
    QFont own = recent_needs_ahead_font_;
    own.setPixelSize(16);
    recent_needs_ahead_ = std::async(
        std::launch::async, [rows = recent_jobs_model->jobs(), font = std::move(own)]() mutable {
            TodayJobsModel copy;
            copy.set_jobs(std::move(rows));
            return TodayTableDelegate::column_needs(copy, font);
        });
}

void TodayPage::measure_recent_needs() {
    // The texts' widths depend on the rows and the font only: a resize shares them out again
    // without measuring (the start lays the table out a dozen times).
    const QFont font = recent_jobs_table->font();
    if (recent_needs_ahead_.valid()) {
        TodayTableDelegate::Needs ahead = recent_needs_ahead_.get();
        if (recent_needs_ahead_font_ == font) {
            recent_needs_ = std::move(ahead.cells);
            recent_header_needs_ = std::move(ahead.headers);
            recent_needs_font_ = font;
            return;
        }
    }
    if (!recent_needs_.empty() && recent_needs_font_ == font) return;
    recent_needs_font_ = font;
    TodayTableDelegate::Needs needs = TodayTableDelegate::column_needs(*recent_jobs_model, font);
    recent_needs_ = std::move(needs.cells);
    recent_header_needs_ = std::move(needs.headers);
}

void TodayPage::fit_recent_columns() {
    // Shares the width by the stretch factors, as a grid would, and always fills it. A column
    // whose share is less than it needs keeps what it needs (every header whole; the pill and
    // the amounts on one line; no word of a date or a name cut) and the others share the rest.
    const int columns = int(std::size(RECENT_STRETCHES));
    const int width = recent_jobs_table->viewport()->width();
    recent_fit_due_ = false;
    measure_recent_needs();
    std::vector<int> need(columns, 0);
    for (int c = 0; c < columns; ++c) {
        // A single word as long as a line is not worth half the table.
        const bool capped = c == TodayJobsModel::DATE || c == TodayJobsModel::CLIENT;
        need[c] = std::max(recent_header_needs_[c],
                           capped ? std::min(width / 4, recent_needs_[c]) : recent_needs_[c]);
    }
    // Where the needs pass the width, a long name gives way first (it wraps onto its second
    // line or is elided), then the work; the dates, statuses and amounts stay whole.
    int over = -width;
    for (int c = 0; c < columns; ++c) over += need[c];
    for (int c : {int(TodayJobsModel::CLIENT), int(TodayJobsModel::WORK)}) {
        const int floor = std::min(need[c], width / 8);
        const int gives = std::clamp(over, 0, need[c] - floor);
        need[c] -= gives;
        over -= gives;
    }
    // Fixing one column leaves less for the others, which may then fall short in turn.
    std::vector<bool> fixed(columns, false);
    int rest = width, stretch = 0;
    for (bool changed = true; changed;) {
        changed = false;
        rest = width;
        stretch = 0;
        for (int c = 0; c < columns; ++c) {
            if (fixed[c])
                rest -= need[c];
            else
                stretch += RECENT_STRETCHES[c];
        }
        for (int c = 0; c < columns && stretch > 0; ++c) {
            if (!fixed[c] && std::max(0, rest) * RECENT_STRETCHES[c] / stretch < need[c]) {
                fixed[c] = true;
                changed = true;
            }
        }
    }
    std::vector<int> widths(columns);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        widths[c] = fixed[c] ? need[c] : rest * RECENT_STRETCHES[c] / stretch;
        used += widths[c];
    }
    // Rounding leaves a few pixels: the widest flexible column takes them (the last column
    // when every one is fixed).
    int takes = columns - 1;
    for (int c = 0; c < columns; ++c)
        if (!fixed[c] && (fixed[takes] || RECENT_STRETCHES[c] > RECENT_STRETCHES[takes])) takes = c;
    widths[takes] += std::max(0, width - used);
    for (int c = 0; c < columns; ++c) recent_jobs_table->setColumnWidth(c, widths[c]);
}

void TodayPage::fit_upcoming_height() {
    // As tall as its cards: the page scrolls, not the list. Until the list is shown its width
    // is not its own (at start, before the window is): each card counts one card's height and
    // the texts are measured once, when it is shown.
    upcoming_fit_due_ = !upcoming_list->isVisible();
    if (upcoming_fit_due_) {
        upcoming_measured_ = 0;
        upcoming_list->setFixedHeight(upcoming_model->rowCount() * (TodayCardDelegate::CARD_HEIGHT +
                                                                    TodayCardDelegate::SPACING));
        return;
    }
    // The first cards now; the rest a batch per event, each counting one card's height until
    // measured (they are below the first screen).
    const int rows = upcoming_model->rowCount();
    upcoming_measured_ = std::min(rows, CARDS_MEASURED_AT_ONCE);
    set_upcoming_height();
    if (upcoming_measured_ < rows && !upcoming_measure_due_) {
        upcoming_measure_due_ = true;
        // At start the window's first frame comes first.
        after_first_paint(window(), this, [this] { measure_more_cards(); });
    }
}

void TodayPage::measure_more_cards() {
    upcoming_measure_due_ = false;
    const int rows = upcoming_model->rowCount();
    if (upcoming_measured_ >= rows) return;
    // Hidden meanwhile: measured from the top when shown again.
    if (!upcoming_list->isVisible()) {
        upcoming_fit_due_ = true;
        return;
    }
    upcoming_measured_ = std::min(rows, upcoming_measured_ + CARDS_MEASURED_AT_ONCE);
    set_upcoming_height();
    if (upcoming_measured_ < rows) {
        upcoming_measure_due_ = true;
        QTimer::singleShot(0, this, &TodayPage::measure_more_cards);
    }
}

void TodayPage::set_upcoming_height() {
    const int rows = upcoming_model->rowCount();
    int height =
        (rows - upcoming_measured_) * (TodayCardDelegate::CARD_HEIGHT + TodayCardDelegate::SPACING);
    for (int r = 0; r < upcoming_measured_; ++r) height += upcoming_list->sizeHintForRow(r);
    upcoming_list->setFixedHeight(height);
}

bool TodayPage::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's own resize: the table's comes before its viewport has the new width.
    if (watched == recent_jobs_table->viewport() &&
        (event->type() == QEvent::Resize || (event->type() == QEvent::Show && recent_fit_due_)))
        fit_recent_columns();
    // A narrower list wraps its cards' texts onto more lines; one filled while hidden measures
    // them once shown.
    if (watched == upcoming_list->viewport() &&
        ((event->type() == QEvent::Resize &&
          static_cast<QResizeEvent*>(event)->oldSize().width() !=
              static_cast<QResizeEvent*>(event)->size().width()) ||
         (event->type() == QEvent::Show && upcoming_fit_due_)))
        fit_upcoming_height();
    return PageWidget::eventFilter(watched, event);
}

QWidget* TodayPage::today_client_card(const OverdueClient& overdue) {
    const ClientRecord& client = overdue.client;
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("todayItem"));
    add_soft_shadow(card);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(7);
    auto* head = new QHBoxLayout;
    head->addWidget(today_label(client.name, QStringLiteral("todayClientName")), 1);
    head->addWidget(
        today_label(display_date(client.next_contact), QStringLiteral("todayDate"), false), 0,
        Qt::AlignTop | Qt::AlignRight);
    box->addLayout(head);
    box->addWidget(
        today_label(client.phone.isEmpty() ? QStringLiteral("Телефон не указан") : client.phone));
    box->addWidget(
        today_label(QStringLiteral("Причина звонка: ") +
                    (overdue.has_jobs ? overdue.latest_work : QStringLiteral("работ еще нет"))));
    const long long id = client.id;
    connect(card, &CardFrame::double_clicked, this,
            [this, id] { navigator.open_today_client_id(id); });
    return card;
}
