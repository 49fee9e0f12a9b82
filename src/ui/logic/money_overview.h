#pragma once
// The income and expenses page's period presets, apart from any widget.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

inline const QString MONEY_MONTH = QStringLiteral("Месяц");
inline const QString MONEY_YEAR = QStringLiteral("Год");
inline const QString MONEY_CUSTOM = QStringLiteral("Произвольный период");
inline const QStringList MONEY_PERIODS = {MONEY_MONTH, MONEY_YEAR, MONEY_CUSTOM};

struct MoneyPeriod {
    // Unset for the free period: the dates stay as the user put them.
    std::optional<QDate> start;
    std::optional<QDate> end;
    QString net_title;  // title of the net income card
};

// Month: first of the month to today; year: 1 January to today; anything else: the free period.
MoneyPeriod money_period_for(const QString& preset, const QDate& today);
