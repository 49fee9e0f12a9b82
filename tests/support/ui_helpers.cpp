/*
 * GUI test helpers: typing that sends a key press and release per character, listing a layout's
 * directly held widgets, and a main window over the prepared data folder with every existing
 * client deleted and none selected.
 */
#include "support/ui_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QWidget>

#include "app/paths.h"
#include "storage/storage.h"
#include "ui/main_window.h"
#include "ui/pages/clients_page.h"

void type_text(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // Key_unknown with the character as the event text, so any character reaches the widget,
        // not only those with a key code.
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

std::unique_ptr<MainWindow> window_without_demo_clients() {
    prepare_database_location();
    auto window = std::make_unique<MainWindow>();
    Storage& storage = window->storage();
    for (const Row& c : storage.clients()) storage.delete_client(c.integer("id"));
    window->clients_page->selected_client_id.reset();
    return window;
}
