// Cleaning of the web edition's loose values, and the guard of its text before parsing.
#include "exchange/web_cleaning.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/values.h"
#include "storage/store_util.h"

using nlohmann::json;

namespace web_cleaning {

namespace {

// Records sit three levels down; nothing real nests deeper than a handful. The limit keeps
// the recursive parts of the JSON library (text form, copies) well inside any thread stack.
constexpr int MAX_DEPTH = 256;

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool json_number_syntax(const char* p, qsizetype n) {
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
        return i > from;
    };
    if (i < n && p[i] == '-') ++i;
    if (i < n && p[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && p[i] == '.' && (++i, !digits())) return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == n;
}

// A well-formed JSON number beyond the range of a double (the parser refuses those).
bool overflows_double(const char* p, qsizetype n) {
    if (!json_number_syntax(p, n)) return false;
    const bool has_exponent = std::memchr(p, 'e', n) || std::memchr(p, 'E', n);
    if (!has_exponent && n < 300) return false;  // fewer than 309 digits always fit
    double value = 0;
    const auto [end, ec] = std::from_chars(p, p + n, value, std::chars_format::general);
    if (end != p + n || ec != std::errc::result_out_of_range) return false;
    // Out of range either way: too large, or too small (which reads as 0 and is fine). The
    // power of ten of the first significant digit tells which.
    const qsizetype mantissa_end =
        std::find_if(p, p + n, [](char c) { return c == 'e' || c == 'E'; }) - p;
    const qsizetype start = p[0] == '-' ? 1 : 0;
    const qsizetype point = std::find(p + start, p + mantissa_end, '.') - p;
    long long order = 0;
    const qsizetype first =
        std::find_if(p + start, p + mantissa_end, [](char c) { return c >= '1' && c <= '9'; }) - p;
    if (first == mantissa_end) return false;  // zero
    order = first < point ? point - first - 1 : point - first;
    long long exponent = 0;
    bool negative = false;
    qsizetype i = mantissa_end + 1;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    for (; i < n; ++i)
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (p[i] - '0');
    return order + (negative ? -exponent : exponent) > 0;
}

// The largest amount a field holds, in whole roubles; larger figures are bad numbers.
constexpr long long MAX_ROUBLES = MAX_AMOUNT_ROUBLES;

}  // namespace

bool guard_json_text(QByteArray& text) {
    const char* p = text.constData();
    const qsizetype n = text.size();
    QByteArray out;
    qsizetype copied = 0;
    int depth = 0;
    bool in_string = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            while (end < n && is_number_char(p[end])) ++end;
            if (overflows_double(p + i, end - i)) {
                out.append(p + copied, i - copied).append('"').append(p + i, end - i).append('"');
                copied = end;
            }
            i = end - 1;
        }
    }
    if (copied > 0) text = out.append(p + copied, n - copied);
    return true;
}

TextForm text_form(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return std::nullopt;
        case json::value_t::string:
            return QString::fromStdString(v.get_ref<const json::string_t&>());
        case json::value_t::boolean:
            return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        case json::value_t::number_integer:
            return QString::number(v.get<json::number_integer_t>());
        case json::value_t::number_unsigned:
            return QString::number(v.get<json::number_unsigned_t>());
        default:
            // Fractions in their shortest exact decimal form; arrays and objects as compact JSON.
            return QString::fromStdString(v.dump());
    }
}

// A stored database value seen the same way.
TextForm text_form(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

namespace {

// Control characters (a NUL, an escape) would reach the lists and the CSV files as they are;
// tabs and line breaks are the only ones a text may keep.
bool removable_control(QChar c) {
    return c.category() == QChar::Other_Control && c != QLatin1Char('\t') &&
           c != QLatin1Char('\n') && c != QLatin1Char('\r');
}

QString without_controls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), removable_control)) return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!removable_control(c)) kept += c;
    return kept;
}

}  // namespace

QString cleaned_text(const TextForm& t) {
    if (!t) return QStringLiteral("");
    const QString s = without_controls(*t).trimmed();
    if (s.size() <= 9) {
        const QString lower = s.toLower();
        if (lower == QLatin1String("none") || lower == QLatin1String("null") ||
            lower == QLatin1String("undefined"))
            return QStringLiteral("");
    }
    return nonnull(s);
}

