#pragma once
// The project's one clock. Tests pin it; everything that needs "now" or "today" asks here.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace clock_ {
QDateTime now();  // local time
QDate today();
void pin(const QDateTime& at);  // tests: freeze the clock
void unpin();
}  // namespace clock_

// Local now as yyyy-mm-ddThh:mm:ss (no zone).
QString now_iso();
// yyyymmdd_hhmmss for file names.
QString file_stamp();
