#pragma once
// Clients read from a phone's contacts file or a spreadsheet, before they become clients.
#include <QByteArray>
#include <QString>
#include <vector>

#include "storage/storage_error.h"

// One contact as it would become a client; texts trimmed, stored as given.
struct Contact {
    QString name;
    QString phone;
    QString phone2;
    QString town;
    QString address;
    QString note;
    QString contact_details;
    QString trees;
    bool operator==(const Contact&) const = default;
};

// The contacts of a file, and how many were left out for having neither a name nor a phone.
struct ContactsRead {
    std::vector<Contact> contacts;
    long long skipped = 0;
};

// A file that cannot be read as contacts; the message is the one the user is shown.
class ContactsError : public StorageError {
public:
    using StorageError::StorageError;
};

// Trims every field; false when the contact has neither a name nor a phone (it is skipped).
bool finish_contact(Contact& contact);

// Whether the bytes are well-formed UTF-8 (what the readers take them as when they are).
bool is_utf8(const QByteArray& bytes);
// Windows-1251, what a Russian Excel and older phones save as.
QString from_windows_1251(const QByteArray& bytes);

// A phone number as numbers are compared: its last ten digits, so +7 911 …, 8 911 … and 911 …
// are one number.
QString phone_key(const QString& phone);
