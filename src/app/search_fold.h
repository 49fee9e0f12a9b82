#pragma once
// How the program's searches compare texts and phone numbers. Every list that is searched
// folds its texts once per read with these and filters in memory on every keystroke.
#include <QString>

// Full Unicode case folding, with "ё" read as "е" (people type either).
QString fold_for_search(const QString& text);

// The digits of one or more phone numbers as searches compare them. Numbers are told apart by
// "/", ",", ";" or a line break and joined by one blank; a number of eleven digits that begins
// with 8 is written with 7, the same country code.
QString phone_search_digits(const QString& phones);

// Whether the digits typed into a search (digits_only of the search text) occur in
// phone_digits (from phone_search_digits). A typed leading 8 also matches a number that begins
// with 7.
bool phone_digits_match(const QString& phone_digits, const QString& search_digits);
