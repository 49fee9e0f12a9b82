#pragma once
#include <QVector>

#include "ui/logic/calendar_grid.h"
#include "ui/pages/page_widget.h"

class QGridLayout;
class QLabel;
class QPushButton;
class DateEdit;
class CalendarDayFrame;

// "Календарь": one month as six weeks of day cells with the number of jobs and calls of each
// day; a click on a cell opens the day dialog.
class CalendarPage : public PageWidget {
    Q_OBJECT
public:
    CalendarPage(AppContext& context, Navigator& navigator);
    void refresh_calendar();
    void refresh() override { refresh_calendar(); }
    // Moves the month field by that many months, to the first of the month.
    void shift_calendar_month(int months);
    // Runs the day dialog for that day.
    void open_calendar_day(const QString& iso_date, const QVector<DayJob>& jobs,
                           const QVector<CallReminder>& calls);
    // Saves the jobs and calls from 30 days back to a year ahead as an .ics file for a phone.
    void save_phone_calendar();

    DateEdit* calendar_month = nullptr;
    QGridLayout* calendar_grid = nullptr;
    QPushButton* previous_month = nullptr;
    QPushButton* next_month = nullptr;
    QPushButton* phone_calendar_button = nullptr;
    // The 42 cells in grid order, and the days they show since the last refresh.
    QVector<CalendarDayFrame*> cells;
    QVector<CalendarDay> days;

private:
    struct CellLabels {
        QLabel* number = nullptr;
        QLabel* count = nullptr;
    };
    QVector<CellLabels> cell_labels_;
};
