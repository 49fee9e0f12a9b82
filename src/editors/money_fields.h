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

// Whole roubles (job price and amount received). A decimal mark is refused as it is typed,
// and so are the digits typed right after it (the kopecks), with a tip saying why: "1 500,50"
// shows and keeps 1 500, never 150 050. Any other key, a click or leaving the field ends that.
class RoubleSpinBox : public NoWheelSpinBox {
    Q_OBJECT
public:
    using NoWheelSpinBox::NoWheelSpinBox;

    QValidator::State validate(QString& input, int& pos) const override;

    static const QString WHOLE_ROUBLES_TIP;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool is_decimal_mark(const QString& text) const;
    bool dropping_fraction_ = false;
};

// Every "." and "," of the text becomes the locale's decimal point.
QString with_decimal_point(QString text, const QLocale& locale);
