/*
 * Reads typed amounts with either "." or "," as the decimal mark. AmountSpinBox turns every such
 * mark into the locale's decimal point before it validates, converts or fixes the text.
 * RoubleSpinBox refuses decimal marks outright. In RoubleSpinBox, dropping_fraction_ is set when a
 * mark is typed and swallows the digits that follow, until another key, a click or leaving the
 * field clears it.
 */
#include "editors/money_fields.h"

#include <QKeyEvent>
#include <QLocale>
#include <QToolTip>

QString with_decimal_point(QString text, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    // With a comma locale, "99.90" becomes "99,90"; the locale's own mark is skipped, so it is
    // never replaced by itself.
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

const QString RoubleSpinBox::WHOLE_ROUBLES_TIP =
    QStringLiteral("Сумма в целых рублях: копейки здесь не вводятся.");

bool RoubleSpinBox::is_decimal_mark(const QString& text) const {
    return text == QLatin1String(".") || text == QLatin1String(",") ||
           (!text.isEmpty() && text == locale().decimalPoint());
}

void RoubleSpinBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (is_decimal_mark(typed)) {
        dropping_fraction_ = true;
        QToolTip::showText(mapToGlobal(QPoint(0, height())), WHOLE_ROUBLES_TIP, this);
        event->accept();
        return;
    }
    // Only single digits are swallowed: after "1500," the keys "5" and "0" are dropped, while
    // Backspace, whose text is no digit, clears the flag and reaches the spin box.
    if (dropping_fraction_ && typed.size() == 1 && typed.front().isDigit()) {
        event->accept();
        return;
    }
    dropping_fraction_ = false;
    NoWheelSpinBox::keyPressEvent(event);
}

void RoubleSpinBox::mousePressEvent(QMouseEvent* event) {
    dropping_fraction_ = false;
    NoWheelSpinBox::mousePressEvent(event);
}

void RoubleSpinBox::focusOutEvent(QFocusEvent* event) {
    dropping_fraction_ = false;
    NoWheelSpinBox::focusOutEvent(event);
}

QValidator::State RoubleSpinBox::validate(QString& input, int& pos) const {
    for (const QChar c : input)
        if (is_decimal_mark(QString(c))) return QValidator::Invalid;
    return NoWheelSpinBox::validate(input, pos);
}
