#pragma once
class QWidget;

// Sizes and centres a top-level window on its screen (primary screen if it has none).
void fit_window_to_screen(QWidget* window, int preferred_width, int preferred_height,
                          int min_width = 520, int min_height = 420, int margin = 72,
                          double height_ratio = 0.9);
