/*
 * An application-wide filter sees each modal dialog's Show event. It records the dialog's class
 * name and queues the action, then rejects the dialog if it is still visible afterwards.
 */
#include "support/dialog_catcher.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

DialogCatcher::DialogCatcher(std::function<void(QDialog*)> act) : act_(std::move(act)) {
    qApp->installEventFilter(this);
}

DialogCatcher::~DialogCatcher() {
    qApp->removeEventFilter(this);
}

bool DialogCatcher::eventFilter(QObject* watched, QEvent* event) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && event->type() == QEvent::Show && dialog->isModal()) {
        shown << QString::fromLatin1(dialog->metaObject()->className());
        QPointer<QDialog> guarded(dialog);
        // Queued so the action runs once the event loop resumes, after the dialog has finished
        // showing; the QPointer skips both steps if the dialog is deleted first.
        QMetaObject::invokeMethod(
            dialog,
            [this, guarded] {
                if (guarded && act_) act_(guarded);
                if (guarded && guarded->isVisible()) guarded->done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
    }
    return false;
}
