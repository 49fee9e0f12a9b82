#include "ui/pages/jobs_page.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/values.h"
#include "storage/storage.h"
#include "ui/main_window.h"
#include "ui/pages/jobs_filter.h"

namespace {
enum Column { DATE = 0, CLIENT, WORK, STATUS, CALL, PAID, NET, COLUMN_COUNT };
}

JobsPage::JobsPage(MainWindow& window) : PageWidget(window) {
    job_search = new QLineEdit;
    job_search->setPlaceholderText(QStringLiteral("Поиск по клиенту, работе, описанию, статусу"));
    add_job_button = new QPushButton(QStringLiteral("Добавить работу"));
    add_job_button->setObjectName(QStringLiteral("primary"));
    layout =
        MainWindow::page(this, QStringLiteral("Работы"), {{job_search, 2}, {add_job_button, 0}});

    jobs_table = new QTableWidget(0, COLUMN_COUNT);
    jobs_table->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Клиент"),
                                           QStringLiteral("Работа"), QStringLiteral("Статус"),
                                           QStringLiteral("Созвон"), QStringLiteral("Получено"),
                                           QStringLiteral("Чистый\nдоход")});
    // The table only shows; a job is changed in the editor that a double click opens.
    jobs_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(jobs_table, 1);
    apply_jobs_table_widths();

    connect(job_search, &QLineEdit::textChanged, this, [this] { refresh_jobs(); });
    connect(add_job_button, &QPushButton::clicked, this, [this] { new_job(); });
    connect(jobs_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { open_job_from_table(row, column); });
}

void JobsPage::apply_jobs_table_widths() {
    MainWindow::apply_table_widths(jobs_table,
                                   {{DATE, 96}, {STATUS, 150}, {CALL, 108}, {PAID, 96}, {NET, 104}},
                                   {CLIENT, WORK});
}

void JobsPage::refresh_jobs() {
    const Rows jobs = filter_jobs(window.storage().jobs(), job_search->text());

    jobs_table->setUpdatesEnabled(false);
    jobs_table->clearContents();
    jobs_table->setRowCount(static_cast<int>(jobs.size()));
    for (int r = 0; r < jobs.size(); ++r) {
        const Row& job = jobs.at(r);
        const QVariant id = job.integer(QStringLiteral("id"));
        const long long net =
            job.integer(QStringLiteral("paid")) - job.integer(QStringLiteral("expenses"));
        const QString texts[COLUMN_COUNT] = {display_date(job.text(QStringLiteral("job_date"))),
                                             job.text(QStringLiteral("client_name")),
                                             job.text(QStringLiteral("work_type")),
                                             job.text(QStringLiteral("status")),
                                             display_date(job.text(QStringLiteral("next_contact"))),
                                             money(job.integer(QStringLiteral("paid"))),
                                             money(net)};
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setData(Qt::UserRole, id);
            if (c == CLIENT || c == WORK) MainWindow::set_item_weight(item);
            if (c == STATUS) MainWindow::style_status_item(item, texts[c]);
            jobs_table->setItem(r, c, item);
        }
    }
    MainWindow::normalize_table(jobs_table);
    apply_jobs_table_widths();
    jobs_table->setUpdatesEnabled(true);
}

void JobsPage::open_job_from_table(int row, int /*column*/) {
    const QTableWidgetItem* item = jobs_table->item(row, DATE);
    if (!item) return;
    window.open_job_dialog(item->data(Qt::UserRole).toLongLong());
}

void JobsPage::new_job() {
    window.open_job_dialog(std::nullopt, window.selected_client_id);
}
