/*
 * Walks the text one code point at a time and rewrites it for a terminal. Backslashes are doubled
 * and printable characters pass through unchanged. Control and direction-changing characters
 * become either a letter escape or the octal of their UTF-8 bytes.
 */
#include "core/base/EscapedText.h"

#include <QList>

namespace norv {

namespace {

bool needsEscape(char32_t c)
{
    // The C0 controls, DEL and the C1 controls, plus the bidirectional marks and the line and
    // paragraph separators described in the header.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

char namedEscape(char32_t c)
{
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\v':
        return 'v';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    default:
        return 0;
    }
}

} // namespace

QString escapedForTerminal(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Working on UCS-4 keeps a character outside the BMP as one unit, so an escaped one emits all
    // of its UTF-8 bytes together.
    for (char32_t c : text.toUcs4()) {
        if (c == '\\') {
            out += QLatin1String("\\\\");
        } else if (!needsEscape(c)) {
            out += QString::fromUcs4(&c, 1);
        } else if (const char letter = namedEscape(c)) {
            out += QLatin1Char('\\');
            out += QLatin1Char(letter);
        } else {
            // Each byte becomes three octal digits; U+0085 is the bytes 0xC2 0x85 and comes out as
            // "\302\205".
            for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
                out += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        }
    }
    return out;
}

} // namespace norv
