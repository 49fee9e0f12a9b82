#pragma once
// A fresh data root per test: LOCALAPPDATA points at a temporary folder and the paths are
// recomputed; the clock can be pinned. Restores the previous state on destruction.
#include <QDateTime>
#include <QTemporaryDir>

class TestDataRoot {
public:
    TestDataRoot();
    ~TestDataRoot();
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_local_;
    bool had_local_ = false;
};

// Pins the project clock for the lifetime of the object.
class PinnedClock {
public:
    explicit PinnedClock(const QDateTime& at);
    ~PinnedClock();
};
