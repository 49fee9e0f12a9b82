#include "ui/pages/today_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>
#include <tuple>

#include "app/clock.h"
#include "app/values.h"
#include "storage/storage.h"
#include "ui/main_window.h"
#include "ui/pages/card_frame.h"
#include "ui/pages/page_action.h"
#include "ui/pages/today_overview.h"

namespace {
// A panel with its head row (title, stretch, button) and, below it, the layout `body`.
QFrame* make_panel(const QString& title, QPushButton* button, QLayout* body) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    MainWindow::add_soft_shadow(panel);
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
}  // namespace

TodayPage::TodayPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Сегодня"));

    auto* metrics = new QGridLayout;
    metrics->setSpacing(14);
    m_today = MainWindow::make_card(QStringLiteral("Работы сегодня"));
    m_calls = MainWindow::make_card(QStringLiteral("Пора звонить"));
    m_overdue = MainWindow::make_card(QStringLiteral("Просрочено"));
    m_profit = MainWindow::make_card(QStringLiteral("Чистый доход за месяц"));
    int column = 0;
    for (MetricCard* card : {m_today, m_calls, m_overdue, m_profit})
        metrics->addWidget(card, 0, column++);
    layout->addLayout(metrics);

    auto go_to = [&window](int row) { return [&window, row] { window.nav->setCurrentRow(row); }; };
    calendar_button = new QPushButton(QStringLiteral("Календарь"));
    calls_button = new QPushButton(QStringLiteral("Обзвон"));
    all_jobs_button = new QPushButton(QStringLiteral("Все работы"));
    connect(calendar_button, &QPushButton::clicked, this, go_to(MainWindow::CALENDAR));
    connect(calls_button, &QPushButton::clicked, this, go_to(MainWindow::CALLS));
    connect(all_jobs_button, &QPushButton::clicked, this, go_to(MainWindow::JOBS));

    upcoming_cards = card_list();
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

    recent_jobs_holder = new QVBoxLayout;
    recent_jobs_holder->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        make_panel(QStringLiteral("Ближайшие дела на месяц"), all_jobs_button, recent_jobs_holder));
    layout->addStretch(1);
}

void TodayPage::refresh_today() {
    Storage& store = window.storage();
    const TodayOverview overview = today_overview(store.jobs(), store.clients(), clock_::today());

    m_today->value_label->setText(QString::number(overview.jobs_today));
    m_calls->value_label->setText(QString::number(overview.overdue_clients));
    m_overdue->value_label->setText(QString::number(overview.overdue_jobs));
    m_profit->value_label->setText(money(overview.month_net));

    MainWindow::clear_layout(upcoming_cards);
    for (const Row& job : overview.week_jobs) upcoming_cards->addWidget(today_job_card(job));
    if (overview.week_jobs.isEmpty()) upcoming_cards->addWidget(MainWindow::empty_today_label());

    MainWindow::clear_layout(today_calls_cards);
    for (const Row& client : overview.calls)
        today_calls_cards->addWidget(today_client_card(client));
    if (overview.calls.isEmpty()) today_calls_cards->addWidget(MainWindow::empty_today_label());

    refresh_recent_jobs(overview.month_jobs);
}

void TodayPage::refresh_recent_jobs(const Rows& jobs) {
    // The table is built in a box that is not on screen yet and then swapped in whole: taking
    // thousands of visible cells out one by one (and adding them one by one to a shown page)
    // made a refresh grow with the square of the rows on large data.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("transparentBox"));
    recent_jobs_grid = new QGridLayout(box);
    recent_jobs_grid->setContentsMargins(0, 0, 0, 0);
    recent_jobs_grid->setSpacing(0);
    fill_recent_jobs(jobs);
    if (recent_jobs_box) {
        recent_jobs_box->hide();
        recent_jobs_holder->removeWidget(recent_jobs_box);
        recent_jobs_box->setParent(nullptr);
        // Later: a double click inside the old table may be what started this refresh.
        recent_jobs_box->deleteLater();
    }
    recent_jobs_box = box;
    recent_jobs_holder->addWidget(box);
}

