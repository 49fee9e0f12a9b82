/*
 * Turns a left double click anywhere on the frame into double_clicked; other buttons keep QFrame's
 * handling.
 */
#include "ui/pages/card_frame.h"

#include <QMouseEvent>

void CardFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        Q_EMIT double_clicked();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}
