/*
 * A frame that runs the callback given at construction when released with the left mouse button.
 */
#include "ui/pages/calendar_day_frame.h"

#include <QMouseEvent>

CalendarDayFrame::CalendarDayFrame(std::function<void()> on_click, QWidget* parent)
    : QFrame(parent), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
}

void CalendarDayFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_click_) on_click_();
    QFrame::mouseReleaseEvent(event);
}
