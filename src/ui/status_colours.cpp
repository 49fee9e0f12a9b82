#include "ui/status_colours.h"

#include <QMap>

QColor status_background(const QString& status) {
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
