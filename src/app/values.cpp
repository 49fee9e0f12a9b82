/*
 * Formats and parses the program's values: dates stored as yyyy-mm-dd, shown as dd.mm.yyyy or in
 * Russian words; rouble and kopeck sums grouped by thousands; digit extraction and the joining of
 * two phone fields; and the Russian noun form after a count. parse_iso is the date reader behind
 * display_date's fallback, readable_date and qdate_from_iso. group_digits serves both money
 * formats.
 */
#include "app/values.h"

#include <QRegularExpression>
#include <cmath>

#include "app/clock.h"

namespace {
const QStringList WEEKDAYS = {"понедельник", "вторник", "среда",      "четверг",
                              "пятница",     "суббота", "воскресенье"};
const QStringList MONTHS_GENITIVE = {"января",   "февраля", "марта",  "апреля",
                                     "мая",      "июня",    "июля",   "августа",
                                     "сентября", "октября", "ноября", "декабря"};

// Puts a blank before each group of three digits counted from the right: 1234567 gives "1 234
// 567". The reserve allows one blank per three digits.
QString group_digits(unsigned long long value) {
    QString digits = QString::number(value);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return out;
}
}  // namespace

QString today_iso() {
    return iso_from_qdate(clock_::today());
}

std::optional<QDate> parse_iso(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // The stored form yyyy-mm-dd straight from its digits: lists read a date per row.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        int value[3] = {0, 0, 0};
        bool digits = true;
        // The loop stops after the first non-digit. The value accumulated from that character is
        // never used, because digits is then false and the pattern below decides.
        for (int i = 0, part = 0; i < 10 && digits; ++i) {
            if (i == 4 || i == 7) {
                ++part;
                continue;
            }
            const char16_t c = text.at(i).unicode();
            digits = c >= u'0' && c <= u'9';
            value[part] = value[part] * 10 + (c - u'0');
        }
        if (digits) {
            const QDate d(value[0], value[1], value[2]);
            // A well-formed but impossible day such as 2023-02-30 returns nullopt here without
            // trying the pattern.
            if (!d.isValid()) return std::nullopt;
            return d;
        }
    }
    // Anchored at the very end: a plain "$" would also match before a final line feed.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})")));
    const auto m = re.match(text);
    // The pattern also takes one-digit months and days, such as 2024-3-5, which the fast path
    // rejects by length.
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString display_date(const QString& text) {
    // The stored form yyyy-mm-dd is formatted straight from its digits: whole tables and the
    // money CSV format every row's date.
    const auto digit = [&text](int i) { return text.at(i) >= u'0' && text.at(i) <= u'9'; };
    // The size test comes first, so every text.at index in the digit checks is in range. Years
    // beginning with 0 take the parse_iso path below.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(0) != u'0' &&
        digit(0) && digit(1) && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) &&
        digit(9)) {
        const QStringView view(text);
        // An impossible day such as 2023-02-30 gives an empty text, the same result as the general
        // path.
        if (!QDate::isValid(view.left(4).toInt(), view.mid(5, 2).toInt(), view.mid(8, 2).toInt()))
            return QString();
        QString out;
        out.reserve(10);
        // Copies slices without parsing: 2024-03-05 becomes 05.03.2024.
        out.append(view.mid(8, 2)).append(u'.').append(view.mid(5, 2)).append(u'.');
        return out.append(view.left(4));
    }
    const auto d = parse_iso(text);
    return d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString long_date(const QDate& date) {
    if (!date.isValid()) return QString();
    // dayOfWeek runs 1 for Monday to 7 for Sunday, hence the minus one. For example, 2024-03-05
    // gives "вторник, 5 марта 2024 г.".
    return WEEKDAYS.at(date.dayOfWeek() - 1) + QStringLiteral(", ") + readable_date(date);
}

QString readable_date(const QDate& date) {
    if (!date.isValid()) return QString();
    return QString::number(date.day()) + QLatin1Char(' ') + MONTHS_GENITIVE.at(date.month() - 1) +
           QLatin1Char(' ') + QString::number(date.year()) + QStringLiteral(" г.");
}

QString readable_date(const QString& text) {
    const auto d = parse_iso(text);
    return d ? readable_date(*d) : QString();
}

