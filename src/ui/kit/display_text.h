#pragma once
// How values look on screen, in one place: amounts, the colours of statuses and the fonts of
// emphasised cells.
#include <QColor>
#include <QFont>
#include <QString>

// money() with no-break spaces between digit groups and before "₽", so an amount never breaks
// inside a number. Texts written to files keep money()'s own form.
QString display_money(long long roubles);
// money_kopecks() the same way: "1 500,50 ₽", the one form of roubles and kopecks on screen.
QString display_money_kopecks(long long kopecks);
// A tool tip that shows text exactly as stored. Qt reads a tool tip that looks like markup
// ("<b>…") as rich text, so such a text goes out escaped, in a paragraph of its own.
QString plain_tool_tip(const QString& text);
// The application font at demi-bold (600) and bold weight.
QFont demi_bold_font();
QFont bold_font();
// The background of a status cell or pill (light green for a status not in the list).
QColor status_colour(const QString& status);