void TodayPage::fill_recent_jobs(const Rows& jobs) {
    const int columns = int(std::size(RECENT_STRETCHES));
    for (int c = 0; c < columns; ++c) recent_jobs_grid->setColumnStretch(c, RECENT_STRETCHES[c]);
    const QStringList headers = {"Дата", "Клиент", "Работа", "Статус", "Получено", "Чистый доход"};
    for (int c = 0; c < columns; ++c)
        recent_jobs_grid->addWidget(
            MainWindow::today_label(headers[c], QStringLiteral("todayTableHeader"), false), 0, c);
    if (jobs.isEmpty()) {
        recent_jobs_grid->addWidget(MainWindow::empty_today_label(), 1, 0, 1, columns);
        return;
    }
    auto cell = [](QWidget* content) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("todayTableCell"));
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(10, 12, 10, 12);
        box->addStretch(1);
        box->addWidget(content);
        box->addStretch(1);
        return frame;
    };
    int row = 1;
    for (const Row& job : jobs) {
        auto* work = new QWidget;
        work->setObjectName(QStringLiteral("transparentBox"));
        auto* work_box = new QVBoxLayout(work);
        work_box->setContentsMargins(0, 0, 0, 0);
        work_box->setSpacing(3);
        work_box->addWidget(MainWindow::today_label(job.text(QStringLiteral("work_type")),
                                                    QStringLiteral("todayTableText")));
        QString more = job.text(QStringLiteral("details"));
        if (more.isEmpty()) more = job.text(QStringLiteral("comment"));
        if (!more.isEmpty())
            work_box->addWidget(MainWindow::today_label(more, QStringLiteral("todayTableMuted")));

        QWidget* const contents[] = {
            MainWindow::today_label(readable_date(job.text(QStringLiteral("job_date"))),
                                    QStringLiteral("todayTableText")),
            MainWindow::today_label(job.text(QStringLiteral("client_name")),
                                    QStringLiteral("todayTableClient")),
            work,
            MainWindow::today_status_label(job.text(QStringLiteral("status"))),
            MainWindow::today_label(money(job.value(QStringLiteral("paid"))),
                                    QStringLiteral("todayTableText"), false),
            MainWindow::today_label(money(job_net(job)), QStringLiteral("todayTableText"), false),
        };
        for (int c = 0; c < columns; ++c) recent_jobs_grid->addWidget(cell(contents[c]), row, c);
        ++row;
    }
}

QWidget* TodayPage::today_job_card(const Row& job) {
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("todayItem"));
    MainWindow::add_soft_shadow(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(MainWindow::today_label(readable_date(job.text(QStringLiteral("job_date"))) +
                                                QStringLiteral(" — ") +
                                                job.text(QStringLiteral("work_type")),
                                            QStringLiteral("todayWork")));
    text->addWidget(MainWindow::today_label(today_job_line(job)));
    row->addLayout(text, 1);
    row->addWidget(MainWindow::today_status_label(job.text(QStringLiteral("status"))), 0,
                   Qt::AlignTop | Qt::AlignRight);
    const long long id = job.integer(QStringLiteral("id"));
    connect(card, &CardFrame::double_clicked, this, [this, id] {
        run_page_action(&window, QStringLiteral("Open job"), [&] { window.open_job_dialog(id); });
    });
    return card;
}

QWidget* TodayPage::today_client_card(const Row& client) {
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("todayItem"));
    MainWindow::add_soft_shadow(card);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(7);
    auto* head = new QHBoxLayout;
    head->addWidget(MainWindow::today_label(client.text(QStringLiteral("name")),
                                            QStringLiteral("todayClientName")),
                    1);
    head->addWidget(
        MainWindow::today_label(display_date(client.text(QStringLiteral("next_contact"))),
                                QStringLiteral("todayDate"), false),
        0, Qt::AlignTop | Qt::AlignRight);
    box->addLayout(head);
    const QString phone = client.text(QStringLiteral("phone"));
    box->addWidget(
        MainWindow::today_label(phone.isEmpty() ? QStringLiteral("Телефон не указан") : phone));
    box->addWidget(MainWindow::today_label(client.text(QStringLiteral("call_reason"))));
    const long long id = client.integer(QStringLiteral("id"));
    connect(card, &CardFrame::double_clicked, this,
            [this, id] { window.open_today_client_id(id); });
    return card;
}