QDate qdate_from_iso(const QString& text) {
    const auto d = parse_iso(text);
    // An empty or unreadable text gives today's date rather than an invalid QDate.
    return d ? *d : clock_::today();
}

QString iso_from_qdate(const QDate& date) {
    // Zero-pads to four, two and two digits: 987-01-02 becomes 0987-01-02.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString money(long long roubles) {
    const unsigned long long abs =
        roubles < 0 ? 0ULL - static_cast<unsigned long long>(roubles) : roubles;
    return (roubles < 0 ? QStringLiteral("-") : QString()) + group_digits(abs) +
           QStringLiteral(" ₽");
}

long long whole_number(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0;
    bool ok = false;
    const long long n = value.toLongLong(&ok);
    // Integers and numeric strings are taken exactly. Doubles and floats skip toLongLong and go to
    // the truncation below.
    if (ok && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) return n;
    const double d = value.toDouble(&ok);
    // A string such as "1500.7" fails toLongLong and is truncated here to 1500. NaN, infinity and
    // non-numbers give 0.
    return ok && std::isfinite(d) ? static_cast<long long>(std::trunc(d)) : 0;
}

QString money(const QVariant& value) {
    return money(whole_number(value));
}

MoneyOverflow::MoneyOverflow()
    : std::overflow_error(
          "Сумма слишком велика, чтобы её посчитать: в данных есть сумма больше "
          "999 999 999,99 ₽. Исправьте её в работе или расходе.") {}

QString money_kopecks(long long kopecks) {
    const unsigned long long abs =
        kopecks < 0 ? 0ULL - static_cast<unsigned long long>(kopecks) : kopecks;
    // Uses the minus sign U+2212, unlike the hyphen in money. Kopecks are shown only when nonzero:
    // 123456 gives "1 234,56 ₽", 100000 gives "1 000 ₽", -5 gives "−0,05 ₽".
    QString out = kopecks < 0 ? QString(QChar(0x2212)) : QString();
    out += group_digits(abs / 100);
    const unsigned long long k = abs % 100;
    if (k != 0) out += QStringLiteral(",%1").arg(k, 2, 10, QLatin1Char('0'));
    return out + QStringLiteral(" ₽");
}

QString money_kopecks(const QVariant& kopecks) {
    // A missing or null value is shown as "0 ₽".
    if (!kopecks.isValid() || kopecks.isNull()) return money_kopecks(0LL);
    return money_kopecks(kopecks.toLongLong());
}

QString digits_only(const QString& text) {
    // Decimal digits of any script and digit forms such as superscripts: everything with a
    // digit value in the Unicode character database.
    QString out;
    // Works on code points, so digits outside the basic plane are kept whole instead of being
    // split into surrogate halves.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4)
        if (QChar::digitValue(cp) >= 0) out += QString::fromUcs4(&cp, 1);
    return out;
}

QString combined_phone(const QString& phone_in, const QString& phone2_in) {
    const QString phone = phone_in.trimmed();
    const QString phone2 = phone2_in.trimmed();
    if (phone2.isEmpty()) return phone;
    // phone2 is dropped when its text or its digits already occur in phone. "+7 912 345-67-89"
    // with "79123456789" keeps only the first. Otherwise the two are joined by " / ", a separator
    // phone_search_digits splits on.
    if (phone.contains(phone2)) return phone;
    const QString d2 = digits_only(phone2);
    if (!d2.isEmpty() && digits_only(phone).contains(d2)) return phone;
    return phone.isEmpty() ? phone2 : phone + QStringLiteral(" / ") + phone2;
}

QString plural(long long count, const QString& one, const QString& few, const QString& many) {
    // Negative counts use their absolute value.
    const unsigned long long n =
        count < 0 ? 0ULL - static_cast<unsigned long long>(count) : count;
    const unsigned long long last_two = n % 100, last = n % 10;
    // 11 to 14 are tested first because they end in 1 to 4 yet take many. 111 gives many, 121
    // gives one, 22 gives few.
    if (last_two >= 11 && last_two <= 14) return many;
    if (last == 1) return one;
    if (last >= 2 && last <= 4) return few;
    return many;
}

QString count_of(long long count, const QString& one, const QString& few, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + plural(count, one, few, many);
}
