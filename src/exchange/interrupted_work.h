#pragma once
// What a crash or a kill may have left in the data root, settled at start (the window or any
// command) while the data lock is held and before the database is opened: an unfinished
// restore is completed or undone, and the program's own temporary files and working folders
// are removed.
#include <optional>

#include "exchange/restore_journal.h"

// The unfinished restore's outcome when there was one (its message is for the user); nothing
// otherwise. When it is not ok the start must not go on: the data are left as they are.
std::optional<restore_swap::Finished> settle_interrupted_work();
