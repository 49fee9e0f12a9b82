#pragma once
// Opening the main window at start. The window opens the database first; when that fails (or
// SQLite reports the file damaged meanwhile) every automatic copy that still loads is offered
// (the newest on its own button, the others in a list) and any backup file can be chosen; the
// damaged file is kept aside. When the user closes, the program cannot go on, so the user is
// told what happened, where the data file and the safety copies are, and what to do.
#include <memory>

class MainWindow;

// The window (on the recovered copy's data, if the user chose it), or nullptr after the
// failure has been logged and shown.
std::unique_ptr<MainWindow> open_main_window();
