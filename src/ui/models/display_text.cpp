/*
 * Gives the screen forms the table models share: money() text with each ordinary space turned into
 * a no-break space, and copies of the application font at heavier weights.
 */
#include "ui/models/display_text.h"

#include <QGuiApplication>

#include "app/values.h"

QString display_money(long long roubles) {
    QString text = money(roubles);
    text.replace(QLatin1Char(' '), QChar(0x00A0));
    return text;
}

QFont demi_bold_font() {
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont bold_font() {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    return font;
}
