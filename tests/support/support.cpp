/*
 * Scoped test fixtures: LOCALAPPDATA points at a temporary folder and the paths are recomputed,
 * then restored on destruction; the clock stays pinned while the object lives.
 */
#include "support/test_env.h"

#include "app/clock.h"
#include "app/paths.h"

TestDataRoot::TestDataRoot() {
    // Kept apart from the value so a variable that was unset ends unset again, not set empty.
    had_local_ = qEnvironmentVariableIsSet("LOCALAPPDATA");
    old_local_ = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", dir_.path().toUtf8());
    init_paths();
}

TestDataRoot::~TestDataRoot() {
    if (had_local_)
        qputenv("LOCALAPPDATA", old_local_);
    else
        qunsetenv("LOCALAPPDATA");
    init_paths();
}

PinnedClock::PinnedClock(const QDateTime& at) {
    clock_::pin(at);
}
PinnedClock::~PinnedClock() {
    clock_::unpin();
}
