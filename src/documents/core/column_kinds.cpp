/*
 * Sorts document columns into kinds by their exact title and reads the texts those columns hold.
 * column_kind looks titles up in a fixed table. keeps_whole, list_break_after and glued_text
 * decide where a text may break a line. The money parsers both go through money_parts, which
 * checks the whole amount format before any number is taken. Dates and whole numbers or shares
 * have their own strict readers. The only shared state is the title table, built on the first
 * call.
 */
#include "documents/core/column_kinds.h"

#include <QHash>

ColumnKind column_kind(const QString& header) {
    // Function-local static: built once, on the first call, then shared by every later lookup.
    static const QHash<QString, ColumnKind> KINDS = {
        {QStringLiteral("Телефон"), ColumnKind::Phone},
        {QStringLiteral("Дата"), ColumnKind::Date},
        {QStringLiteral("Дата выполнения"), ColumnKind::Date},
        {QStringLiteral("Дата и время"), ColumnKind::Date},
        {QStringLiteral("Дата предыдущей работы"), ColumnKind::Date},
        {QStringLiteral("Рекомендуемая дата обзвона"), ColumnKind::Date},
        {QStringLiteral("Дата последней работы"), ColumnKind::Date},
        {QStringLiteral("Дата следующего обращения"), ColumnKind::Date},
        {QStringLiteral("Дата первой работы"), ColumnKind::Date},
        {QStringLiteral("Стоимость"), ColumnKind::Money},
        {QStringLiteral("Получено"), ColumnKind::Money},
        {QStringLiteral("Предварительная стоимость"), ColumnKind::Money},
        {QStringLiteral("Общая сумма"), ColumnKind::Money},
        {QStringLiteral("Доход"), ColumnKind::Money},
        {QStringLiteral("Расход"), ColumnKind::Money},
        {QStringLiteral("Итог"), ColumnKind::Money},
        {QStringLiteral("Общая полученная сумма"), ColumnKind::Money},
        {QStringLiteral("Средняя стоимость"), ColumnKind::Money},
        {QStringLiteral("Чистый доход"), ColumnKind::Money},
        {QStringLiteral("Количество работ"), ColumnKind::Count},
        {QStringLiteral("Количество выполнений"), ColumnKind::Count},
        {QStringLiteral("Доля в общем доходе"), ColumnKind::Share},
        {QStringLiteral("Статус"), ColumnKind::Label},
        {QStringLiteral("Статус оплаты"), ColumnKind::Label},
        {QStringLiteral("Статус обзвона"), ColumnKind::Label},
        {QStringLiteral("Способ оплаты"), ColumnKind::Label},
        {QStringLiteral("Тип операции"), ColumnKind::Label},
    };
    // The match is exact, so a title differing by case, spacing or wording, or an empty title,
    // counts as free text.
    return KINDS.value(header, ColumnKind::Text);
}

bool keeps_whole(ColumnKind kind) {
    // Every kind but Text, from Phone through Label, stays on one line.
    return kind != ColumnKind::Text;
}

bool list_break_after(QChar before) {
    return before == u',' || before == u';' || before == u'/';
}

QString glued_text(const QString& text) {
    QString out = text;
    // Starts at 1 because a blank at position 0 has no character before it and is left as it is.
    // "1 500 ₽" gets both blanks made no-break; in "a, b" the blank after the comma stays
    // breakable.
    for (qsizetype i = 1; i < out.size(); ++i)
        if (out[i] == u' ' && !list_break_after(out[i - 1])) out[i] = QChar(0x00A0);
    return out;
}

namespace {

// "[-|−]digits in groups of three[,kk] ₽" split into its sign, roubles and kopecks.
struct MoneyParts {
    bool negative = false;
    long long roubles = 0;
    int kopecks = 0;
    bool has_kopecks = false;
};

std::optional<MoneyParts> money_parts(const QString& text) {
    static const QString SUFFIX = QStringLiteral(" ₽");
    if (!text.endsWith(SUFFIX)) return std::nullopt;
    QStringView body = QStringView(text).chopped(SUFFIX.size());
    MoneyParts parts;
    // Either an ASCII hyphen or the U+2212 minus sign marks a negative amount.
    if (!body.isEmpty() && (body.front() == u'-' || body.front() == QChar(0x2212))) {
        parts.negative = true;
        body = body.mid(1);
    }
    // Only the first comma splits off kopecks, which must be exactly two digits: "5,5 ₽" and
    // "5,500 ₽" give nothing.
    const qsizetype comma = body.indexOf(u',');
    if (comma >= 0) {
        const QStringView kopecks = body.mid(comma + 1);
        if (kopecks.size() != 2 || !kopecks[0].isDigit() || !kopecks[1].isDigit())
            return std::nullopt;
        parts.kopecks = kopecks.toInt();
        parts.has_kopecks = true;
        body = body.left(comma);
    }
    // 25 characters is a first group of one digit plus six " ddd" groups, so 19 digits at most.
    if (body.isEmpty() || body.size() > 25) return std::nullopt;
    // Groups of three digits after the first, one blank between them.
    const qsizetype first = body.size() % 4 == 0 ? 0 : body.size() % 4;
    // A body of length 4, 8 and so on cannot be grouped this way: "1500" without its blank is
    // rejected here.
    if (first == 0 && body.size() >= 4) return std::nullopt;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const bool blank = i >= first && (i - first) % 4 == 0 && first > 0;
        // Only ASCII digits count here, and a blank anywhere other than a group boundary fails the
        // text.
        if (blank ? body[i] != u' ' : !(body[i] >= u'0' && body[i] <= u'9')) return std::nullopt;
    }
    QString digits = body.toString();
    digits.remove(u' ');
    bool ok = false;
    parts.roubles = digits.toLongLong(&ok);
    // The cap of 9·10^16 roubles keeps roubles × 100 + 99 below the long long limit of about
    // 9.22·10^18 when converted to kopecks.
    if (!ok || parts.roubles > 90'000'000'000'000'000LL) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<long long> money_text_kopecks(const QString& text) {
    const std::optional<MoneyParts> parts = money_parts(text);
    if (!parts) return std::nullopt;
    // "−937,76 ₽" gives 937 × 100 + 76 = 93776, which is negated to −93776. An amount with no
    // comma has 0 kopecks.
    const long long kopecks = parts->roubles * 100 + parts->kopecks;
    return parts->negative ? -kopecks : kopecks;
}

bool money_text_has_kopecks(const QString& text) {
    const std::optional<MoneyParts> parts = money_parts(text);
    return parts && parts->has_kopecks;
}

QDate date_text_date(const QString& text) {
    // Text that is not exactly ten characters is rejected before parsing. fromString gives an
    // invalid date for any other layout or an impossible day such as 31.02.
    if (text.size() != 10) return {};
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

std::optional<long long> number_text_value(const QString& text) {
    QStringView body(text);
    // Only one trailing "%" is dropped, so "12%" reads as 12 and "12%%" fails.
    if (body.endsWith(u'%')) body.chop(1);
    bool ok = false;
    const long long value = body.toLongLong(&ok);
    // A leading "+" or blank is rejected even when the parse itself succeeded. A lone "%" leaves
    // an empty body and gives nothing.
    if (!ok || body.isEmpty() || body.front() == u'+' || body.front().isSpace())
        return std::nullopt;
    return value;
}
