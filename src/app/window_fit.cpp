#include "app/window_fit.h"

#include <algorithm>
#include <cmath>

WindowFit compute_window_fit(const QRect& available, int preferred_width, int preferred_height,
                             int min_width, int min_height, int margin, double height_ratio) {
    const int screen_w = available.width();
    const int screen_h = available.height();
    const int largest_w = std::max(360, screen_w - margin);
    const int largest_h = std::max(320, int(std::floor(screen_h * height_ratio)));
    // The screen limit comes last: on a small screen the window may end up below its minimum.
    const int width = std::min(std::max(preferred_width, min_width), largest_w);
    const int height = std::min(std::max(preferred_height, min_height), largest_h);
    const QPoint top_left(available.x() + std::max(0, (screen_w - width) / 2),
                          available.y() + std::max(0, (screen_h - height) / 2));
    return {QSize(width, height), top_left};
}
