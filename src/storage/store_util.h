#pragma once
// Small value rules shared by the store's files.
#include <QString>
#include <QVariant>

#include "app/values.h"

// Qt binds a null QString as SQL NULL; text columns get empty text instead.
inline QString nonnull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A field as text: missing or null gives empty text.
inline QString text_value(const QVariant& v) {
    return v.isValid() && !v.isNull() ? nonnull(v.toString()) : QStringLiteral("");
}
