#include "ui/kit/soft_shadow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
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

namespace {
// The radius of the widget's rounded corners; ring i is that much rounder.
constexpr int RADIUS = 10;
// From the shadow's outer edge to where every ring's corner curve has ended: past it, along
// an edge, the shadow is the same in every line.
constexpr int CORNER = SPREAD + RADIUS;

// The rings around `box`: translucent rounded rectangles, the inner ones adding up to the full
// opacity at the widget's edge.
void paint_rings(QPainter& painter, const QRect& box) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(31, 64, 45, ALPHA / RINGS));
    for (int i = RINGS; i >= 1; --i) {
        const int grow = SPREAD * i / RINGS;
        QPainterPath path;
        path.addRoundedRect(QRectF(box.adjusted(-grow, -grow, grow, grow)), RADIUS + grow,
                            RADIUS + grow);
        painter.drawPath(path);
    }
}

// The shadow of the smallest box with one straight line on each side, painted once. Filling
// six rounded paths the size of each panel on every paint was most of the cost of painting a
// page; a shadow is now nine pieces of this picture: the corners as they are, the edges and the
// middle stretched from its middle line.
const QImage& shadow_picture() {
    static const QImage picture = [] {
        QImage image(2 * CORNER + 1, 2 * CORNER + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint_rings(painter, QRect(SPREAD, SPREAD, 2 * RADIUS + 1, 2 * RADIUS + 1));
        return image;
    }();
    return picture;
}

void paint_shadow(QPainter& painter, const QRect& box) {
    if (box.width() < 2 * RADIUS + 1 || box.height() < 2 * RADIUS + 1 ||
        painter.device()->devicePixelRatio() != 1) {
        // Too small for straight edges, or a scaled screen where the picture's pixels would
        // show: the rings themselves.
        painter.save();
        paint_rings(painter, box);
        painter.restore();
        return;
    }
    const QImage& picture = shadow_picture();
    const QRect outer = box.adjusted(-SPREAD, -SPREAD, SPREAD, SPREAD);
    // Columns and rows of the nine pieces: on screen (start, length) and in the picture.
    const int xs[3][2] = {{outer.left(), CORNER},
                          {outer.left() + CORNER, outer.width() - 2 * CORNER},
                          {outer.right() - CORNER + 1, CORNER}};
    const int ys[3][2] = {{outer.top(), CORNER},
                          {outer.top() + CORNER, outer.height() - 2 * CORNER},
                          {outer.bottom() - CORNER + 1, CORNER}};
    const int from[3][2] = {{0, CORNER}, {CORNER, 1}, {CORNER + 1, CORNER}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawImage(QRect(xs[column][0], ys[row][0], xs[column][1], ys[row][1]), picture,
                              QRect(from[column][0], from[row][0], from[column][1], from[row][1]));
}
}  // namespace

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
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || !w->isVisible() || !w->property(SHADOW_PROPERTY).toBool()) continue;
        if (!exposed.intersects(shadow_reach(w->geometry()))) continue;
        paint_shadow(painter, w->geometry().translated(0, OFFSET_Y));
    }
    return true;
}
