#pragma once
// Clients brought in from a phone's contacts (.vcf) or a spreadsheet (.csv): reading the file,
// telling the contacts that are already clients, and adding the chosen ones.
#include <QString>
#include <optional>
#include <vector>

#include "app/file_system.h"
#include "exchange/contacts.h"
#include "exchange/contacts_csv.h"

class Storage;

enum class ContactsKind { VCard, Csv };

// A contacts file as read: a vCard's contacts, or a table with each column's guessed field
// (read holds the table's contacts by those fields).
struct ContactsSource {
    ContactsKind kind = ContactsKind::VCard;
    CsvTable table;
    std::vector<ContactField> targets;
    ContactsRead read;
};

// Files larger than this are refused before they are read.
constexpr qint64 MAX_CONTACTS_FILE_BYTES = 32LL * 1024 * 1024;

// .vcf or .csv by the name's suffix, any letter case; nothing when it is neither.
std::optional<ContactsKind> contacts_kind(const QString& path);

// Reads the file of the given kind; throws ContactsError (with the user's message) for a
// missing, empty, too large or binary file, text that is not a vCard, and the readers' own
// errors. A table without a name or phone column is read all the same (see
// missing_columns_message), so that the preview can offer its columns.
ContactsSource read_contacts_file(const QString& path, ContactsKind kind);

// The contacts with, for each, whether it is already a client: one of its phones has the same
// last ten digits as an existing client's phone or phone2, or, when neither has a phone, the
// names are equal (letter case and ё/е aside). A contact that repeats an earlier one of the
// same file counts as a repeat too. Archived clients count as existing.
struct ContactsPlan {
    std::vector<Contact> contacts;
    std::vector<bool> duplicate;
    long long skipped = 0;  // neither a name nor a phone
    long long duplicates() const;
    long long fresh() const { return qsizetype(contacts.size()) - duplicates(); }
};
ContactsPlan plan_contacts(const Storage& storage, ContactsRead read);

// Makes a full backup, then adds the contacts as clients in one transaction; returns how many
// were added. Any failure leaves the database as it was and throws a StorageError saying why.
// Progress runs over both parts; stopping it (until the commit) rolls everything back.
long long add_contacts(Storage& storage, const std::vector<Contact>& contacts,
                       const Progress& progress = {});
