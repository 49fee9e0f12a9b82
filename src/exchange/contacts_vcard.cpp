/*
 * Turns the bytes of a vCard file into contacts in three stages. logical_lines undoes folding and
 * quoted-printable soft breaks on the raw bytes. parse_property splits each joined line into an
 * upper-case name, its parameters and an undecoded value. read_vcard feeds the properties found
 * between BEGIN:VCARD and END:VCARD to a fresh CardReader. CardReader keeps the first value of
 * each property it uses (every TEL), decoding the transfer encoding and character set only when it
 * takes the value. Each card carries a 1-based number for the error messages, and any decoding
 * error aborts the whole read.
 */
#include "exchange/contacts_vcard.h"

#include <QList>
#include <algorithm>
#include <QPair>
#include <QStringList>
#include <optional>


namespace {

struct Property {
    QByteArray name;                             // upper case, group ("item1.") removed
    QList<QPair<QByteArray, QByteArray>> params;  // key upper case; a bare 2.1 type as TYPE
    QByteArray value;                            // raw, before any decoding
};

// Where the property's name and parameters end: the first ':' outside double quotes.
qsizetype value_start(const QByteArray& line) {
    // The quote flag keeps a ':' inside a quoted parameter value, such as TYPE="a:b", from ending
    // the head. The result is -1 when there is no such colon.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

// The dot lets a group prefix such as "item1." through.
bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.';
}

// One pair of surrounding quotes is removed after trimming; a lone quote is kept.
QByteArray unquoted(QByteArray v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return v;
}

std::optional<Property> parse_property(const QByteArray& line) {
    const qsizetype colon = value_start(line);
    // 0 means an empty name and -1 means no colon; neither is a property.
    if (colon <= 0) return std::nullopt;
    const QByteArray head = line.left(colon);
    // Parameters split at ';' outside quotes.
    QList<QByteArray> pieces;
    bool quoted = false;
    qsizetype from = 0;
    // The loop runs one step past the end so that the last piece is pushed, and i == head.size()
    // is tested first, so head[i] is never read out of range. Example: "TEL;TYPE=CELL" gives the
    // pieces "TEL" and "TYPE=CELL".
    for (qsizetype i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"') quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            pieces << head.mid(from, i - from);
            from = i + 1;
        }
    }
    Property p;
    // The loop always pushes at least one piece, so takeFirst() has something to take.
    const QByteArray name = pieces.takeFirst().trimmed();
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), is_name_char))
        return std::nullopt;
    // The group is dropped: "item1.TEL" becomes "TEL". Without a dot, lastIndexOf gives -1 and the
    // whole name is kept.
    p.name = name.mid(name.lastIndexOf('.') + 1).toUpper();
    for (const QByteArray& piece : pieces) {
        const qsizetype eq = piece.indexOf('=');
        if (eq >= 0) {
            p.params.append({piece.left(eq).trimmed().toUpper(), unquoted(piece.mid(eq + 1))});
            continue;
        }
        // vCard 2.1 writes types and the encoding as bare words: TEL;CELL, NOTE;QUOTED-PRINTABLE.
        const QByteArray word = piece.trimmed().toUpper();
        const bool encoding = word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "B" ||
                              word == "8BIT" || word == "7BIT";
        // Example: "TEL;CELL;VOICE" gives TYPE=CELL and TYPE=VOICE, and "NOTE;QUOTED-PRINTABLE"
        // gives ENCODING=QUOTED-PRINTABLE.
        p.params.append({encoding ? QByteArray("ENCODING") : QByteArray("TYPE"), word});
    }
    p.value = line.mid(colon + 1);
    return p;
}

// Returns only the first matching parameter, or empty when there is none. Keys are stored in upper
// case, so callers must pass upper case.
QByteArray param(const Property& p, const char* key) {
    for (const auto& [k, v] : p.params)
        if (k == key) return v;
    return {};
}

// Every TYPE parameter and each comma-separated item in it is checked: TYPE=cell,voice matches
// CELL. The type asked for must be in upper case.
bool has_type(const Property& p, const QByteArray& type) {
    for (const auto& [k, v] : p.params)
        if (k == "TYPE")
            for (const QByteArray& t : v.split(','))
                if (t.trimmed().toUpper() == type) return true;
    return false;
}

