/*
 * Builds a call reminder's message by filling a template with the client's first name, the work, a
 * description and the display date.
 */
#include "storage/call_message.h"


#include "app/values.h"
#include "storage/storage.h"

QString call_message_template(const Storage& storage) {
    return storage.setting(QStringLiteral("call_message_template"), DEFAULT_CALL_MESSAGE_TEMPLATE);
}

QString call_message(const QString& template_text, const CallReminder& r) {
    // The first word of the name; a name of blanks only stays as it is.
    const QString& full = r.client_name;
    qsizetype start = 0;
    while (start < full.size() && full.at(start).isSpace()) ++start;
    qsizetype end = start;
    while (end < full.size() && !full.at(end).isSpace()) ++end;
    // For "  Ab Cd", start is 2 and end is 4, giving "Ab"; when start equals end, no non-blank
    // character was found.
    const QString name = start < end ? full.mid(start, end - start) : full;
    const QString work = r.title;
    const QString description = !r.details.isEmpty() ? r.details : r.title;
    const QString date = display_date(r.date);

    QString text = template_text;
    // Each value goes in before the next placeholder is replaced, so a value that holds a later
    // placeholder gets filled too.
    text.replace(QStringLiteral("{Имя}"), name);
    text.replace(QStringLiteral("{ВидРаботы}"), work);
    text.replace(QStringLiteral("{Описание}"), description);
    text.replace(QStringLiteral("{Дата}"), date);
    return text.trimmed();
}
