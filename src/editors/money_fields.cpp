#include "editors/money_fields.h"

#include <QLocale>
#include <algorithm>

namespace {

// Where the typed fraction of a whole-rouble text lies: from the decimal point to the last
// digit after it. Empty (start -1) when the text has no decimal point.
struct Fraction {
    qsizetype start = -1;
    qsizetype end = -1;   // where the suffix begins, or the end of the text
    bool kopecks = true;  // at most two ASCII digits after the point
};

Fraction find_fraction(const QString& text, const QString& point, const QString& suffix) {
    Fraction f;
    f.start = text.indexOf(point);
    if (f.start < 0) return f;
    const qsizetype body_end =
        !suffix.isEmpty() && text.endsWith(suffix) ? text.size() - suffix.size() : text.size();
    f.end = body_end;
    const qsizetype first = f.start + point.size();
    f.kopecks = f.end - first <= 2;
    for (qsizetype i = first; i < f.end; ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) f.kopecks = false;
    return f;
}

QString without_fraction(const QString& text, const QString& point, const QString& suffix) {
    const Fraction f = find_fraction(text, point, suffix);
    if (f.start < 0) return text;
    QString whole = text;
    return whole.remove(f.start, f.end - f.start);
}

}  // namespace

QString with_decimal_point(QString text, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')})
        if (point != QString(separator)) text.replace(separator, point);
    return text;
}

QValidator::State AmountSpinBox::validate(QString& input, int& pos) const {
    input = with_decimal_point(input, locale());
    return QDoubleSpinBox::validate(input, pos);
}

double AmountSpinBox::valueFromText(const QString& text) const {
    return QDoubleSpinBox::valueFromText(with_decimal_point(text, locale()));
}

void AmountSpinBox::fixup(QString& input) const {
    input = with_decimal_point(input, locale());
    QDoubleSpinBox::fixup(input);
}

QValidator::State RoubleSpinBox::validate(QString& input, int& pos) const {
    input = with_decimal_point(input, locale());
    const QString point = locale().decimalPoint();
    const Fraction f = find_fraction(input, point, suffix());
    if (f.start < 0) return NoWheelSpinBox::validate(input, pos);
    // One separator and at most two kopeck digits after it; the whole part decides the rest.
    if (!f.kopecks) return QValidator::Invalid;
    QString whole = without_fraction(input, point, suffix());
    int whole_pos = static_cast<int>(std::min<qsizetype>(pos, f.start));
    return NoWheelSpinBox::validate(whole, whole_pos);
}

int RoubleSpinBox::valueFromText(const QString& text) const {
    return NoWheelSpinBox::valueFromText(
        without_fraction(with_decimal_point(text, locale()), locale().decimalPoint(), suffix()));
}

void RoubleSpinBox::fixup(QString& input) const {
    input =
        without_fraction(with_decimal_point(input, locale()), locale().decimalPoint(), suffix());
    NoWheelSpinBox::fixup(input);
}
