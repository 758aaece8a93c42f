/*
 * Checks that text arriving from outside the program is reduced to plain, length-bounded text
 * before it is shown. notificationBody removes tags, decodes character references and turns
 * control characters into spaces. bounded cuts to a length in UTF-16 units, and the ellipsis
 * counts toward that length. IslandNotificationFeed::post applies both steps to a title and a body
 * before it emits delivered.
 */
#include "core/base/ExternalText.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"

#include <gtest/gtest.h>

using namespace norv;

TEST(ExternalTextTest, NotificationBodyKeepsTextAndDropsMarkup)
{
    // Each row pairs raw input with its expected plain form. Text that only looks like markup is
    // kept exactly as written: a lone '<', an unknown or out-of-range reference, an unterminated
    // tag. Tags such as h1 or script lose only the tags, not their contents.
    const struct
    {
        const char *markup;
        const char *plain;
    } cases[] = {
        {"plain text", "plain text"},
        {"<b>bold</b> and <i>it</i> and <u>under</u>", "bold and it and under"},
        {"see <a href=\"https://example.org\">the page</a>", "see the page"},
        {"before<img src=\"/home/user/secret.png\" alt=\"x\"/>after", "beforeafter"},
        {"line one<br/>line two<br>three", "line one\nline two\nthree"},
        {"a &lt;tag&gt; &amp; &quot;q&quot; &apos;s&apos; &#x41;&#66;", "a <tag> & \"q\" 's' AB"},
        // Plain text from senders that do not use markup stays as it was written.
        {"x < y and 3 > 2", "x < y and 3 > 2"},
        {"if a<b then", "if a<b then"},
        {"AT&T &bogus; &#xD800; &#99999999;", "AT&T &bogus; &#xD800; &#99999999;"},
        {"<h1 style=\"color:red\">BIG</h1><script>x</script>", "BIGx"},
        {"unterminated <b tag", "unterminated <b tag"},
        // Control characters cannot move the terminal's or the label's cursor.
        {"bell\x07 esc\x1b[2J", "bell  esc [2J"},
    };
    // Streaming c.markup into the expectation names the failing row in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(ExternalText::notificationBody(QString::fromUtf8(c.markup)),
                  QString::fromUtf8(c.plain))
            << c.markup;
}

TEST(ExternalTextTest, HugeInputIsBoundedInOnePass)
{
    // A body of 50 MB of text and tags: the result is cut, and only its start is looked at.
    QString huge;
    // Reserving the capacity up front lets the 50-million-unit string grow without repeated
    // reallocation.
    huge.reserve(50'000'000);
    while (huge.size() < 50'000'000)
        huge += QStringLiteral("<b>word</b> ");
    // With a limit of 1000 the result is exactly 1000 units: 999 of text plus U+2026. Having no
    // '<' shows that the tags inside the kept part were stripped, not just truncated.
    const QString body = ExternalText::notificationBody(huge, 1000);
    EXPECT_EQ(body.size(), 1000);
    EXPECT_TRUE(body.endsWith(QChar(0x2026)));
    EXPECT_FALSE(body.contains(u'<'));
}

TEST(ExternalTextTest, BoundedCutsWithoutSplittingACharacter)
{
    EXPECT_EQ(ExternalText::bounded(QStringLiteral("short"), 10), QStringLiteral("short"));
    // A limit of 5 keeps four characters plus the ellipsis, which proves the ellipsis is counted
    // in the limit.
    EXPECT_EQ(ExternalText::bounded(QStringLiteral("abcdefghij"), 5), QStringLiteral("abcd…"));
    // U+1F3B5 is a surrogate pair; a cut inside it drops the whole character.
    const QString notes =
        QStringLiteral("ab") + QString::fromUcs4(U"\U0001F3B5") + QStringLiteral("cdef");
    // A limit of 4 leaves three units for text before the ellipsis. The third unit is the high
    // half of U+1F3B5, so the whole pair goes and the result is "ab…", one unit under the limit.
    const QString cut = ExternalText::bounded(notes, 4);
    EXPECT_EQ(cut, QStringLiteral("ab…"));
    EXPECT_FALSE(cut.at(cut.size() - 2).isHighSurrogate());
    // Newline and tab pass through unchanged, while the carriage return and U+2028 each become a
    // single space.
    EXPECT_EQ(ExternalText::bounded(QStringLiteral("a\nb\tc\rd\u2028e"), 20),
              QStringLiteral("a\nb\tc d e"));
}

TEST(ExternalTextTest, TheNotificationFeedDeliversPlainBoundedTexts)
{
    IslandNotificationFeed feed;
    QString title, body;
    QObject::connect(&feed, &IslandNotificationFeed::delivered,
                     [&](const QString &t, const QString &b) {
                         title = t;
                         body = b;
                     });
    // A 5000-character title comes out at 200 characters. In the body, the tags and the image
    // vanish, and the line break from <br> is not part of the delivered text.
    feed.post(QString(5000, u'T'), QStringLiteral("<b>Build</b> done<br><img src=\"a.png\"/>"));
    EXPECT_EQ(title.size(), 200);
    EXPECT_EQ(body, QStringLiteral("Build done"));
}
