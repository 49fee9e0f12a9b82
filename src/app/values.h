#pragma once
// Value rules shared by the whole program: dates, money, phones and the fixed word lists.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <optional>
#include <stdexcept>

inline const QStringList SEASONS = {"Весна", "Лето", "Осень", "Зима"};
inline const QStringList STATUSES = {"Запланировано", "Подтверждено", "Требуется позвонить",
                                     "Выполнено",     "Перенесено",   "Отменено"};
inline const QStringList PAYMENTS = {"Наличные", "Перевод", "Не оплачено"};
inline const QStringList CONTACTS = {"Звонок", "WhatsApp", "Telegram", "MAX", "СМС"};

QString today_iso();
std::optional<QDate> parse_iso(const QString& text);
QString display_date(const QString& text);
QString long_date(const QDate& date);
QString readable_date(const QString& text);
QString readable_date(const QDate& date);
QDate qdate_from_iso(const QString& text);
QString iso_from_qdate(const QDate& date);
// A figure as a whole number, a fraction cut toward zero (1500.7 -> 1500, -5.5 -> -5); missing,
// null or not a number gives 0. Rouble columns are read through this, never toLongLong(), which
// rounds a stored 1500.7 up to 1501.
long long whole_number(const QVariant& value);
// Whole roubles; an invalid QVariant counts as 0, a fraction is cut toward zero.
QString money(const QVariant& value);
QString money(long long roubles);
QString money_kopecks(const QVariant& kopecks);
QString money_kopecks(long long kopecks);

// The largest amount one field may hold, 999 999 999,99 ₽, in kopecks (and in whole roubles).
inline constexpr long long MAX_AMOUNT_KOPECKS = 99'999'999'999LL;
inline constexpr long long MAX_AMOUNT_ROUBLES = MAX_AMOUNT_KOPECKS / 100;

// A money sum that does not fit in 64 bits: an error with a Russian text, never a wrapped figure.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow();
};
// sum += value; throws MoneyOverflow when the result cannot be represented. Inline: the
// reports add every job of a year through it.
inline void add_money(long long& sum, long long value) {
    constexpr long long most = std::numeric_limits<long long>::max();
    constexpr long long least = std::numeric_limits<long long>::min();
    if ((value > 0 && sum > most - value) || (value < 0 && sum < least - value))
        throw MoneyOverflow();
    sum += value;
}
// a - b; throws MoneyOverflow likewise.
inline long long money_difference(long long a, long long b) {
    if (b == std::numeric_limits<long long>::min()) throw MoneyOverflow();
    long long result = a;
    add_money(result, -b);
    return result;
}
QString digits_only(const QString& text);
// The noun's form after a count, in Russian: one for 1, 21, 101 ("работа"), few for 2-4, 22-24
// ("работы"), many for 0, 5-20, 11-14, 111 ("работ").
QString plural(long long count, const QString& one, const QString& few, const QString& many);
// The count and the noun: "1 работа", "2 работы", "5 работ".
QString count_of(long long count, const QString& one, const QString& few, const QString& many);
QString combined_phone(const QString& phone, const QString& phone2);
