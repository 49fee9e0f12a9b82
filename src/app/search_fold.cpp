/*
 * Normalises text and phone numbers for in-memory search. fold_for_search folds case and merges ё
 * into е. phone_search_digits turns a phone field into blank-separated digit runs, and
 * phone_digits_match compares typed digits against that form.
 */
#include "app/search_fold.h"

#include <QRegularExpression>
#include <QStringList>

#include "app/values.h"

QString fold_for_search(const QString& text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435));  // ё → е (Ё folds to ё first)
    return folded;
}

QString phone_search_digits(const QString& phones) {
    static const QRegularExpression separators(QStringLiteral("[/,;\\n]"));
    QStringList numbers;
    for (const QString& part : phones.split(separators, Qt::SkipEmptyParts)) {
        QString digits = digits_only(part);
        if (digits.isEmpty()) continue;
        // Example: "8 (912) 345-67-89" gives 89123456789 and is kept as 79123456789, so it equals
        // a number entered with +7.
        if (digits.size() == 11 && digits.at(0) == QLatin1Char('8')) digits[0] = QLatin1Char('7');
        numbers.append(digits);
    }
    return numbers.join(QLatin1Char(' '));
}

bool phone_digits_match(const QString& phone_digits, const QString& search_digits) {
    if (search_digits.isEmpty()) return false;
    if (phone_digits.contains(search_digits)) return true;
    // A typed leading 8 is the country code only at the start of a number.
    if (search_digits.at(0) != QLatin1Char('8')) return false;
    const QString as_seven = QLatin1Char('7') + search_digits.mid(1);
    for (const QString& number : phone_digits.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (number.startsWith(as_seven)) return true;
    return false;
}
