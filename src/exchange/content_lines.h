#pragma once
// Content lines of the calendar (.ics) and contact card (.vcf) files: a text value escaped, and
// a line folded at 75 octets, never inside a UTF-8 letter, each piece ended by CRLF.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace content_lines {

enum class Controls { Keep, Drop };

// Appends text with "\", ";", "," and line breaks (CRLF, CR or LF, each one "\n") escaped;
// with Controls::Drop the other control characters but tab are left out.
void append_escaped(QByteArray& out, QStringView text, Controls controls);

// Appends one content line (UTF-8), folded: the first piece 75 octets, each further one a
// leading blank and 74.
void append_folded(QByteArray& out, QByteArrayView line);

}  // namespace content_lines
