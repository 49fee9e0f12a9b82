/*
 * Turns stored values into their screen form. Amounts from money() and money_kopecks() get
 * no-break spaces. Tool tips are escaped when Qt would read them as markup. The two emphasis fonts
 * are derived from the application font, and each status name maps to a fixed background colour.
 */
#include "ui/kit/display_text.h"

#include <QGuiApplication>
#include <QMap>
#include <QTextDocument>

#include "app/values.h"

QString display_money(long long roubles) {
    QString text = money(roubles);
    // Every plain space that money() puts in is swapped, whatever it separates.
    text.replace(QLatin1Char(' '), QChar(0x00A0));
    return text;
}

QString display_money_kopecks(long long kopecks) {
    QString text = money_kopecks(kopecks);
    text.replace(QLatin1Char(' '), QChar(0x00A0));
    return text;
}

QString plain_tool_tip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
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

QColor status_colour(const QString& status) {
    // Built once, on the first call; lookup is by exact text, so a status that differs in case or
    // spacing gets the default colour.
    static const QMap<QString, QColor> colours = {
        {QStringLiteral("Просрочено"), QColor(0xfd, 0xe5, 0xe2)},
        {QStringLiteral("Отменено"), QColor(0xfd, 0xe5, 0xe2)},
        {QStringLiteral("Запланировано"), QColor(0xdf, 0xf1, 0xff)},
        {QStringLiteral("Подтверждено"), QColor(0xdf, 0xf1, 0xe5)},
        {QStringLiteral("Выполнено"), QColor(0xdf, 0xf1, 0xe5)},
        {QStringLiteral("Требуется позвонить"), QColor(0xff, 0xf0, 0xd8)},
        {QStringLiteral("Перенесено"), QColor(0xff, 0xf0, 0xd8)},
    };
    // Statuses outside the list (an imported one) get the light green of the done ones.
    return colours.value(status, QColor(0xdf, 0xf1, 0xe5));
}
