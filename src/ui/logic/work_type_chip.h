#pragma once
#include <QString>

// The text of a work-type chip: the name, or for a name over 22 characters with more than one
// word, two lines split where the two halves (words joined by one blank) differ least in
// length, the earlier split winning a tie.
QString work_type_chip_text(const QString& name);

class QFontMetrics;

// The chip's text at a width, in that font: the text above when every line fits, else the two
// lines that fit best, else as many words as fit on the first line and the rest cut with "…".
// A word is never cut without the "…".
QString fit_work_type_chip_text(const QString& name, const QFontMetrics& metrics, int width);
