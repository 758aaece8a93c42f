/*
 * Tests escapedForTerminal, which rewrites characters that could drive a terminal into visible
 * backslash escapes. Newline, carriage return, tab and bell get C-style letters. Other controls
 * and DEL become three-digit octal. Non-ASCII format or control code points are written as the
 * octal of each UTF-8 byte, for example U+009B becomes \302\233. Backslash is doubled, and
 * ordinary non-Latin text is unchanged.
 */
#include "core/base/EscapedText.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(EscapedTextTest, ControlSequencesInNamesCannotReachTheTerminal)
{
    const struct
    {
        const char *name;
        QString in;
        QString out;
    } cases[] = {
        {"plain names pass", QStringLiteral("cache-01.bin"), QStringLiteral("cache-01.bin")},
        {"non-Latin text passes", QStringLiteral("кэш 日本"), QStringLiteral("кэш 日本")},
        {"clear screen", QStringLiteral("a\x1b[2Jb"), QStringLiteral("a\\033[2Jb")},
        {"window title", QStringLiteral("\x1b]0;owned\x07x"), QStringLiteral("\\033]0;owned\\ax")},
        {"forged line", QStringLiteral("x\nfailed: /etc/passwd"),
         QStringLiteral("x\\nfailed: /etc/passwd")},
        {"carriage return, tab, DEL", QStringLiteral("a\rb\tc\x7f"),
         QStringLiteral("a\\rb\\tc\\177")},
        {"backslash stays unambiguous", QStringLiteral("a\\033"), QStringLiteral("a\\\\033")},
        {"C1 CSI", QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\302\\2332J")},
        {"right-to-left override", QStringLiteral("txt") + QChar(0x202e) + QStringLiteral("exe"),
         QStringLiteral("txt\\342\\200\\256exe")},
        {"line separator", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"),
         QStringLiteral("a\\342\\200\\250b")},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a\\000b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString escaped = escapedForTerminal(c.in);
        EXPECT_EQ(escaped, c.out);
        // Besides the exact table, every output character must be at least 0x20 and not DEL, so no
        // raw control character can slip through.
        for (const QChar ch : escaped)
            EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() != 0x7f) << int(ch.unicode());
    }
}

} // namespace
} // namespace norv
