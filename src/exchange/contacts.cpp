/*
 * Helpers shared by the contact readers: text decoding for files that are not UTF-8, trimming and
 * keeping or skipping a read contact, and the phone key used to compare numbers. The decoders only
 * turn bytes into text; deciding which one to use is left to the caller, which asks is_utf8 first.
 */
#include "exchange/contacts.h"

#include <QStringDecoder>

#include "app/values.h"

namespace {

void trim(QString& text) {
    text = text.trimmed();
    // Qt binds a null QString as SQL NULL; client columns hold empty text instead.
    if (text.isNull()) text = QStringLiteral("");
}

// The range 0x80..0xBF of Windows-1251; 0x98 is unassigned and reads as U+FFFD.
constexpr char16_t CP1251_HIGH[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

}  // namespace

bool finish_contact(Contact& c) {
    for (QString* field : {&c.name, &c.phone, &c.phone2, &c.town, &c.address, &c.note,
                           &c.contact_details, &c.trees})
        trim(*field);
    // All eight fields are trimmed, but only name, phone and phone2 decide whether the contact is
    // kept; one holding only a town is skipped.
    return !c.name.isEmpty() || !c.phone.isEmpty() || !c.phone2.isEmpty();
}

bool is_utf8(const QByteArray& bytes) {
    // Stateless decoding of the whole buffer, so hasError reports any malformed sequence anywhere;
    // empty or pure ASCII input counts as UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString from_windows_1251(const QByteArray& bytes) {
    QString out;
    // Each byte yields exactly one QChar, so this reservation is exact. For example, byte 0xC1
    // becomes U+0411 by the offset rule below.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += QChar(b);
        else if (b >= 0xC0)
            out += QChar(char16_t(0x0410 + (b - 0xC0)));  // А..я in order
        else
            out += QChar(CP1251_HIGH[b - 0x80]);
    }
    return out;
}

QString phone_key(const QString& phone) {
    // Keeps the last ten characters of digits_only's result, or all of them when there are fewer,
    // so a short number is its own key.
    return digits_only(phone).right(10);
}
