#include "ui/kit/soft_shadow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace {
const char* SHADOW_PROPERTY = "kronlistSoftShadow";
const char* PAINTER_PROPERTY = "kronlistSoftShadowPainter";
// Blur 18 px, 5 px down, rgba(31, 64, 45, 18): rings of falling opacity around the widget.
constexpr int RINGS = 6;
constexpr int SPREAD = 9;  // half the blur radius
constexpr int OFFSET_Y = 5;
constexpr int ALPHA = 18;

// Where the shadow of a widget with that geometry falls, in its parent's coordinates.
QRect shadow_reach(const QRect& geometry) {
    return geometry.translated(0, OFFSET_Y).adjusted(-SPREAD, -SPREAD, SPREAD, SPREAD);
}
}  // namespace

void SoftShadowPainter::add(QWidget* widget) {
    widget->setProperty(SHADOW_PROPERTY, true);
    // The parent is known once the widget is laid out; watch for it.
    auto attach = [](QWidget* w) {
        QWidget* parent = w->parentWidget();
        if (!parent || parent->property(PAINTER_PROPERTY).toBool()) return;
        parent->setProperty(PAINTER_PROPERTY, true);
        parent->installEventFilter(new SoftShadowPainter(parent));
    };
    attach(widget);
    // Re-attach when the widget is put into another parent (built off screen, then added), and
    // repaint the old and the new shadow when it moves, resizes, shows or hides: the shadow
    // reaches beyond the widget, where Qt repaints nothing for it.
    struct Watcher : QObject {
        using QObject::QObject;
        std::function<void(QWidget*)> on_parent;
        QRect painted;  // the geometry whose shadow was last asked for
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* w = static_cast<QWidget*>(o);
            const QEvent::Type type = e->type();
            if (type == QEvent::ParentChange) on_parent(w);
            if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show &&
                type != QEvent::Hide)
                return false;
            if (QWidget* parent = w->parentWidget()) {
                if (!painted.isNull()) parent->update(shadow_reach(painted));
                parent->update(shadow_reach(w->geometry()));
            }
            painted = w->geometry();
            return false;
        }
    };
    auto* watcher = new Watcher(widget);
    watcher->on_parent = attach;
    watcher->painted = widget->geometry();
    widget->installEventFilter(watcher);
}

bool SoftShadowPainter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || painting_) return false;
    auto* parent = static_cast<QWidget*>(watched);
    // The parent paints its own background first, then the shadows go on top of it and under
    // the children, which are painted after their parent.
    painting_ = true;
    QCoreApplication::sendEvent(parent, event);
    painting_ = false;
    const QRegion exposed = static_cast<QPaintEvent*>(event)->region();
    QPainter painter(parent);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || !w->isVisible() || !w->property(SHADOW_PROPERTY).toBool()) continue;
        const QRect box = w->geometry().translated(0, OFFSET_Y);
        const QRect reach = shadow_reach(w->geometry());
        if (!exposed.intersects(reach)) continue;
        for (int i = RINGS; i >= 1; --i) {
            const int grow = SPREAD * i / RINGS;
            QPainterPath path;
            path.addRoundedRect(QRectF(box.adjusted(-grow, -grow, grow, grow)), 10 + grow,
                                10 + grow);
            // Inner rings add up to the full opacity at the widget's edge.
            painter.setBrush(QColor(31, 64, 45, ALPHA / RINGS));
            painter.drawPath(path);
        }
    }
    return true;
}
