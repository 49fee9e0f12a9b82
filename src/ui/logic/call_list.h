#pragma once
// What the seasonal calls page computes, apart from widgets: the status filter, the search
// over the folded text of a reminder, the ready-made message and the card's texts.
#include <QString>
#include <QStringList>
#include <QVector>

#include "storage/storage.h"

inline const QString CALL_BOOKED = QStringLiteral("Работа назначена");
inline const QString CALL_DECLINED = QStringLiteral("Клиент отказался");
inline const QString CALL_FILTER_ALL = QStringLiteral("Все");
inline const QString CALL_FILTER_UNPROCESSED = QStringLiteral("Не обработано");
inline const QStringList CALL_STATUS_FILTERS = {CALL_FILTER_ALL, CALL_FILTER_UNPROCESSED,
                                                CALL_BOOKED, CALL_DECLINED};
// The message when the settings hold no template at all (a stored empty one stays empty).
inline const QString DEFAULT_CALL_MESSAGE_TEMPLATE = QStringLiteral(
    "Здравствуйте, {Имя}! Напоминаю о сезонных работах в саду. {Описание}. Если актуально, "
    "можем подобрать удобную дату.");

// What a search looks in, made once per read: the folded text of client name, work, details,
// trees, town and phone, and the phone's digits (the rules of every search of the program).
struct CallSearchText {
    QString folded;
    QString phone_digits;
};
CallSearchText call_search_text(const CallReminder& reminder);
// Whether the reminder passes a status filter item of CALL_STATUS_FILTERS.
bool call_passes_status(const CallReminder& reminder, const QString& status_filter);
// Positions of the reminders that pass the status filter and match the search (trimmed):
// contained in the folded text, or its digits in the phone's; texts[i] belongs to reminders[i].
QVector<int> filter_calls(const QVector<CallReminder>& reminders,
                          const QVector<CallSearchText>& texts, const QString& status_filter,
                          const QString& search);

// The template with its placeholders filled in order ({Имя}, {ВидРаботы}, {Описание}, {Дата}),
// trimmed.
QString call_message(const QString& template_text, const CallReminder& reminder);

// Card texts.
QString call_card_title(const CallReminder& reminder);
QString call_card_date(const CallReminder& reminder);
QString call_card_reason(const CallReminder& reminder);
