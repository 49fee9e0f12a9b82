/*
 * Places a top-level window on a screen: the window's own screen, else the primary one.
 * compute_window_fit works out size and position from that screen's available area, the preferred
 * and minimum sizes, the margin and the height ratio, and both are applied.
 */
#include "editors/fit_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/window_fit.h"

void fit_window_to_screen(QWidget* window, int preferred_width, int preferred_height, int min_width,
                          int min_height, int margin, double height_ratio) {
    if (!window) return;
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen known at all, only the preferred size is applied and the position is left as
    // it is.
    if (!screen) {
        window->resize(preferred_width, preferred_height);
        return;
    }
    const WindowFit fit =
        compute_window_fit(screen->availableGeometry(), preferred_width, preferred_height,
                           min_width, min_height, margin, height_ratio);
    window->resize(fit.size);
    window->move(fit.top_left);
}
