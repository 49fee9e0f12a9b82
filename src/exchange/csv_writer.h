#pragma once
// The program's one CSV writer, for files meant to be opened in a spreadsheet program:
// ";" between fields, CRLF after every record, UTF-8 with an optional byte-order mark, a field
// quoted only when it holds ";", a double quote or a line break (a quote inside is doubled).
//
// Free text goes in through text(), which also defuses spreadsheet formulas: a field that
// starts with "=", "@", a tab or a carriage return, or starts with "+" or "-" and holds
// anything but digits, blanks and the characters + - ( ) . , gets a leading apostrophe so the
// spreadsheet shows it as text. So a phone "+7 900 123-45-67" and a bare "-500" stay as they
// are, while "-2+3+cmd|..." is defused. Amounts, dates and other figures the program formats
// itself go in through value(), never changed.
//
// A record of one empty field is written as "" so that it stays a record; end_record() with no
// field at all writes an empty line.
//
//   CsvWriter csv;
//   csv.text("Дата").text("Клиент").end_record();
//   csv.value(display_date(date)).text(client_name).end_record();
//   csv.save(path);   // through QSaveFile; throws CsvWriteError, an earlier file stays intact
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class CsvWriteError : public std::runtime_error {
public:
    explicit CsvWriteError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class CsvWriter {
public:
    explicit CsvWriter(bool byte_order_mark = true);

    // Free text: the formula rule applies.
    CsvWriter& text(const QString& field);
    // A figure or date written as given.
    CsvWriter& value(const QString& field);
    // A whole record of free text (a header, for instance).
    CsvWriter& text_record(const QStringList& fields);
    // Ends the current record with CRLF (with no field written, an empty line).
    CsvWriter& end_record();

    const QByteArray& bytes() const { return bytes_; }

    // Writes the bytes to path, replacing a file there only once all of them are on disk.
    void save(const QString& path) const;

    // The field as it would be written, quoting and formula rule included (for tests and for
    // writers that build their own lines).
    static QString text_field(const QString& field);
    static QString value_field(const QString& field);

private:
    void append(const QString& field);
    QByteArray bytes_;
    int fields_in_record_ = 0;
    bool last_field_empty_ = false;
};
