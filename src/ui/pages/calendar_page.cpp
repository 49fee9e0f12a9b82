/*
 * Builds the month calendar page: a header row with month arrows, a month field and the
 * phone-export button, above a grid of CALENDAR_CELLS day frames created once. Any change of the
 * field's date, typed or from the arrows, runs refresh_calendar, which loads that grid span's jobs
 * and calls from storage into days and rewrites each cell's labels and look. A cell click opens
 * the day dialog from days, and the export writes an .ics file after a save-file prompt.
 */
#include "ui/pages/calendar_page.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/clock.h"
#include "app/platform.h"
#include "app/values.h"
#include "editors/month_edit.h"
#include "exchange/icalendar.h"
#include "storage/storage.h"
#include "ui/dialogs/calendar_day_dialog.h"
#include "ui/kit/builders.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/pages/calendar_day_frame.h"

namespace {
const QStringList WEEKDAY_HEADERS = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

QPushButton* arrow_button(const QString& text, const QString& tip) {
    auto* button = new QPushButton(text);
    button->setToolTip(tip);
    return button;
}

void set_object_name(QWidget* widget, const QString& name) {
    // Skipping an unchanged name spares a repolish of every cell on each refresh.
    if (widget->objectName() == name) return;
    widget->setObjectName(name);
    // The style sheet picks the look by object name when the widget is polished.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
}  // namespace

CalendarPage::CalendarPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Календарь"));
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    auto* panel_layout = new QVBoxLayout(panel);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Календарь на месяц"));
    title->setObjectName(QStringLiteral("sectionTitle"));
    previous_month = arrow_button(QStringLiteral("‹"), QStringLiteral("Предыдущий месяц"));
    next_month = arrow_button(QStringLiteral("›"), QStringLiteral("Следующий месяц"));
    calendar_month = new MonthEdit;
    calendar_month->setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
    calendar_month->setMinimumWidth(210);
    calendar_month->setMinimumHeight(46);
    calendar_month->setDate(clock_::today());
    calendar_month->setCurrentSection(QDateTimeEdit::MonthSection);
    top->addWidget(title);
    top->addWidget(previous_month);
    top->addWidget(calendar_month, 1);
    top->addWidget(next_month);
    phone_calendar_button = new QPushButton(QStringLiteral("Календарь для телефона…"));
    phone_calendar_button->setToolTip(
        QStringLiteral("Сохранить работы и звонки на год вперёд в файл .ics для календаря "
                       "телефона"));
    top->addWidget(phone_calendar_button);
    panel_layout->addLayout(top);

    auto* grid_box = new QWidget;
    grid_box->setObjectName(QStringLiteral("transparentBox"));
    calendar_grid = new QGridLayout(grid_box);
    calendar_grid->setContentsMargins(0, 0, 0, 0);
    calendar_grid->setSpacing(10);
    // Row 0 holds the weekday names; equal stretch gives the seven columns equal width.
    for (int c = 0; c < 7; ++c) {
        auto* weekday = new QLabel(WEEKDAY_HEADERS[c]);
        weekday->setObjectName(QStringLiteral("calendarWeekday"));
        calendar_grid->addWidget(weekday, 0, c);
        calendar_grid->setColumnStretch(c, 1);
    }
    // The cells stay for the life of the page; a refresh gives them their new days.
    for (int i = 0; i < CALENDAR_CELLS; ++i) {
        auto* cell = new CalendarDayFrame([this, i] {
            // Before the first refresh days is empty, so a click does nothing.
            if (i >= days.size()) return;
            // A copy: the dialog's job editor may refresh the page underneath.
            const CalendarDay day = days[i];
            run_page_action(this, QStringLiteral("Calendar day"),
                            [&] { open_calendar_day(day.iso, day.jobs, day.calls); });
        });
        cell->setObjectName(QStringLiteral("calendarDay"));
        auto* cell_layout = new QVBoxLayout(cell);
        cell_layout->setContentsMargins(9, 8, 9, 8);
        cell_layout->setSpacing(5);
        CellLabels labels;
        labels.number = new QLabel;
        labels.number->setObjectName(QStringLiteral("calendarDayNumber"));
        labels.count = new QLabel;
        labels.count->setObjectName(QStringLiteral("calendarCount"));
        // The labels let clicks through to the frame beneath them, so a release anywhere in the
        // cell counts.
        for (QLabel* label : {labels.number, labels.count})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell_layout->addWidget(labels.number);
        cell_layout->addWidget(labels.count, 0, Qt::AlignLeft);
        cell_layout->addStretch(1);
        // Cells fill rows from 1 down, seven per row: cell 9 goes to row 2, column 2.
        calendar_grid->addWidget(cell, i / 7 + 1, i % 7);
        cells << cell;
        cell_labels_ << labels;
    }
    panel_layout->addWidget(grid_box, 1);
    layout->addWidget(panel, 1);

