#pragma once
// "Дела на день": the jobs and call reminders of one day as large buttons. A button closes the
// dialog and opens the job (or the client); "Добавить работу" opens a new job on that day.
#include <QDialog>
#include <QVector>

#include "storage/storage.h"

class Navigator;
class QPushButton;
class QVBoxLayout;

class CalendarDayDialog : public QDialog {
    Q_OBJECT
public:
    CalendarDayDialog(QWidget* parent, Navigator& navigator, const QString& iso_date,
                      const QVector<DayJob>& jobs, const QVector<CallReminder>& calls);

    void open_job(long long job_id);
    void open_client(long long client_id);
    void add_job();

    const QString iso_date;
    // The job buttons, then the call buttons, in the order received.
    QList<QPushButton*> event_buttons;
    QPushButton* close_button = nullptr;
    QPushButton* add_job_button = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* event_button(const QString& text);
    // Cuts each line of the event buttons to the width they got; the full text is the tip.
    void elide_event_buttons();
    QStringList full_texts_;
    QWidget* events_box_ = nullptr;
    Navigator& navigator_;
    QVBoxLayout* events_ = nullptr;
};
