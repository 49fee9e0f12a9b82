#include "exchange/content_lines.h"

#include <QString>

namespace content_lines {

namespace {
constexpr qsizetype LINE_OCTETS = 75;
}

void append_escaped(QByteArray& out, QStringView text, Controls controls) {
    // The marks to escape are ASCII, and no byte of a longer UTF-8 letter is below 0x80, so the
    // escaping can run over the bytes.
    const QByteArray bytes = text.toUtf8();
    out.reserve(out.size() + bytes.size() + 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ';':
                out += "\\;";
                break;
            case ',':
                out += "\\,";
                break;
            case '\r':
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (controls == Controls::Drop && c != '\t' &&
                    (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
                    break;
                out += c;
        }
    }
}

void append_folded(QByteArray& out, QByteArrayView line) {
    qsizetype start = 0;
    qsizetype room = LINE_OCTETS;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // Back up to the start of the letter: a continuation byte is 10xxxxxx.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out += line.sliced(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = LINE_OCTETS - 1;
    }
    out += line.sliced(start);
    out += "\r\n";
}

}  // namespace content_lines
