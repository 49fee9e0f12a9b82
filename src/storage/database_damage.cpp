/*
 * Records the first SQLite result since the last reset that reports a damaged or non-database
 * file. The record is a process-wide atomic flag. The detail is logged and passed once to the
 * single listener held in a function-local static.
 */
#include "storage/database_damage.h"

#include <sqlite3.h>

#include <atomic>

#include "app/log.h"

namespace database_damage {
namespace {
std::atomic<bool> damage_seen{false};
std::function<void(const QString&)>& listener() {
    static std::function<void(const QString&)> l;
    return l;
}
}  // namespace

void note(int sqlite_code, const QString& detail) {
    // SQLite extended result codes keep their primary code in the low byte, so masking matches
    // every extended corruption code as well.
    const int primary = sqlite_code & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) return;
    // exchange lets only the first report after a reset log and call the listener; later reports
    // return here, even from other threads.
    if (damage_seen.exchange(true)) return;
    diagnostic_log(QStringLiteral("Database damage reported: ") + detail);
    if (listener()) listener()(detail);
}

bool seen() {
    return damage_seen;
}

void reset() {
    damage_seen = false;
}

void set_listener(std::function<void(const QString& detail)> l) {
    listener() = std::move(l);
}

}  // namespace database_damage
