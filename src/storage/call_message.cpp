#include "storage/call_message.h"

#include <QRegularExpression>
#include <QStringList>

#include "app/values.h"
#include "storage/storage.h"

QString call_message_template(const Storage& storage) {
    return storage.setting(QStringLiteral("call_message_template"), DEFAULT_CALL_MESSAGE_TEMPLATE);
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
