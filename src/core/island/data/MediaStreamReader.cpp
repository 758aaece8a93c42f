#include "core/island/data/MediaStreamReader.h"

#include "core/diagnostics/NorvLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace norv {

QList<MediaStreamUpdate> MediaStreamReader::consume(const QByteArray &chunk)
{
    QList<MediaStreamUpdate> out;
    qsizetype from = 0;
    while (from < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', from);
        const qsizetype end = newline < 0 ? chunk.size() : newline;
        if (newline >= 0 && m_buffer.isEmpty() && !m_discarding) {
            // A whole line inside this chunk: parsed where it is, without copying it.
            if (end - from <= kMaxLineBytes) {
                handleLine(QByteArray::fromRawData(chunk.constData() + from, end - from), out);
            } else {
                ++m_droppedLines;
                qCInfo(NorvLogger::log(NorvLogCategory::island))
                    << "Media adapter line longer than" << kMaxLineBytes << "bytes dropped";
            }
            from = newline + 1;
            continue;
        }
        if (!m_discarding) {
            if (m_buffer.size() + (end - from) > kMaxLineBytes) {
                m_discarding = true;
                m_buffer.clear();
                m_buffer.squeeze();
                ++m_droppedLines;
                qCInfo(NorvLogger::log(NorvLogCategory::island))
                    << "Media adapter line longer than" << kMaxLineBytes << "bytes dropped";
            } else {
                m_buffer.append(chunk.constData() + from, end - from);
            }
        }
        if (newline < 0)
            break;
        if (m_discarding) {
            m_discarding = false;
        } else {
            handleLine(m_buffer, out);
            m_buffer.resize(0); // keeps the capacity, unlike clear()
        }
        from = newline + 1;
    }
    // A long line of Base64 grows the buffer: covers of a usual size reuse it, but an
    // exceptional line does not keep its megabytes once it is done.
    if (m_buffer.isEmpty() && m_buffer.capacity() > kKeptBufferBytes)
        m_buffer.squeeze();
    return out;
}

void MediaStreamReader::reset()
{
    m_buffer.clear();
    m_buffer.squeeze();
    m_discarding = false;
}

void MediaStreamReader::handleLine(const QByteArray &line, QList<MediaStreamUpdate> &out)
{
    if (std::optional<MediaStreamUpdate> update = parseLine(line))
        out.append(std::move(*update));
}

