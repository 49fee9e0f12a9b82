/*
 * Keeps an optional pinned time in a function-local static: now() returns it while it is set, and
 * the system's local time otherwise, and today() and both text forms derive from now().
 */
#include "app/clock.h"

#include <optional>

namespace {
std::optional<QDateTime>& pinned() {
    static std::optional<QDateTime> at;
    return at;
}
}  // namespace

namespace clock_ {
QDateTime now() {
    return pinned() ? *pinned() : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
void pin(const QDateTime& at) {
    pinned() = at;
}
void unpin() {
    pinned().reset();
}
}  // namespace clock_

QString now_iso() {
    // Whole seconds only; any milliseconds in the time are dropped from the text.
    return clock_::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
QString file_stamp() {
    return clock_::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}
