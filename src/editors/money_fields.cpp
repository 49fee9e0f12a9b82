#include "editors/money_fields.h"

#include <QLocale>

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
    for (const QString& mark : {QStringLiteral("."), QStringLiteral(","), locale().decimalPoint()})
        if (input.contains(mark)) return QValidator::Invalid;
    return NoWheelSpinBox::validate(input, pos);
}
