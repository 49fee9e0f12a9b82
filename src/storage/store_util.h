#pragma once
// Small value rules shared by the store's files.
#include <QString>
#include <QVariant>
#include <cmath>

// Qt binds a null QString as SQL NULL; text columns get empty text instead.
inline QString nonnull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A field as text: missing or null gives empty text.
inline QString text_value(const QVariant& v) {
    return v.isValid() && !v.isNull() ? nonnull(v.toString()) : QStringLiteral("");
}

// A figure as a whole number, a fraction cut toward zero; missing or not a number gives 0.
inline long long whole_number(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const long long n = v.toLongLong(&ok);
    if (ok && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) return n;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? static_cast<long long>(std::trunc(d)) : 0;
}
