#pragma once
// Reading a phone's contacts file (vCard 2.1, 3.0 and 4.0, as Android, Apple and Google write
// it) into contacts.
#include <QByteArray>

#include "exchange/contacts.h"

// True when the first line that is not blank opens a vCard (BEGIN:VCARD).
bool looks_like_vcard(const QByteArray& bytes);

// Every contact of the file, in file order: name from FN, else N as "Фамилия Имя Отчество",
// else ORG; phone the first mobile number (else the first TEL), phone2 the next one; town and
// address from the first ADR; note from NOTE; contact details from the first EMAIL. Photos and
// other properties are passed over. Throws ContactsError for broken quoted-printable text, an
// unknown character set or text that is not UTF-8.
ContactsRead read_vcard(const QByteArray& bytes);
