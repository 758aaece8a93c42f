#pragma once

#include "core/island/data/MediaStreamUpdate.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace norv {

/**
 * Frames the media adapter's standard output into lines and parses each line. Bytes are kept
 * until their newline arrives and only complete lines are decoded, so a character split
 * between two reads is never lost. A line longer than kMaxLineBytes is dropped whole (one log
 * line) and reading goes on with the next one. Any single thread.
 */
class MediaStreamReader
{
public:
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;
    /** Buffer capacity kept between lines. */
    static constexpr qsizetype kKeptBufferBytes = 2 * 1024 * 1024;

    /** Consumes one chunk and returns the updates of the lines it completed, in order. */
    QList<MediaStreamUpdate> consume(const QByteArray &chunk);
    /** Drops a partial line (the process restarted). */
    void reset();
    /** Bytes held for a line not yet ended. */
    qsizetype pendingBytes() const { return m_buffer.size(); }
    /** Lines dropped for their length since creation. */
    int droppedLines() const { return m_droppedLines; }

    /**
     * One line of the stream: a JSON object {"type": "data" or absent, "payload": {...}}.
     * None for a line to ignore: not JSON of that shape, a wrong JSON type for a known key, a
     * type other than "data", no payload. A not-playing line without a title gives the stop
     * update. Otherwise the title is the trimmed title, else the bundle identifier, else "Now
     * Playing"; the artist is trimmed (none when empty); the album trimmed; the artwork the
     * Base64 payload (characters outside the alphabet ignored; none when empty).
     */
    static std::optional<MediaStreamUpdate> parseLine(const QByteArray &line);

    /** parseLine() through QJsonDocument only (the reference for lines of any shape). */
    static std::optional<MediaStreamUpdate> parseLineWithQt(const QByteArray &line);

private:
    void handleLine(const QByteArray &line, QList<MediaStreamUpdate> &out);

    QByteArray m_buffer;
    bool m_discarding = false;
    int m_droppedLines = 0;
};

} // namespace norv