namespace {

bool ascii_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A plain decimal number (sign, digits, one point, exponent) cut toward zero, exactly, without
// going through a double; nothing when it is no such number or lies beyond the largest amount.
std::optional<long long> read_roubles(const QString& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        negative = s[i++] == QLatin1Char('-');
    QString digits;
    qsizetype integer_digits = 0;
    while (i < n && ascii_digit(s[i])) digits += s[i++];
    integer_digits = digits.size();
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && ascii_digit(s[i])) digits += s[i++];
    }
    if (digits.isEmpty()) return std::nullopt;
    long long exponent = 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            exponent_negative = s[i++] == QLatin1Char('-');
        if (i == n || !ascii_digit(s[i])) return std::nullopt;
        while (i < n && ascii_digit(s[i])) {
            // Saturates: any exponent this large already decides the result.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i].unicode() - '0');
            ++i;
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    // Position of the decimal point within the significant digits.
    long long point = integer_digits + exponent;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0')) ++first, --point;
    if (first == digits.size() || point <= 0) return 0;
    if (point > 17) return std::nullopt;  // far beyond the limit, and beyond 64 bits
    unsigned long long value = 0;
    for (long long k = 0; k < point; ++k) {
        const qsizetype at = first + k;
        value = value * 10 + (at < digits.size() ? digits[at].unicode() - '0' : 0);
    }
    if (value > static_cast<unsigned long long>(MAX_ROUBLES)) return std::nullopt;
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

std::optional<long long> read_int(const TextForm& t) {
    if (!t) return 0;
    QString compact;
    compact.reserve(t->size());
    for (const QChar c : *t) {
        if (c.isSpace()) continue;
        compact += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    }
    return read_roubles(compact);
}

}  // namespace

long long cleaned_int(const TextForm& t) {
    return read_int(t).value_or(0);
}

bool bad_number(const TextForm& t) {
    return !cleaned_text(t).isEmpty() && !read_int(t);
}

namespace {

// The first count characters (code points, so a surrogate pair is never cut).
QString first_characters(const QString& s, int count, int& taken) {
    qsizetype end = 0;
    taken = 0;
    while (end < s.size() && taken < count) {
        end +=
            (s[end].isHighSurrogate() && end + 1 < s.size() && s[end + 1].isLowSurrogate()) ? 2 : 1;
        ++taken;
    }
    return s.left(end);
}

// "y-m-d", "d.m.y", "y/m/d" or "d/m/y": a four-digit year, month and day with one or two digits.
std::optional<QDate> read_date(QStringView s, QChar separator, bool year_first) {
    const auto parts = s.split(separator);
    if (parts.size() != 3) return std::nullopt;
    int values[3];
    for (int k = 0; k < 3; ++k) {
        const bool year = year_first ? k == 0 : k == 2;
        const QStringView part = parts[k];
        if (year ? part.size() != 4 : part.isEmpty() || part.size() > 2) return std::nullopt;
        int value = 0;
        for (const QChar c : part) {
            if (!ascii_digit(c)) return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        values[k] = value;
    }
    const QDate date = year_first ? QDate(values[0], values[1], values[2])
                                  : QDate(values[2], values[1], values[0]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

QString cleaned_date(const TextForm& t) {
    const QString s = cleaned_text(t);
    if (s.isEmpty()) return s;
    int taken = 0;
    const QString head = first_characters(s, 10, taken);
    const std::pair<QChar, bool> forms[] = {{QLatin1Char('-'), true},
                                            {QLatin1Char('.'), false},
                                            {QLatin1Char('/'), true},
                                            {QLatin1Char('/'), false}};
    for (const auto& [separator, year_first] : forms)
        if (const auto date = read_date(head, separator, year_first))
            return date->toString(QStringLiteral("yyyy-MM-dd"));
    return taken == 10 ? head : QStringLiteral("");
}

}  // namespace web_cleaning

using namespace web_cleaning;

QString clean_text(const json& value) {
    return cleaned_text(text_form(value));
}

long long clean_int(const json& value) {
    if (value.is_number_integer()) {
        // Whole numbers need no text round trip; only the kopeck range applies.
        if (value.is_number_unsigned())
            return value.get<json::number_unsigned_t>() <=
                           static_cast<unsigned long long>(MAX_ROUBLES)
                       ? static_cast<long long>(value.get<json::number_unsigned_t>())
                       : 0;
        const long long n = value.get<json::number_integer_t>();
        return n <= MAX_ROUBLES && n >= -MAX_ROUBLES ? n : 0;
    }
    return cleaned_int(text_form(value));
}

QString clean_date(const json& value) {
    return cleaned_date(text_form(value));
}
