#pragma once
// The calendar page's month: "Декабрь 2026". The "MMMM" format gives the month's name as it
// stands in a date ("декабря"); a month on its own is named by its stand-alone form, with a
// capital letter. The arrow keys step whole months; the text takes no typing (a pasted or
// otherwise complete "Март 2027" is read back).
#include "editors/date_edit.h"

class MonthEdit : public DateEdit {
    Q_OBJECT
public:
    explicit MonthEdit(QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    QString textFromDateTime(const QDateTime& dt) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    StepEnabled stepEnabled() const override;
};
