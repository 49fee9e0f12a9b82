#include "editors/month_edit.h"

#include <algorithm>
#include <optional>

namespace {
// Month and year of "Март 2027" (or "марта 2027"), any letter case.
std::optional<QDate> read_month(const QString& text, const QLocale& locale) {
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2 || parts[1].size() != 4) return std::nullopt;
    bool ok = false;
    const int year = parts[1].toInt(&ok);
    if (!ok) return std::nullopt;
    const QString name = parts[0].toLower();
    for (int month = 1; month <= 12; ++month)
        if (name == locale.standaloneMonthName(month).toLower() ||
            name == locale.monthName(month).toLower())
            return QDate(year, month, 1);
    return std::nullopt;
}
}  // namespace

MonthEdit::MonthEdit(QWidget* parent) : DateEdit(false, parent) {
    setDisplayFormat(QStringLiteral("MMMM yyyy"));
    setCurrentSection(QDateTimeEdit::MonthSection);
}

QString MonthEdit::textFromDateTime(const QDateTime& dt) const {
    const QDate date = dt.date();
    QString name = locale().standaloneMonthName(date.month());
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name + QLatin1Char(' ') + QString::number(date.year());
}

QDateTime MonthEdit::dateTimeFromText(const QString& text) const {
    const std::optional<QDate> month = read_month(text, locale());
    if (!month) return dateTime();
    // The day stays where it was, within the month's length, so reading the shown text back
    // never moves the date.
    const int day = std::min(date().day(), month->daysInMonth());
    return QDateTime(QDate(month->year(), month->month(), day), time());
}

QValidator::State MonthEdit::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    const std::optional<QDate> month = read_month(input, locale());
    if (!month) return QValidator::Invalid;
    const QDate first = minimumDate(), last = maximumDate();
    const bool in_range = *month >= QDate(first.year(), first.month(), 1) && *month <= last;
    return in_range ? QValidator::Acceptable : QValidator::Invalid;
}

void MonthEdit::fixup(QString& input) const {
    // Nothing to mend: anything but a whole month is refused as it is typed.
    Q_UNUSED(input);
}

void MonthEdit::stepBy(int steps) {
    // Whole months across the year's end, whichever part of the text the cursor is in.
    setDate(date().addMonths(steps));
    setCurrentSection(QDateTimeEdit::MonthSection);
}

QAbstractSpinBox::StepEnabled MonthEdit::stepEnabled() const {
    const QDate shown(date().year(), date().month(), 1);
    StepEnabled enabled = StepNone;
    if (shown > QDate(minimumDate().year(), minimumDate().month(), 1)) enabled |= StepDownEnabled;
    if (shown < QDate(maximumDate().year(), maximumDate().month(), 1)) enabled |= StepUpEnabled;
    return enabled;
}
