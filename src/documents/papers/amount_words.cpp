/*
 * Turns kopeck sums into the two forms a paper prints (grouped figures with kopecks, and Russian
 * words) and parses typed sums back into kopecks. amount_in_words works from the largest scale
 * down: it takes the billion, million and thousand counts out of the roubles in turn, reads each
 * non-zero count through triad_words, and adds the scale word chosen by plural. Whatever is below
 * a thousand is read the same way, followed by the rouble and kopeck words. A negative sum is
 * first turned into its magnitude in unsigned arithmetic and then marked with a leading minus.
 */
#include "documents/papers/amount_words.h"

#include <QRegularExpression>
#include <array>

#include "app/values.h"

namespace {

// Index 0 is empty so that a zero units digit adds no word; thousands take the feminine table.
const std::array<const char*, 10> ONES_MASCULINE = {
    "", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const std::array<const char*, 10> ONES_FEMININE = {
    "", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const std::array<const char*, 10> TEENS = {
    "десять",     "одиннадцать", "двенадцать",   "тринадцать",   "четырнадцать",
    "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
// Indexes 0 and 1 are empty because 10..19 are read from TEENS as a single word.
const std::array<const char*, 10> TENS = {"",          "",          "двадцать",    "тридцать",
                                          "сорок",     "пятьдесят", "шестьдесят",  "семьдесят",
                                          "восемьдесят", "девяносто"};
const std::array<const char*, 10> HUNDREDS = {"",        "сто",      "двести",    "триста",
                                              "четыреста", "пятьсот", "шестьсот", "семьсот",
                                              "восемьсот", "девятьсот"};

// 1..999 in words; thousands are feminine ("одна тысяча", "две тысячи").
QStringList triad_words(unsigned n, bool feminine) {
    QStringList words;
    if (n / 100) words << QString::fromUtf8(HUNDREDS[n / 100]);
    const unsigned rest = n % 100;
    // For example, 215 gives "двести пятнадцать" and 221 gives "двести двадцать один".
    if (rest >= 10 && rest < 20) {
        words << QString::fromUtf8(TEENS[rest - 10]);
    } else {
        if (rest / 10) words << QString::fromUtf8(TENS[rest / 10]);
        if (rest % 10)
            words << QString::fromUtf8((feminine ? ONES_FEMININE : ONES_MASCULINE)[rest % 10]);
    }
    return words;
}

// One rouble scale: size is the divisor, feminine picks the ones table for its count, and
// one/few/many go to plural in that order.
struct Scale {
    unsigned long long size;
    bool feminine;
    const char* one;
    const char* few;
    const char* many;
};

// Largest first: the loop removes each scale's count before it reaches the next smaller one.
const std::array<Scale, 3> SCALES = {{
    {1000000000ULL, false, "миллиард", "миллиарда", "миллиардов"},
    {1000000ULL, false, "миллион", "миллиона", "миллионов"},
    {1000ULL, true, "тысяча", "тысячи", "тысяч"},
}};

// Thousands apart as the program shows every sum: money() without its rouble sign.
QString grouped(unsigned long long value) {
    return money(static_cast<long long>(value)).chopped(2);
}

}  // namespace

QString paper_amount(long long kopecks) {
    const unsigned long long whole =
        kopecks < 0 ? 0ULL - static_cast<unsigned long long>(kopecks) : kopecks;
    return (kopecks < 0 ? QStringLiteral("-") : QString()) + grouped(whole / 100) +
           QStringLiteral(",%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString amount_in_words(long long kopecks) {
    const unsigned long long whole =
        kopecks < 0 ? 0ULL - static_cast<unsigned long long>(kopecks) : kopecks;
    const unsigned long long roubles = whole / 100;
    const unsigned cents = static_cast<unsigned>(whole % 100);
    QStringList words;
    if (kopecks < 0) words << QStringLiteral("минус");
    unsigned long long left = roubles;
    // Trace for 1 234 567 800 kopecks (12 345 678 roubles): billions 0 is skipped, millions 12
    // gives "двенадцать", thousands 345 gives "триста сорок пять", and the remaining 678 is read
    // after the loop.
    for (const Scale& scale : SCALES) {
        const unsigned long long count = left / scale.size;
        left %= scale.size;
        if (count == 0) continue;
        // Above a billion the count itself is read as a number of billions.
        words << (count < 1000 ? triad_words(static_cast<unsigned>(count), scale.feminine)
                               : QStringList{grouped(count)});
        words << plural(static_cast<long long>(count), QString::fromUtf8(scale.one),
                        QString::fromUtf8(scale.few), QString::fromUtf8(scale.many));
    }
    // "ноль" is used only for zero roubles; a left of 0 after the scales means a round number of
    // thousands, with nothing more to read.
    if (roubles == 0)
        words << QStringLiteral("ноль");
    else if (left)
        words << triad_words(static_cast<unsigned>(left), false);
    words << plural(static_cast<long long>(roubles), QStringLiteral("рубль"),
                    QStringLiteral("рубля"), QStringLiteral("рублей"));
    // Kopecks always take two digits, so 5 becomes "05".
    words << QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    words << plural(cents, QStringLiteral("копейка"), QStringLiteral("копейки"),
                    QStringLiteral("копеек"));
    QString text = words.join(QLatin1Char(' '));
    // The text is never empty, because the rouble and kopeck words are always added; "минус"
    // becomes "Минус" here.
    text[0] = text.at(0).toUpper();
    return text;
}

std::optional<long long> parse_paper_amount(const QString& text) {
    QString t = text;
    t.remove(QStringLiteral("₽"));
    // All whitespace is removed, so "1 500" and "1 500.50" reach the pattern as "1500" and
    // "1500.50".
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,10})(?:[.,]([0-9]{0,2}))?")));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    // The decimals are padded on the right: "5" becomes "50" and an empty part becomes "00". So
    // "1500,5" gives 150050.
    const QString cents = (m.captured(2) + QStringLiteral("00")).left(2);
    return m.captured(1).toLongLong() * 100 + cents.toLongLong();
}
