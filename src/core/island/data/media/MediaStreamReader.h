#pragma once

#include "core/island/data/media/MediaStreamUpdate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace norv {

/**
 * Frames the media adapter's standard output into lines and parses each line with
 * QJsonDocument. Bytes are kept until their newline arrives and only complete lines are decoded,
 * so a character split between two reads is never lost. A line longer than kMaxLineBytes is
 * dropped whole (one log line) and reading goes on with the next one. A line's cover file is read
 * through the cover reader; the same path as the previous line's is not read again (the adapter
 * names each cover after its content). Any single thread.
 */
class MediaStreamReader
{
public:
    /** A cover file's bytes, empty when refused. It must treat the file as untrusted. */
    using CoverReader = std::function<QByteArray(const QString &path)>;

    /** Lines carry texts and a path, no cover bytes: a longer one is not the adapter's. */
    static constexpr qsizetype kMaxLineBytes = 256 * 1024;

    /** Without `readCover` updates keep the cover's path and get no bytes. */
    explicit MediaStreamReader(CoverReader readCover = nullptr);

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
     * Playing"; the artist is trimmed (none when empty); the album trimmed; the artwork path
     * the "artworkPath" string when it is an absolute path (none otherwise).
     */
    static std::optional<MediaStreamUpdate> parseLine(const QByteArray &line);

private:
    void handleLine(const QByteArray &line, QList<MediaStreamUpdate> &out);

    CoverReader m_readCover;
    QString m_lastCoverPath;
    QByteArray m_lastCover;
    QByteArray m_buffer;
    bool m_discarding = false;
    int m_droppedLines = 0;
};

} // namespace norv
