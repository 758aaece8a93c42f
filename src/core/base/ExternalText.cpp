/*
 * Makes outside text fit to show: bounded cuts it to a length with an ellipsis and blanks control
 * characters. notificationBody strips markup in one forward scan, where tagEnd, tagName and
 * decodeEntity decide whether the text at a '<' or '&' is markup. When they reject it, the scan
 * falls back to copying the character as it is, then passes the result to bounded.
 */
#include "core/base/ExternalText.h"

namespace norv::ExternalText {

namespace {

bool isTagNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The position just past the tag that starts at `from` ('<'), or -1 when `<` starts no tag.
qsizetype tagEnd(const QString &text, qsizetype from)
{
    qsizetype i = from + 1;
    if (i < text.size() && text.at(i) == u'/')
        ++i;
    // A tag needs a letter right after '<' or '</', so "a < b" or "<3" stay as plain text.
    if (i >= text.size() || !isTagNameStart(text.at(i)))
        return -1;
    for (; i < text.size(); ++i) {
        if (text.at(i) == u'>')
            return i + 1;
        // A second '<' before any '>' means the first one started no tag: "<a <b>" copies "<a "
        // literally and then drops "<b>" as a tag.
        if (text.at(i) == u'<')
            return -1;
    }
    return -1;
}

QString tagName(const QString &tag)
{
    // Index 1 always exists because tagEnd found a letter there or after '/'. The name ends at the
    // first non-letter, so "<br/>" and "<BR >" both give "br".
    qsizetype i = 1;
    if (tag.at(i) == u'/')
        ++i;
    qsizetype end = i;
    while (end < tag.size() && isTagNameStart(tag.at(end)))
        ++end;
    return tag.mid(i, end - i).toLower();
}

// Decodes the entity at `from` ('&') into `out`; returns the position after it, or -1 when
// the ampersand starts no entity it knows.
qsizetype decodeEntity(const QString &text, qsizetype from, QString &out)
{
    const qsizetype semicolon = text.indexOf(u';', from);
    // A ';' more than ten units after the '&' cannot close any entity this decodes, so the
    // ampersand stays literal.
    if (semicolon < 0 || semicolon - from > 10)
        return -1;
    const QString name = text.mid(from + 1, semicolon - from - 1);
    static const struct
    {
        const char16_t *name;
        char16_t value;
    } named[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto &entity : named) {
        if (name == QStringView(entity.name)) {
            out += QChar(entity.value);
            return semicolon + 1;
        }
    }
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Only Unicode scalar values are accepted: zero, surrogates and anything past 0x10FFFF
        // leave the '&' as text. "&#65;" gives "A" and "&#x1F600;" gives one non-BMP character.
        if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
            return semicolon + 1;
        }
    }
    return -1;
}

} // namespace

QString bounded(const QString &text, qsizetype maxChars)
{
    QString result = text;
    if (maxChars >= 1 && result.size() > maxChars) {
        // One unit is kept free for the ellipsis: maxChars 5 on "abcdefg" keeps "abcd" plus "…". A
        // high surrogate left at the end is dropped too.
        qsizetype cut = maxChars - 1;
        if (cut > 0 && result.at(cut - 1).isHighSurrogate())
            --cut;
        result.truncate(cut);
        result += QChar(0x2026);
    } else if (maxChars < 1) {
        result.clear();
    }
    // Replacing unit for unit keeps the length, so the bound just applied still holds.
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\t') || u == 0x7F || (u >= 0x80 && u < 0xA0) ||
            u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return result;
}

QString notificationBody(const QString &markup, qsizetype maxChars)
{
    // The markup is looked at only as far as its text can reach the limit, so a huge body
    // costs one bounded pass.
    const QString input = markup.left(std::max<qsizetype>(maxChars, 0) * 8 + 64);
    QString out;
    out.reserve(std::min(input.size(), maxChars + 1));
    // The scan stops once out is one unit past the limit, which is enough for bounded to see the
    // overflow and add the ellipsis.
    for (qsizetype i = 0; i < input.size() && out.size() <= maxChars;) {
        const QChar c = input.at(i);
        if (c == u'<') {
            const qsizetype end = tagEnd(input, i);
            if (end > 0) {
                if (tagName(input.mid(i, end - i)) == QStringLiteral("br"))
                    out += u'\n';
                i = end;
                continue;
            }
        } else if (c == u'&') {
            const qsizetype next = decodeEntity(input, i, out);
            if (next > 0) {
                i = next;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // Trimming first keeps whitespace left around dropped tags from using up the limit.
    return bounded(out.trimmed(), maxChars);
}

} // namespace norv::ExternalText
