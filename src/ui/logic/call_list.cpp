#include "ui/logic/call_list.h"

#include <QRegularExpression>

#include "app/search_fold.h"
#include "app/values.h"

CallSearchText call_search_text(const CallReminder& r) {
    const QStringList parts = {r.client_name, r.title, r.details, r.trees, r.town, r.phone};
    return {fold_for_search(parts.join(QLatin1Char(' '))), phone_search_digits(r.phone)};
}

bool call_passes_status(const CallReminder& reminder, const QString& status_filter) {
    if (status_filter == CALL_FILTER_ALL) return true;
    if (status_filter == CALL_FILTER_UNPROCESSED) return reminder.call_status.isEmpty();
    return reminder.call_status == status_filter;
}

QVector<int> filter_calls(const QVector<CallReminder>& reminders,
                          const QVector<CallSearchText>& texts, const QString& status_filter,
                          const QString& search) {
    const QString needle = fold_for_search(search.trimmed());
    const QString needle_digits = digits_only(needle);
    QVector<int> out;
    out.reserve(reminders.size());
    for (int i = 0; i < reminders.size(); ++i) {
        if (!call_passes_status(reminders[i], status_filter)) continue;
        if (!needle.isEmpty() && !texts[i].folded.contains(needle) &&
            !phone_digits_match(texts[i].phone_digits, needle_digits))
            continue;
        out.append(i);
    }
    return out;
}

QString call_message(const QString& template_text, const CallReminder& r) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = r.client_name.split(blanks, Qt::SkipEmptyParts);
    const QString name = words.isEmpty() ? r.client_name : words.first();
    const QString work = r.title;
    const QString description = !r.details.isEmpty() ? r.details : r.title;
    const QString date = display_date(r.date);

    QString text = template_text;
    text.replace(QStringLiteral("{Имя}"), name);
    text.replace(QStringLiteral("{ВидРаботы}"), work);
    text.replace(QStringLiteral("{Описание}"), description);
    text.replace(QStringLiteral("{Дата}"), date);
    return text.trimmed();
}

QString call_card_title(const CallReminder& r) {
    return r.title + QStringLiteral(" — ") + r.client_name;
}

QString call_card_date(const CallReminder& r) {
    const QString shown = display_date(r.date);
    return shown.isEmpty() ? QStringLiteral("Дата не назначена") : shown;
}

QString call_card_reason(const CallReminder& r) {
    return r.details.isEmpty() ? QStringLiteral("Причина не указана") : r.details;
}
