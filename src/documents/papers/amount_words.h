#pragma once
// Sums as a client's paper writes them: figures with kopecks ("15 000,00") and in Russian words
// ("Пятнадцать тысяч рублей 00 копеек").
#include <QString>
#include <optional>

// Whole roubles grouped by thousands with a blank, a comma and two kopeck digits; a minus sign
// in front of a negative sum.
QString paper_amount(long long kopecks);

// The sum in words with the rouble word agreeing with its number, then the kopecks as two
// digits with the agreeing word; the first letter capital. Below zero it starts with "Минус".
QString amount_in_words(long long kopecks);

// A sum as people type it ("1 500", "1500,5", "1 500.50 ₽") in kopecks; nullopt for anything
// else, a negative sum or more than two decimals.
std::optional<long long> parse_paper_amount(const QString& text);
