#pragma once
// Work that the first frame need not wait for (the window icon, the day's copy): run once the
// window's first frame has been painted.
#include <functional>

class QObject;
class QWidget;

// Runs `run` from the event loop after `window`'s first frame, or at the next turn of the loop
// when it is already on screen (or has no native window yet). Nothing runs once `context` is
// gone.
void after_first_paint(QWidget* window, QObject* context, std::function<void()> run);
