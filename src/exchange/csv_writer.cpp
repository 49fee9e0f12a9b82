#include "exchange/csv_writer.h"

#include <QDir>
#include <algorithm>

#include "app/file_system.h"

namespace {

const char SEPARATOR = ';';

bool needs_quotes(const QString& field) {
    for (const QChar c : field)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    return false;
}

QString quoted(const QString& field) {
    if (!needs_quotes(field)) return field;
    QString out = field;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// What a number or a phone is made of; with nothing else after a leading sign a spreadsheet can
// at most do arithmetic, never call a function or reach another file.
bool harmless_after_sign(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ') ||
           c == QChar(0x00A0) || QStringLiteral("+-().,").contains(c);
}

// A spreadsheet reads these starts as a formula (or, for tab and CR, as a way to hide one).
bool looks_like_formula(const QString& field) {
    if (field.isEmpty()) return false;
    const QChar first = field.at(0);
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') ||
        first == QLatin1Char('\r'))
        return true;
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return !std::all_of(field.begin(), field.end(), harmless_after_sign);
    return false;
}

}  // namespace

CsvWriter::CsvWriter(bool byte_order_mark) {
    if (byte_order_mark) bytes_.append("\xEF\xBB\xBF");
}

QString CsvWriter::text_field(const QString& field) {
    return quoted(looks_like_formula(field) ? QLatin1Char('\'') + field : field);
}

QString CsvWriter::value_field(const QString& field) {
    return quoted(field);
}

void CsvWriter::append(const QString& field) {
    if (fields_in_record_ > 0) bytes_.append(SEPARATOR);
    ++fields_in_record_;
    last_field_empty_ = field.isEmpty();
    bytes_.append(field.toUtf8());
}

CsvWriter& CsvWriter::text(const QString& field) {
    append(text_field(field));
    return *this;
}

CsvWriter& CsvWriter::value(const QString& field) {
    append(value_field(field));
    return *this;
}

CsvWriter& CsvWriter::text_record(const QStringList& fields) {
    for (const QString& field : fields) text(field);
    return end_record();
}

CsvWriter& CsvWriter::end_record() {
    // A lone empty field would read back as an empty line, that is as no record at all.
    if (fields_in_record_ == 1 && last_field_empty_) bytes_.append("\"\"");
    bytes_.append("\r\n");
    fields_in_record_ = 0;
    return *this;
}

void CsvWriter::save(const QString& path) const {
    if (const std::optional<QString> reason = save_bytes(path, bytes_))
        throw CsvWriteError(QStringLiteral("Не удалось записать файл %1.\n\n%2")
                                .arg(QDir::toNativeSeparators(path), *reason));
}
