#include "support/ui_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QWidget>

void type_text(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

QList<QWidget*> layout_widgets(QLayout* layout) {
    QList<QWidget*> out;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) out << w;
    return out;
}
