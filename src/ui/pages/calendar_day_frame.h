#pragma once
// One day cell of the calendar grid: a left-button release anywhere on it opens the day.
#include <QFrame>
#include <functional>

class CalendarDayFrame : public QFrame {
    Q_OBJECT
public:
    explicit CalendarDayFrame(std::function<void()> on_click, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> on_click_;
};
