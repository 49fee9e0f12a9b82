#pragma once
// Opening the main window at start. The window opens the database first; when that fails the
// program cannot go on, so the user is told what happened, where the data file and the safety
// copies are, and what to do, before the program ends.
#include <memory>

class MainWindow;

// The window, or nullptr after the failure has been logged and shown.
std::unique_ptr<MainWindow> open_main_window();
