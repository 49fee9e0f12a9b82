#include "ui/kit/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// Watches the native window for its first expose and goes away after it.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWindow* handle, QObject* context, std::function<void()> run)
        : QObject(handle), context_(context), run_(std::move(run)) {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest) {
            // The frame is painted while this event is handled; the work comes after it.
            watched->removeEventFilter(this);
            if (context_) QTimer::singleShot(0, context_, std::move(run_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> context_;
    std::function<void()> run_;
};
}  // namespace

void after_first_paint(QWidget* window, QObject* context, std::function<void()> run) {
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, context, std::move(run));
        return;
    }
    new FirstPaintWatch(handle, context, std::move(run));
}
