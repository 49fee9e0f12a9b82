#pragma once
// The clients as one vCard 3.0 file a phone imports: name, phones, address, and a note of
// the trees, the last job and the next call.
#include <QByteArray>
#include <QDate>
#include <QString>

class Storage;

// The file's bytes (UTF-8, CRLF, lines folded at 75 octets without splitting a letter) and the
// number of clients in it: the active ones, with archived the archived ones too. The last job
// is the latest one dated today or earlier that is not cancelled.
struct ContactsVcard {
    QByteArray bytes;
    long long clients = 0;
};
ContactsVcard contacts_vcard(const Storage& storage, bool archived, const QDate& today);

// Writes contacts_vcard() to path (through a temporary file); returns the number of clients.
// Throws StorageError with the user's message when the file cannot be written.
long long export_contacts_vcard(const Storage& storage, const QString& path, bool archived);
