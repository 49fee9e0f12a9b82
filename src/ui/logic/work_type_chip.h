#pragma once
#include <QString>

// The text of a work-type chip: the name, or for a name over 22 characters with more than one
// word, two lines split where the two halves (words joined by one blank) differ least in
// length, the earlier split winning a tie.
QString work_type_chip_text(const QString& name);