namespace {

/** A key that is present with another JSON type makes the whole line unreadable. */
bool readString(const QJsonObject &object, const char *key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

/**
 * Base64 (standard alphabet) with every character outside the alphabet ignored, padding
 * included; trailing bits that do not fill a byte are dropped. Table-driven: a cover of a few
 * megabytes is decoded several times faster than byte by byte.
 */
QByteArray decodeBase64(QByteArrayView text)
{
    static const auto table = [] {
        std::array<qint8, 256> t{};
        t.fill(-1);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = qint8(i);
        return t;
    }();
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *write = out.data();
    quint32 bits = 0;
    int count = 0;
    const auto *read = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = read + text.size();
    // Whole quads of valid characters, the usual case, four at a time.
    while (end - read >= 4) {
        const qint8 a = table[read[0]], b = table[read[1]], c = table[read[2]], d = table[read[3]];
        if ((a | b | c | d) < 0 || count != 0)
            break;
        const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        *write++ = char(v >> 16);
        *write++ = char(v >> 8);
        *write++ = char(v);
        read += 4;
    }
    for (; read < end; ++read) {
        const qint8 v = table[*read];
        if (v < 0)
            continue;
        bits = bits << 6 | quint32(v);
        if (++count == 4) {
            *write++ = char(bits >> 16);
            *write++ = char(bits >> 8);
            *write++ = char(bits);
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        *write++ = char(bits >> 10);
        *write++ = char(bits >> 2);
    } else if (count == 2) {
        *write++ = char(bits >> 4);
    }
    out.truncate(write - out.data());
    return out;
}

/**
 * The bytes of the string value after `key` (which ends with the opening quote) when the key
 * occurs exactly once in the line and the value has no escapes; none otherwise.
 */
std::optional<QByteArray> plainStringValue(const QByteArray &line, const char *key)
{
    const QByteArrayView needle(key);
    const qsizetype at = line.indexOf(needle);
    if (at < 0 || line.indexOf(needle, at + 1) >= 0)
        return std::nullopt;
    const qsizetype start = at + needle.size();
    const qsizetype close = line.indexOf('"', start);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView value = QByteArrayView(line).sliced(start, close - start);
    if (value.contains('\\'))
        return std::nullopt;
    return QByteArray::fromRawData(value.data(), value.size()); // lives as long as the line
}

/**
 * The adapter's lines are flat: strings, booleans and one nested payload object. This reader
 * takes such a line in one pass, building only the strings it keeps, and declines (none)
 * anything else - numbers, arrays, other nesting, escapes it does not know, bytes that are not
 * plain ASCII outside the kept strings, a syntax error, a repeated key - which then goes
 * through QJsonDocument. So it never accepts a line that QJsonDocument would refuse.
 */
class FastLineParser
{
public:
    explicit FastLineParser(const QByteArray &line)
        : m_line(line)
        , m_p(line.constData())
        , m_end(line.constData() + line.size())
    {}

    /** The result (an update, or none for a line to ignore), or none when declined. */
    std::optional<std::optional<MediaStreamUpdate>> parse()
    {
        enum Seen : unsigned { type = 1, payload = 2 };
        unsigned seen = 0;
        bool typeIsData = true;
        bool hasPayload = false;
        if (!expect('{'))
            return std::nullopt;
        skipSpace();
        if (peek('}')) {
            ++m_p;
        } else {
            for (;;) {
                Span key;
                if (!string(key) || !key.ascii || key.escaped || !expect(':'))
                    return std::nullopt;
                skipSpace();
                if (key.is("type")) {
                    if (seen & type)
                        return std::nullopt;
                    seen |= type;
                    Span value;
                    if (literal("null")) {
                    } else if (string(value)) {
                        typeIsData = value.is("data");
                    } else {
                        return std::nullopt;
                    }
                } else if (key.is("payload")) {
                    if (seen & payload)
                        return std::nullopt;
                    seen |= payload;
                    if (literal("null")) {
                    } else if (peek('{')) {
                        if (!readPayload())
                            return std::nullopt;
                        hasPayload = true;
                    } else {
                        return std::nullopt;
                    }
                } else if (!skipSimpleValue()) {
                    return std::nullopt;
                }
                skipSpace();
                if (peek(',')) {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (!expect('}'))
                    return std::nullopt;
                break;
            }
        }
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        if (!typeIsData || !hasPayload || m_wrongType)
            return std::optional<MediaStreamUpdate>();
        return build();
    }

private:
    struct Span
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;
        bool ascii = true;
        bool present = false;
        bool is(const char *text) const
        {
            const qsizetype n = qsizetype(std::strlen(text));
            return !escaped && end - begin == n && std::memcmp(begin, text, size_t(n)) == 0;
        }
        QByteArrayView view() const { return QByteArrayView(begin, end - begin); }
    };

    bool readPayload()
    {
        ++m_p; // '{'
        skipSpace();
        if (peek('}')) {
            ++m_p;
            return true;
        }
        unsigned seen = 0;
        for (;;) {
            Span key;
            if (!string(key) || !key.ascii || key.escaped || !expect(':'))
                return false;
            skipSpace();
            Span *slot = nullptr;
            unsigned bit = 0;
            if (key.is("playing")) {
                bit = 1;
            } else if (key.is("title")) {
                slot = &m_title, bit = 2;
            } else if (key.is("artist")) {
                slot = &m_artist, bit = 4;
            } else if (key.is("album")) {
                slot = &m_album, bit = 8;
            } else if (key.is("bundleIdentifier")) {
                slot = &m_bundle, bit = 16;
            } else if (key.is("artworkData")) {
                slot = &m_artwork, bit = 32;
            } else if (key.is("artworkMimeType")) {
                slot = &m_mime, bit = 64;
            }
            if (bit != 0) {
                if (seen & bit)
                    return false;
                seen |= bit;
            }
            if (bit == 1) {
                if (literal("true"))
                    m_playing = true;
                else if (literal("false") || literal("null"))
                    m_playing = false;
                else if (peek('"')) {
                    Span ignored;
                    if (!string(ignored))
                        return false;
                    m_wrongType = true;
                } else
                    return false;
            } else if (slot) {
                if (literal("null")) {
                } else if (peek('"')) {
                    if (!string(*slot))
                        return false;
                    slot->present = true;
                } else if (literal("true") || literal("false")) {
                    m_wrongType = true;
                } else {
                    return false;
                }
            } else if (!skipSimpleValue()) {
                return false;
            }
            skipSpace();
            if (peek(',')) {
                ++m_p;
                skipSpace();
                continue;
            }
            return expect('}');
        }
    }

    /** A string; kept strings may hold UTF-8 (checked when converted); escapes are only
     *  noted here and decoded by Qt. */
    bool string(Span &out)
    {
        if (!peek('"'))
            return false;
        ++m_p;
        out.begin = m_p;
        for (;;) {
            const char *quote =
                static_cast<const char *>(std::memchr(m_p, '"', size_t(m_end - m_p)));
            if (!quote)
                return false;
            // Scan the run for escapes, control characters and non-ASCII bytes: a branch-free
            // pass first (covers are megabytes of plain Base64), the escape-aware walk only
            // when a backslash is there.
            unsigned char high = 0;
            bool control = false;
            bool backslash = false;
            for (const char *c = m_p; c < quote; ++c) {
                const auto u = static_cast<unsigned char>(*c);
                high |= u;
                control |= u < 0x20;
                backslash |= u == '\\';
            }
            if (control)
                return false;
            if (high >= 0x80)
                out.ascii = false;
            if (backslash) {
                for (const char *c = m_p; c < quote; ++c) {
                    const auto u = static_cast<unsigned char>(*c);
                    if (u < 0x20)
                        return false;
                    if (u >= 0x80)
                        out.ascii = false;
                    if (u == '\\') {
                        out.escaped = true;
                        if (c + 1 >= m_end)
                            return false;
                        ++c; // the escaped character (a quote among them) is skipped
                        if (c == quote) {
                            quote = static_cast<const char *>(
                                std::memchr(c + 1, '"', size_t(m_end - c - 1)));
                            if (!quote)
                                return false;
                        }
                    }
                }
            }
            out.end = quote;
            m_p = quote + 1;
            return true;
        }
    }

    /** Strings of plain ASCII without escapes, booleans and null; anything else declines. */
    bool skipSimpleValue()
    {
        if (literal("true") || literal("false") || literal("null"))
            return true;
        Span value;
        return string(value) && value.ascii && !value.escaped;
    }

    std::optional<std::optional<MediaStreamUpdate>> build()
    {
        auto text = [](const Span &span, bool &ok) -> std::optional<QString> {
            if (!span.present)
                return std::nullopt;
            if (span.escaped) {
                ok = false;
                return std::nullopt;
            }
            if (span.ascii)
                return QString::fromLatin1(span.begin, span.end - span.begin);
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString decoded = decoder(span.view());
            if (decoder.hasError())
                ok = false;
            return decoded;
        };
        // Strings that are not kept must still be valid for the line to be.
        if ((m_mime.present && (m_mime.escaped || !m_mime.ascii)) ||
            (m_artwork.present && (m_artwork.escaped || !m_artwork.ascii)))
            return std::nullopt;
        bool ok = true;
        const std::optional<QString> title = text(m_title, ok);
        const QString trimmedTitle = title ? title->trimmed() : QString();
        MediaStreamUpdate update;
        update.isPlaying = m_playing;
        if (!m_playing && trimmedTitle.isEmpty()) {
            if (!ok || !validates(m_artist) || !validates(m_album) || !validates(m_bundle))
                return std::nullopt;
            return std::optional(update);
        }
        if (!trimmedTitle.isEmpty())
            update.title = trimmedTitle;
        else if (const std::optional<QString> bundle = text(m_bundle, ok))
            update.title = *bundle;
        else
            update.title = QStringLiteral("Now Playing");
        if (const std::optional<QString> artist = text(m_artist, ok)) {
            const QString trimmed = artist->trimmed();
            if (!trimmed.isEmpty())
                update.artist = trimmed;
        }
        if (const std::optional<QString> album = text(m_album, ok))
            update.album = album->trimmed();
        if (!ok || !validates(m_bundle))
            return std::nullopt;
        if (m_artwork.present && m_artwork.end > m_artwork.begin) {
            QByteArray bytes = decodeBase64(m_artwork.view());
            if (!bytes.isEmpty())
                update.artworkData = std::move(bytes);
        }
        return std::optional(update);
    }

    static bool validates(const Span &span)
    {
        if (!span.present || span.ascii)
            return !span.escaped;
        if (span.escaped)
            return false;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(span.view());
        return !decoder.hasError();
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }
    bool peek(char c) const { return m_p < m_end && *m_p == c; }
    bool expect(char c)
    {
        skipSpace();
        if (!peek(c))
            return false;
        ++m_p;
        return true;
    }
    bool literal(const char *word)
    {
        const qsizetype n = qsizetype(std::strlen(word));
        if (m_end - m_p < n || std::memcmp(m_p, word, size_t(n)) != 0)
            return false;
        m_p += n;
        return true;
    }

    const QByteArray &m_line;
    const char *m_p;
    const char *m_end;
    bool m_playing = false;
    bool m_wrongType = false;
    Span m_title, m_artist, m_album, m_bundle, m_artwork, m_mime;
};

} // namespace

std::optional<MediaStreamUpdate> MediaStreamReader::parseLine(const QByteArray &line)
{
    FastLineParser fast(line);
    if (std::optional<std::optional<MediaStreamUpdate>> result = fast.parse())
        return *result;
    return parseLineWithQt(line);
}

std::optional<MediaStreamUpdate> MediaStreamReader::parseLineWithQt(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    std::optional<QString> type;
    if (!readString(message, "type", type))
        return std::nullopt;
    if (type && *type != QLatin1String("data"))
        return std::nullopt;
    const QJsonValue payloadValue = message.value(QLatin1String("payload"));
    if (payloadValue.isUndefined() || payloadValue.isNull())
        return std::nullopt;
    if (!payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();

    // One pass over the payload; only the values that are used are converted to text.
    bool playing = false;
    QJsonValue titleValue, artistValue, albumValue, bundleValue, artworkValue;
    for (auto it = payload.constBegin(); it != payload.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull())
            continue;
        const QString key = it.key();
        if (key == QLatin1String("playing")) {
            if (!value.isBool())
                return std::nullopt;
            playing = value.toBool();
            continue;
        }
        QJsonValue *slot = nullptr;
        if (key == QLatin1String("title"))
            slot = &titleValue;
        else if (key == QLatin1String("artist"))
            slot = &artistValue;
        else if (key == QLatin1String("album"))
            slot = &albumValue;
        else if (key == QLatin1String("bundleIdentifier"))
            slot = &bundleValue;
        else if (key == QLatin1String("artworkData"))
            slot = &artworkValue;
        else if (key != QLatin1String("artworkMimeType"))
            continue; // unknown keys are not part of the contract
        if (!value.isString())
            return std::nullopt;
        if (slot)
            *slot = value;
    }
    auto text = [](const QJsonValue &v) {
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const std::optional<QString> title = text(titleValue);
    std::optional<QString> artwork;
    // The cover is most of a line (up to megabytes of Base64): when the line holds it plainly
    // (once, without escapes) its bytes are taken from the line as they are, instead of going
    // through a UTF-16 string and back.
    std::optional<QByteArray> rawArtwork;
    if (artworkValue.isString()) {
        rawArtwork = plainStringValue(line, "\"artworkData\":\"");
        if (!rawArtwork)
            artwork = artworkValue.toString();
    }

    const QString trimmedTitle = title ? title->trimmed() : QString();
    MediaStreamUpdate update;
    update.isPlaying = playing;
    if (!playing && trimmedTitle.isEmpty())
        return update; // the stop update: nothing plays, nothing to show
    if (!trimmedTitle.isEmpty())
        update.title = trimmedTitle;
    else if (bundleValue.isString())
        update.title = bundleValue.toString();
    else
        update.title = QStringLiteral("Now Playing");
    if (artistValue.isString()) {
        const QString artist = artistValue.toString().trimmed();
        if (!artist.isEmpty())
            update.artist = artist;
    }
    if (albumValue.isString())
        update.album = albumValue.toString().trimmed();
    if (artwork && !artwork->isEmpty()) {
        const QByteArray bytes = decodeBase64(artwork->toLatin1());
        if (!bytes.isEmpty())
            update.artworkData = bytes;
    } else if (rawArtwork && !rawArtwork->isEmpty()) {
        QByteArray bytes = decodeBase64(*rawArtwork);
        if (!bytes.isEmpty())
            update.artworkData = std::move(bytes);
    }
    return update;
}

} // namespace norv
