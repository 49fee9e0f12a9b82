#pragma once
#include <QRect>
#include <QSize>

struct WindowFit {
    QSize size;
    QPoint top_left;
};

// Pure arithmetic of fit_window_to_screen for a screen's available area.
WindowFit compute_window_fit(const QRect& available, int preferred_width, int preferred_height,
                             int min_width = 520, int min_height = 420, int margin = 72,
                             double height_ratio = 0.9);
// fit_window_to_screen itself needs widgets and lives in editors/fit_window.h.
