#pragma once
// A card (job, client, photo) that opens something on a double click anywhere on it. Labels
// pass their mouse events on, so a double click on the text reaches the card as well.
#include <QFrame>

class CardFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

Q_SIGNALS:
    void double_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
