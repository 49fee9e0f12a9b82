#pragma once
// Steps of the user's paths through the window, shared by the path rows and the scripted
// working day (cases_paths.cpp).
#include <QString>

class MainWindow;
class Storage;

namespace bench {

// Events processed, deferred deletions run and the window painted, synchronously.
void until_painted(MainWindow& window);
// A job from the middle of the list whose client is active (0 when there is none).
long long middle_job(Storage& storage);
// The editor opened on the job, the comment typed, "Сохранить" pressed; until painted.
void save_in_editor(MainWindow& window, long long job, const QString& comment);
// Whether the list of that page is still being read in pieces.
bool list_loading(MainWindow& window, int row);
// Events processed until no list of the window is being read any more (untimed: a row's
// preparation, so that a read left running does not fall into the next timed step).
void settle_lists(MainWindow& window);
// A side-bar row chosen; until painted.
void show_row(MainWindow& window, int row);
// A day of work on one window: every page visited, the editor opened and saved 20 times, a
// search typed and cleared on every page that has one.
void working_day(MainWindow& window);

}  // namespace bench