bool is_quoted_printable(const QByteArray& line) {
    const qsizetype colon = value_start(line);
    // The whole head is searched, so both ENCODING=QUOTED-PRINTABLE and the bare 2.1 word count.
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// Physical lines joined into properties: a line that starts with a blank or a tab continues
// the one before (folding), and a quoted-printable value ending in "=" continues on the next
// line (a soft line break, which may fall inside a multi-byte letter: the bytes are joined
// before anything is decoded).
std::vector<QByteArray> logical_lines(const QByteArray& bytes) {
    std::vector<QByteArray> out;
    QByteArray current;
    bool current_qp = false;
    // A UTF-8 byte-order mark is skipped.
    qsizetype pos = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) end = n;
        QByteArray line = bytes.mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r')) line.chop(1);
        // The soft break is tested before folding, so a continuation line is appended whole, even
        // when it starts with a blank. current_qp is set once from a property's first line, so a
        // chain of lines ending in '=' keeps joining.
        if (current_qp && current.endsWith('=')) {
            current.chop(1);
            current += line;
            continue;
        }
        // Exactly one leading blank or tab is dropped. A blank line is never a continuation, and
        // blank lines are never pushed.
        if (!current.isEmpty() && !line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            current += line.mid(1);
            continue;
        }
        if (!current.isEmpty()) out.push_back(std::move(current));
        current = std::move(line);
        current_qp = is_quoted_printable(current);
    }
    if (!current.isEmpty()) out.push_back(std::move(current));
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Each '=' followed by two hex digits becomes one byte ("=D0=90" gives D0 90), and a lone '=' at
// the very end is dropped. Any other '=', such as "=4" at the end or "=ZZ", fails the whole value.
std::optional<QByteArray> decode_quoted_printable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out += in[i];
            continue;
        }
        if (i + 1 == in.size()) break;  // a soft break at the very end
        // Both digits are read only when two characters follow the '='.
        const int high = i + 2 < in.size() ? hex_value(in[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(in[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

// Collects one card's properties. number_ is the card's 1-based position in the file and appears
// only in error messages.
class CardReader {
public:
    explicit CardReader(long long number) : number_(number) {}

    // Other property names are ignored. For every field except TEL, the first value wins.
    void take(const Property& p) {
        if (p.name == "FN") {
            if (fn_.isEmpty()) fn_ = unescape(text(p));
        } else if (p.name == "N") {
            if (n_.isEmpty()) n_ = components(text(p));
        } else if (p.name == "ORG") {
            if (org_.isEmpty()) org_ = components(text(p)).value(0);
        } else if (p.name == "TEL") {
            QString number = unescape(text(p)).trimmed();
            // A 4.0 "tel:" URI prefix is removed.
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            if (!number.trimmed().isEmpty())
                phones_.append({number, has_type(p, "CELL") || has_type(p, "MOBILE")});
        } else if (p.name == "ADR") {
            // A flag, not emptiness, marks the first ADR as taken, so a first ADR with empty parts
            // still blocks later ones.
            if (!adr_seen_) {
                adr_seen_ = true;
                const QStringList parts = components(text(p));
                // ADR parts run post office box, extended address, street, locality and so on. So
                // town is the locality, and the address is the street, or the extended address
                // when the street is blank.
                town_ = parts.value(3);
                address_ = parts.value(2).trimmed().isEmpty() ? parts.value(1) : parts.value(2);
            }
        } else if (p.name == "NOTE") {
            if (note_.isEmpty()) note_ = unescape(text(p));
        } else if (p.name == "EMAIL") {
            if (email_.isEmpty()) email_ = unescape(text(p));
        }
    }

    Contact contact() const {
        Contact c;
        // The name falls back from FN, to N's family, given and additional names joined by blanks,
        // to ORG's first part.
        c.name = fn_.trimmed();
        if (c.name.isEmpty()) {
            QStringList parts;  // family, given, additional
            for (int i = 0; i < 3; ++i)
                if (!n_.value(i).trimmed().isEmpty()) parts << n_.value(i).trimmed();
            c.name = parts.join(QLatin1Char(' '));
        }
        if (c.name.isEmpty()) c.name = org_;
        qsizetype first = -1;
        // phone is the first mobile number, else the first number of any kind.
        for (qsizetype i = 0; i < phones_.size() && first < 0; ++i)
            if (phones_[i].second) first = i;
        if (first < 0 && !phones_.isEmpty()) first = 0;
        if (first >= 0) {
            c.phone = phones_[first].first;
            const QString key = phone_key(c.phone);
            // phone2 is the next number whose key differs from phone's, so one number written
            // twice in different forms does not fill both.
            for (qsizetype i = 0; i < phones_.size(); ++i)
                if (i != first && phone_key(phones_[i].first) != key) {
                    c.phone2 = phones_[i].first;
                    break;
                }
        }
        c.town = town_;
        c.address = address_;
        c.note = note_;
        c.contact_details = email_;
        return c;
    }

private:
    // The value as text: quoted-printable and base64 undone, then the character set applied.
    QString text(const Property& p) const {
        // The transfer encoding is undone before the character set is applied, because the
        // quoted-printable escapes stand for bytes of that set.
        QByteArray bytes = p.value;
        const QByteArray encoding = param(p, "ENCODING").toUpper();
        if (encoding == "QUOTED-PRINTABLE") {
            const std::optional<QByteArray> decoded = decode_quoted_printable(bytes);
            if (!decoded)
                throw ContactsError(
                    QStringLiteral("Файл контактов повреждён: неверная запись в кодировке "
                                   "quoted-printable (контакт № %1). Ничего не добавлено.")
                        .arg(number_));
            bytes = *decoded;
        } else if (encoding == "B" || encoding == "BASE64") {
            bytes = QByteArray::fromBase64(bytes);
        }
        const QByteArray charset = param(p, "CHARSET").toUpper();
        QString out;
        // With no CHARSET the value must be valid UTF-8, or the whole read fails.
        if (charset.isEmpty() || charset == "UTF-8" || charset == "UTF8" ||
            charset == "US-ASCII" || charset == "ASCII") {
            if (!is_utf8(bytes))
                throw ContactsError(
                    QStringLiteral("Файл контактов записан не в кодировке UTF-8 (контакт № %1). "
                                   "Сохраните контакты в телефоне ещё раз. Ничего не добавлено.")
                        .arg(number_));
            out = QString::fromUtf8(bytes);
        } else if (charset == "WINDOWS-1251" || charset == "CP1251" || charset == "CP-1251") {
            out = from_windows_1251(bytes);
        } else if (charset == "ISO-8859-1" || charset == "LATIN1") {
            out = QString::fromLatin1(bytes);
        } else {
            throw ContactsError(
                QStringLiteral("Неизвестная кодировка «%1» в файле контактов (контакт № %2). "
                               "Ничего не добавлено.")
                    .arg(QString::fromLatin1(charset))
                    .arg(number_));
        }
        // Line breaks in the decoded text become a single LF.
        out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return out;
    }

    // "\n" or "\N" becomes a line break, and "\,", "\;" and "\\" become the character itself. Any
    // other backslash is kept, and the character after it is read normally: "C:\x" stays "C:\x".
    static QString unescape(const QString& v) {
        QString out;
        out.reserve(v.size());
        for (qsizetype i = 0; i < v.size(); ++i) {
            const QChar c = v[i];
            if (c != QLatin1Char('\\') || i + 1 == v.size()) {
                out += c;
                continue;
            }
            const QChar next = v[i + 1];
            if (next == QLatin1Char('n') || next == QLatin1Char('N'))
                out += QLatin1Char('\n');
            else if (next == QLatin1Char(',') || next == QLatin1Char(';') ||
                     next == QLatin1Char('\\'))
                out += next;
            else {
                out += c;  // not an escape: a backslash of the text itself
                continue;
            }
            ++i;
        }
        return out;
    }

    // A structured value (N, ADR, ORG): split at ';' that are not escaped, each part unescaped.
    static QStringList components(const QString& v) {
        QStringList parts;
        QString current;
        for (qsizetype i = 0; i < v.size(); ++i) {
            // An escaped pair stays intact in the current part, so "\;" does not split. Example:
            // "Иванов;Иван\;И" gives "Иванов" and "Иван;И".
            if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
                current += v[i];
                current += v[++i];
            } else if (v[i] == QLatin1Char(';')) {
                parts << unescape(current);
                current.clear();
            } else {
                current += v[i];
            }
        }
        // The last part is always pushed, so an empty value gives one empty part. value(i) reads a
        // missing part as empty.
        parts << unescape(current);
        return parts;
    }

    long long number_;
    QString fn_, org_, note_, email_, town_, address_;
    QStringList n_;
    QList<QPair<QString, bool>> phones_;  // number, mobile
    bool adr_seen_ = false;
};

// The line is trimmed and compared in any letter case.
bool is_line(const QByteArray& line, const char* text) {
    return line.trimmed().compare(text, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool looks_like_vcard(const QByteArray& bytes) {
    qsizetype pos = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) end = bytes.size();
        // At most 64 bytes of a line are compared, so a huge first line is not copied whole. The
        // first non-blank line decides, and a file of blank lines is not a vCard.
        const QByteArray line = bytes.mid(pos, std::min<qsizetype>(end - pos, 64)).trimmed();
        if (!line.isEmpty()) return line.compare("BEGIN:VCARD", Qt::CaseInsensitive) == 0;
        pos = end + 1;
    }
    return false;
}

ContactsRead read_vcard(const QByteArray& bytes) {
    ContactsRead result;
    // Empty between cards, so lines outside BEGIN:VCARD and END:VCARD are ignored.
    std::optional<CardReader> card;
    long long number = 0;
    // finish_contact decides whether the card is kept or counted as skipped. The reset keeps stray
    // lines after END:VCARD out of the card.
    auto finish = [&] {
        if (!card) return;
        Contact c = card->contact();
        if (finish_contact(c))
            result.contacts.push_back(std::move(c));
        else
            ++result.skipped;
        card.reset();
    };
    for (const QByteArray& line : logical_lines(bytes)) {
        // A BEGIN:VCARD while a card is still open finishes that card first, so a missing
        // END:VCARD loses nothing.
        if (is_line(line, "BEGIN:VCARD")) {
            finish();
            card.emplace(++number);
        } else if (is_line(line, "END:VCARD")) {
            finish();
        } else if (card) {
            // Lines that are no property (the bare base64 lines of a 2.1 photo) are passed over.
            if (const std::optional<Property> p = parse_property(line)) card->take(*p);
        }
    }
    // A last card without END:VCARD is still counted.
    finish();
    return result;
}
