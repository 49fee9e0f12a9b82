#pragma once
// SQLite's word that the database file itself is damaged (SQLITE_CORRUPT, SQLITE_NOTADB) is noted
// here wherever the store meets it, so the window can say so at once and offer the automatic
// copy, whichever page's query ran into the bad page.
#include <QString>
#include <functional>

namespace database_damage {

// Called with every SQLite result code the store fails on; only damage is noted.
void note(int sqlite_code, const QString& detail);
// True once damage was noted since the last reset().
bool seen();
void reset();
// Called (on the thread that met the damage, inside the failing call) the first time damage is
// noted after a reset; the listener should only schedule its reaction.
void set_listener(std::function<void(const QString& detail)> listener);

}  // namespace database_damage
