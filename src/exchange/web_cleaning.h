#pragma once
// The web edition writes loose values: numbers as text with blanks and commas, dates in
// several forms, "null" and "undefined" as words. These rules turn them into what the database
// holds, and guard the file's text before it is parsed.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>

// Text: null gives empty text; other values their text form, trimmed; "none", "null" and
// "undefined" (any letter case) give empty text.
QString clean_text(const nlohmann::json& value);
// Whole number: the decimal read of the text form with blanks removed and commas as points,
// cut toward zero; anything else (or an amount whose kopecks overflow) gives 0.
long long clean_int(const nlohmann::json& value);
// Date: the first ten characters read as an ISO, dotted or slashed date give yyyy-mm-dd;
// otherwise those ten characters unchanged, or empty text when there are fewer.
QString clean_date(const nlohmann::json& value);

namespace web_cleaning {

// A value where text is expected: its text form, or nothing for null.
using TextForm = std::optional<QString>;
TextForm text_form(const nlohmann::json& v);
// A stored database value seen the same way, so stored records are keyed like the file's.
TextForm text_form(const QVariant& v);

QString cleaned_text(const TextForm& t);
long long cleaned_int(const TextForm& t);
QString cleaned_date(const TextForm& t);
// A figure given but not read as an amount (not a number, or beyond the largest amount): it is
// stored as 0 and counted.
bool bad_number(const TextForm& t);

// Checks the nesting depth (false when too deep to handle safely) and puts numbers too large
// for a double in quotes, so such a value reads as its own text (cleaned to 0 as an amount)
// instead of failing the whole file. Malformed text is left for the parser to refuse.
bool guard_json_text(QByteArray& text);

}  // namespace web_cleaning
