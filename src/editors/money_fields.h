#pragma once
// Amount fields. People type amounts with a comma or with a point, whatever the system
// locale, and the program itself writes them with a point; both are read as the decimal
// separator, so "99.90" never turns into 9 990.
#include <QDoubleSpinBox>

#include "editors/no_wheel.h"

// Roubles and kopecks (the expense amount).
class AmountSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};

// Whole roubles (job price and amount received). A decimal mark is refused as it is typed:
// a fraction accepted here would have to be dropped later, out of the user's sight.
class RoubleSpinBox : public NoWheelSpinBox {
    Q_OBJECT
public:
    using NoWheelSpinBox::NoWheelSpinBox;

    QValidator::State validate(QString& input, int& pos) const override;
};

// Every "." and "," of the text becomes the locale's decimal point.
QString with_decimal_point(QString text, const QLocale& locale);