    connect(previous_month, &QPushButton::clicked, this, [this] { shift_calendar_month(-1); });
    connect(next_month, &QPushButton::clicked, this, [this] { shift_calendar_month(1); });
    connect(phone_calendar_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Phone calendar"), [this] { save_phone_calendar(); });
    });
    // The arrows only set the date, so their refresh also comes through here; setting the date it
    // already has emits nothing and does not refresh.
    connect(calendar_month, &QDateEdit::dateChanged, this, [this] {
        run_page_action(this, QStringLiteral("Calendar refresh"), [this] { refresh_calendar(); });
    });
}

void CalendarPage::refresh_calendar() {
    const QDate month = calendar_month->date();
    const QDate start = calendar_grid_start(month);
    const QString from = iso_from_qdate(start);
    // The span is the grid's, not the month's: from its first cell to CALENDAR_CELLS - 1 days
    // later, so the leading and trailing days of the neighbouring months get their counts too.
    const QString to = iso_from_qdate(start.addDays(CALENDAR_CELLS - 1));
    Storage& store = storage();
    days =
        calendar_days(month, store.jobs_between(from, to), store.call_reminders_between(from, to));

    // Repaints are held while all the cells change names and texts, then enabled again so they
    // redraw together.
    setUpdatesEnabled(false);
    for (int i = 0; i < CALENDAR_CELLS; ++i) {
        // Reads days[i] for every cell, so calendar_days has to return at least CALENDAR_CELLS
        // days.
        const CalendarDay& day = days[i];
        // Days outside the month take another object name, and with it another look from the style
        // sheet.
        set_object_name(cells[i], day.in_month ? QStringLiteral("calendarDay")
                                               : QStringLiteral("calendarDayOut"));
        cell_labels_[i].number->setText(QString::number(day.date.day()));
        cell_labels_[i].count->setText(QStringLiteral("Дел: ") + QString::number(day.count()));
        // A day with no jobs or calls shows only its number.
        cell_labels_[i].count->setVisible(day.count() > 0);
    }
    setUpdatesEnabled(true);
}

void CalendarPage::shift_calendar_month(int months) {
    calendar_month->setDate(shifted_month(calendar_month->date(), months));
    calendar_month->setCurrentSection(QDateTimeEdit::MonthSection);
}

void CalendarPage::open_calendar_day(const QString& iso_date, const QVector<DayJob>& jobs,
                                     const QVector<CallReminder>& calls) {
    CalendarDayDialog dialog(this, navigator, iso_date, jobs, calls);
    // Modal: the page waits here until the dialog is closed.
    dialog.exec();
}

void CalendarPage::save_phone_calendar() {
    const QString documents = platform::documents_dir();
    // Falls back to the home folder when the documents path is not a folder.
    const QString folder = QFileInfo(documents).isDir() ? documents : platform::home_dir();
    const QString chosen = prompt::save_file(
        this, QStringLiteral("Календарь для телефона"),
        QDir(folder).filePath(QStringLiteral("Кронлист календарь.ics")),
        QStringLiteral("Календарь (*.ics)"));
    // An empty answer means the dialog was cancelled; nothing is written.
    if (chosen.isEmpty()) return;
    const QString path = icalendar::ics_file_name(chosen);
    // The dialog asked about the name typed, not the one with the suffix added.
    if (path != chosen && QFileInfo::exists(path) &&
        !prompt::question(this, QStringLiteral("Файл с таким именем уже существует. Заменить его?"),
                          APP_NAME, false))
        return;
    icalendar::Counts counts;
    try {
        counts = icalendar::write(storage(), path,
                                  icalendar::default_period(clock_::today()), clock_::now());
    } catch (const CalendarWriteError& e) {
        prompt::critical(this, QStringLiteral("Не удалось сохранить календарь.\n\n") + e.message());
        return;
    }
    // On success the message reports what was written, as counts_text words it.
    prompt::information(this, QStringLiteral("Календарь для телефона сохранён.\n") +
                                  icalendar::counts_text(counts) +
                                  QStringLiteral("\n\nОткройте этот файл на телефоне или "
                                                 "импортируйте его в календарь Google или iCloud."));
}
