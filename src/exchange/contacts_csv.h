#pragma once
// Reading a client list saved by a spreadsheet as CSV: UTF-8 (with or without a byte-order
// mark) or Windows-1251, separated by ";", "," or tab, the first row naming the columns.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/contacts.h"

// The client field a column goes to.
enum class ContactField { None, Name, Phone, Phone2, Town, Address, Note, Trees, ContactDetails };

// The fields a column may go to, with the names the preview shows, None ("не загружать") first.
struct ContactFieldChoice {
    ContactField field;
    QString text;
};
const std::vector<ContactFieldChoice>& contact_field_choices();

struct CsvTable {
    QStringList titles;              // the first row
    std::vector<QStringList> rows;   // the rest, blank rows left out
    QChar separator;
    bool windows_1251 = false;
};

// Throws ContactsError for text in an encoding it cannot tell (UTF-16) or a quote left open.
CsvTable read_csv(const QByteArray& bytes);

// Each column's field guessed from its title (letter case, blanks and ё/е aside); a second
// phone column goes to phone2, any further column of a field already taken is left out.
std::vector<ContactField> guess_targets(const QStringList& titles);

// The Russian message when no column goes to the name or a phone, else empty text.
QString missing_columns_message(const std::vector<ContactField>& targets);

// The rows as contacts by the given targets (one per column). Two columns of one text field are
// joined by a blank; a second phone column fills phone2.
ContactsRead contacts_from_table(const CsvTable& table, const std::vector<ContactField>& targets);
