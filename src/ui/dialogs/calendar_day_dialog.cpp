/*
 * Builds the dialog for one day: a heading with the date and the number of events, a scrolling
 * column with one button per job and then per call reminder, and a bottom row with close and add
 * buttons. Each button's uncut text is kept in full_texts_ at the same index as the button in
 * event_buttons. A resize of the column's box, caught by the event filter, cuts every button's
 * lines again to the width it got. Each action first accepts the dialog and then passes the
 * request to the Navigator.
 */
#include "ui/dialogs/calendar_day_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/values.h"
#include "editors/fit_window.h"
#include "ui/context/navigator.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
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
    // Jobs and reminders are counted together, so two jobs and one call give a count of three.
    auto* count = new QLabel(day_count_text(int(jobs.size() + calls.size())));
    count->setObjectName(QStringLiteral("muted"));
    layout->addWidget(count);

    // An imported batch often shares one date: the buttons scroll, the bottom row stays.
    auto* events = new QWidget;
    events_box_ = events;
    events->setObjectName(QStringLiteral("transparentBox"));
    // The filter watches the inner box rather than the scroll area, because the box's width is
    // what the buttons get.
    events->installEventFilter(this);
    events_ = new QVBoxLayout(events);
    // A little room on the right, so the buttons keep their border beside the scroll bar.
    events_->setContentsMargins(0, 0, 6, 0);
    events_->setSpacing(10);
    // Only the ids are captured by the lambdas, so a click does not reach back into the vectors
    // passed to the constructor.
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
                    // A reminder without a job (job_id 0) opens its client's card instead.
                    if (job_id != 0)
                        open_job(job_id);
                    else
                        open_client(client_id);
                });
    }
    // The stretch keeps a short list at the top of the box instead of spreading the buttons over
    // its height.
    events_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("transparentBox"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The box follows the viewport's width, and with the horizontal bar off, the buttons never
    // make it wider than the view.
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

namespace {
// Names come from the data: an "&" is shown, never taken as a shortcut.
QString button_text(const QString& text) {
    // "A & B" becomes "A && B", which the button shows as "A & B" with no shortcut letter.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

QPushButton* CalendarDayDialog::event_button(const QString& text) {
    auto* button = new QPushButton(button_text(text));
    button->setObjectName(QStringLiteral("calendarEventButton"));
    button->setMinimumHeight(62);
    // As wide as the list, never wider: a button sized to a long name would run on under the
    // scroll bar. Its lines are cut to fit instead.
    button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
    events_->addWidget(button);
    event_buttons << button;
    full_texts_ << text;
    return button;
}

bool CalendarDayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == events_box_ && event->type() == QEvent::Resize) elide_event_buttons();
    return QDialog::eventFilter(watched, event);
}

void CalendarDayDialog::elide_event_buttons() {
    for (int i = 0; i < event_buttons.size(); ++i) {
        QPushButton* button = event_buttons[i];
        button->ensurePolished();
        // The style's padding (12 px each side) and border.
        const int room = button->width() - 2 * 12 - 4;
        QStringList lines = full_texts_[i].split(QLatin1Char('\n'));
        bool cut = false;
        for (QString& line : lines) {
            const QString fitted =
                button->fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, room));
            cut = cut || fitted != line;
            line = fitted;
        }
        // The raw text is cut and then escaped, so a doubled "&" never counts towards the width or
        // gets split by the cut.
        button->setText(button_text(lines.join(QLatin1Char('\n'))));
        // The tip is cleared when nothing was cut, so a dialog that was widened drops a tip left
        // over from an earlier narrower width.
        button->setToolTip(cut ? plain_tool_tip(full_texts_[i]) : QString());
    }
}

void CalendarDayDialog::open_job(long long job_id) {
    // Accepting first closes this dialog before the navigator opens the editor.
    accept();
    navigator_.open_job_dialog(job_id);
}

void CalendarDayDialog::open_client(long long client_id) {
    accept();
    navigator_.open_today_client_id(client_id);
}

void CalendarDayDialog::add_job() {
    accept();
    // Only the date is preset, so the editor leaves the choice of client open.
    navigator_.open_job_dialog(std::nullopt, std::nullopt,
                               {{QStringLiteral("job_date"), iso_date}});
}
