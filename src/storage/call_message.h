#pragma once
// The ready-made message of a call reminder: what the seasonal calls page copies and the phone
// calendar shows with the call.
#include <QString>

class Storage;
struct CallReminder;

// The message when the settings hold no template at all (a stored empty one stays empty).
inline const QString DEFAULT_CALL_MESSAGE_TEMPLATE = QStringLiteral(
    "Здравствуйте, {Имя}! Напоминаю о сезонных работах в саду. {Описание}. Если актуально, "
    "можем подобрать удобную дату.");

// The template as the settings hold it, the default when they hold none.
QString call_message_template(const Storage& storage);

// The template with its placeholders filled in order ({Имя}, {ВидРаботы}, {Описание}, {Дата}),
// trimmed.
QString call_message(const QString& template_text, const CallReminder& reminder);
