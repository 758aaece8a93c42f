/*
 * Splits the adapter's output into newline-ended lines across chunk boundaries and parses each
 * line into a MediaStreamUpdate. consume() keeps an unfinished line in m_buffer until its newline
 * arrives. A line over kMaxLineBytes sets m_discarding, so the rest of it is skipped up to the
 * next newline. handleLine() parses through parseLine() and attaches cover bytes, cached by path
 * in m_lastCoverPath and m_lastCover. reset() clears only the partial-line state and keeps the
 * cover cache and the dropped count.
 */
#include "core/island/data/media/MediaStreamReader.h"

#include "core/base/NorvLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace norv {

MediaStreamReader::MediaStreamReader(CoverReader readCover)
    : m_readCover(std::move(readCover))
{}

QList<MediaStreamUpdate> MediaStreamReader::consume(const QByteArray &chunk)
{
    QList<MediaStreamUpdate> out;
    qsizetype from = 0;
    while (from < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', from);
        const qsizetype end = newline < 0 ? chunk.size() : newline;
        // The fast path applies only when nothing from an earlier chunk is pending; otherwise the
        // line's start is already in m_buffer or being skipped.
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
            // The buffered part counts too: with 200 KiB buffered, another 100 KiB before the
            // newline exceeds 256 KiB, and the whole line is dropped.
            if (m_buffer.size() + (end - from) > kMaxLineBytes) {
                m_discarding = true;
                m_buffer.clear();
                // Releases the memory the long line had reserved.
                m_buffer.squeeze();
                ++m_droppedLines;
                qCInfo(NorvLogger::log(NorvLogCategory::island))
                    << "Media adapter line longer than" << kMaxLineBytes << "bytes dropped";
            } else {
                m_buffer.append(chunk.constData() + from, end - from);
            }
        }
        // No newline is left, so the remainder stays buffered, or skipped, until the next chunk.
        if (newline < 0)
            break;
        if (m_discarding) {
            // This newline ends the dropped line, so the next line is read normally.
            m_discarding = false;
        } else {
            handleLine(m_buffer, out);
            m_buffer.resize(0); // keeps the capacity, unlike clear()
        }
        from = newline + 1;
    }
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
    std::optional<MediaStreamUpdate> update = parseLine(line);
    if (!update)
        return;
    // Without a cover reader the path passes through and no bytes are attached.
    if (update->artworkPath && m_readCover) {
        // A file is read only when the path changes. An empty result is cached as well, so the
        // same path is not read again.
        if (*update->artworkPath != m_lastCoverPath) {
            m_lastCover = m_readCover(*update->artworkPath);
            m_lastCoverPath = *update->artworkPath;
        }
        if (!m_lastCover.isEmpty())
            update->artworkData = m_lastCover;
    }
    out.append(std::move(*update));
}

namespace {

/** A key that is present with another JSON type makes the whole line unreadable. */
bool readString(const QJsonObject &object, const char *key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // An absent or null key leaves out unset and still accepts the line.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

std::optional<MediaStreamUpdate> MediaStreamReader::parseLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    std::optional<QString> type;
    if (!readString(message, "type", type))
        return std::nullopt;
    // A missing type is taken as "data".
    if (type && *type != QLatin1String("data"))
        return std::nullopt;
    const QJsonValue payloadValue = message.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();

    bool playing = false;
    const QJsonValue playingValue = payload.value(QLatin1String("playing"));
    // When present, playing must be a boolean; a string or a number rejects the line.
    if (playingValue.isBool())
        playing = playingValue.toBool();
    else if (!playingValue.isUndefined() && !playingValue.isNull())
        return std::nullopt;
    std::optional<QString> title, artist, album, bundle, artworkPath;
    if (!readString(payload, "title", title) || !readString(payload, "artist", artist) ||
        !readString(payload, "album", album) || !readString(payload, "bundleIdentifier", bundle) ||
        !readString(payload, "artworkPath", artworkPath))
        return std::nullopt;

    const QString trimmedTitle = title ? title->trimmed() : QString();
    MediaStreamUpdate update;
    update.isPlaying = playing;
    // Example: {"payload":{"playing":false,"title":"  "}} trims to an empty title and gives an
    // update with only isPlaying false.
    if (!playing && trimmedTitle.isEmpty())
        return update; // the stop update: nothing plays, nothing to show
    // A playing line without a title falls back to the bundle identifier.
    if (!trimmedTitle.isEmpty())
        update.title = trimmedTitle;
    else if (bundle)
        update.title = *bundle;
    else
        update.title = QString(); // untitled: the screens word it in their language
    if (artist && !artist->trimmed().isEmpty())
        update.artist = artist->trimmed();
    if (album)
        update.album = album->trimmed();
    // Only absolute paths are kept; a relative path is dropped and the rest of the update stays.
    if (artworkPath && artworkPath->startsWith(QLatin1Char('/')))
        update.artworkPath = *artworkPath;
    return update;
}

} // namespace norv
