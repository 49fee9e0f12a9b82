#pragma once
// Small pieces the table models share: amounts as they are shown on screen and the fonts of
// emphasised cells.
#include <QFont>
#include <QString>

// money() with no-break spaces between digit groups and before "₽", so an amount never breaks
// inside a number. Texts written to files keep money()'s own form.
QString display_money(long long roubles);
// The application font at demi-bold (600) and bold weight.
QFont demi_bold_font();
QFont bold_font();
