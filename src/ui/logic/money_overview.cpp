/*
 * Turns the income page's period preset into start and end dates plus the net income card's title;
 * month and year run from their first day to today.
 */
#include "ui/logic/money_overview.h"

MoneyPeriod money_period_for(const QString& preset, const QDate& today) {
    if (preset == MONEY_MONTH)
        return {QDate(today.year(), today.month(), 1), today,
                QStringLiteral("Чистый доход за месяц")};
    if (preset == MONEY_YEAR)
        return {QDate(today.year(), 1, 1), today, QStringLiteral("Чистый доход за год")};
    // Any other preset, MONEY_CUSTOM included, leaves both dates unset.
    return {std::nullopt, std::nullopt, QStringLiteral("Чистый доход за период")};
}
