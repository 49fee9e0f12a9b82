#include "exchange/csv_writer.h"

#include <QDir>
#include <QSaveFile>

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

// A spreadsheet reads these starts as a formula (or, for tab and CR, as a way to hide one).
bool looks_like_formula(const QString& field) {
    if (field.isEmpty()) return false;
    const QChar first = field.at(0);
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') ||
        first == QLatin1Char('\r'))
        return true;
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return field.size() > 1 && !field.at(1).isDigit();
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
    if (record_started_) bytes_.append(SEPARATOR);
    record_started_ = true;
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
    bytes_.append("\r\n");
    record_started_ = false;
    return *this;
}

void CsvWriter::save(const QString& path) const {
    // The data goes to a temporary file beside the target and replaces it only when complete;
    // no direct-write fallback, so a folder we cannot create files in fails instead of leaving
    // a half-written file.
    QSaveFile file(path);
    const auto fail = [&path](const QString& reason) {
        throw CsvWriteError(QStringLiteral("Не удалось записать файл %1.\n\n%2")
                                .arg(QDir::toNativeSeparators(path), reason));
    };
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    if (file.write(bytes_) != bytes_.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit()) fail(file.errorString());
}
