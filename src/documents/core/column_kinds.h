#pragma once
// What a document column holds, by its title: the outputs treat its texts accordingly. A date,
// an amount, a phone or a status is never broken across lines on paper; a spreadsheet gets
// amounts, counts and shares as numbers and dates as dates.
#include <QDate>
#include <QString>
#include <optional>

enum class ColumnKind {
    Text,    // free text: wraps between words
    Phone,   // one or more phones: breaks only between phones
    Date,    // DD.MM.YYYY
    Money,   // "1 500 ₽", "−937,76 ₽"
    Count,   // a whole number
    Share,   // "12%"
    Label,   // a status or another word from a fixed list: kept on one line
};

ColumnKind column_kind(const QString& header);

// True for the kinds whose texts stay on one line on paper (breaking only between the parts of a
// list such as "phone / phone2").
bool keeps_whole(ColumnKind kind);

// In a text kept whole, a blank after this character may still break the line: between the
// items of a list ("phone, phone", "phone / phone").
bool list_break_after(QChar before);
// A text kept whole with every blank that may not break made a no-break space, for writers
// whose reader breaks lines itself (a word processor).
QString glued_text(const QString& text);

// An amount as the documents show it, in kopecks; nothing for any other text.
std::optional<long long> money_text_kopecks(const QString& text);
// Whether an amount text shows kopecks ("937,76 ₽").
bool money_text_has_kopecks(const QString& text);
// A date as the documents show it (DD.MM.YYYY); an invalid date for any other text.
QDate date_text_date(const QString& text);
// A whole number or a share ("12%", "-3%") as a number; nothing for any other text.
std::optional<long long> number_text_value(const QString& text);
