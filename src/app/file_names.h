#pragma once
// The suffix a saved file gets from the kind of file written.
#include <QString>

// path with ".suffix" at the end of its file name: kept when it ends so already (any letter
// case); a last suffix that names a file type ("report.txt") is replaced; anything else after a
// dot stays part of the name, so "Работы 14.12.2026" becomes "Работы 14.12.2026.pdf".
QString with_file_suffix(const QString& path, const QString& suffix);
