#include "ui/dialogs/calendar_day_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/values.h"
#include "editors/fit_window.h"
#include "ui/context/navigator.h"
#include "ui/kit/builders.h"
#include "ui/logic/calendar_grid.h"

CalendarDayDialog::CalendarDayDialog(QWidget* parent, Navigator& navigator,
                                     const QString& iso_date_, const QVector<DayJob>& jobs,
                                     const QVector<CallReminder>& calls)
    : QDialog(parent), iso_date(iso_date_), navigator_(navigator) {
    setWindowTitle(QStringLiteral("Дела на день"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);

    auto* heading = new QLabel(readable_date(iso_date));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    auto* count = new QLabel(day_count_text(int(jobs.size() + calls.size())));
    count->setObjectName(QStringLiteral("muted"));
    layout->addWidget(count);

    // An imported batch often shares one date: the buttons scroll, the bottom row stays.
    auto* events = new QWidget;
    events->setObjectName(QStringLiteral("transparentBox"));
    events_ = new QVBoxLayout(events);
    // A little room on the right, so the buttons keep their border beside the scroll bar.
    events_->setContentsMargins(0, 0, 6, 0);
    events_->setSpacing(10);
    for (const DayJob& job : jobs) {
        const long long id = job.id;
        connect(event_button(day_job_button_text(job)), &QPushButton::clicked, this,
                [this, id] { open_job(id); });
    }
    for (const CallReminder& call : calls) {
        const long long job_id = call.job_id;
        const long long client_id = call.client_id;
        connect(event_button(day_call_button_text(call)), &QPushButton::clicked, this,
                [this, job_id, client_id] {
                    if (job_id != 0)
                        open_job(job_id);
                    else
                        open_client(client_id);
                });
    }
    events_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("transparentBox"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(events);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_button = new QPushButton(QStringLiteral("Закрыть"));
    add_job_button = new QPushButton(QStringLiteral("Добавить работу"));
    add_job_button->setObjectName(QStringLiteral("primary"));
    buttons->addWidget(close_button);
    buttons->addWidget(add_job_button);
    layout->addLayout(buttons);
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_job_button, &QPushButton::clicked, this, [this] { add_job(); });

    fit_window_to_screen(this, 560, 600, 420, 260, 120, 0.75);
}

QPushButton* CalendarDayDialog::event_button(const QString& text) {
    // Names come from the data: an "&" is shown, never taken as a shortcut.
    auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setObjectName(QStringLiteral("calendarEventButton"));
    button->setMinimumHeight(62);
    events_->addWidget(button);
    event_buttons << button;
    return button;
}

void CalendarDayDialog::open_job(long long job_id) {
    accept();
    navigator_.open_job_dialog(job_id);
}

void CalendarDayDialog::open_client(long long client_id) {
    accept();
    navigator_.open_today_client_id(client_id);
}

void CalendarDayDialog::add_job() {
    accept();
    navigator_.open_job_dialog(std::nullopt, std::nullopt,
                               {{QStringLiteral("job_date"), iso_date}});
}
