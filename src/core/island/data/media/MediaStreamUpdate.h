#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace norv {

/**
 * One state of the media adapter's stream. A normal update always has a title; an update
 * without one (`title` none, `isPlaying` false) says that nothing plays any more.
 */
struct MediaStreamUpdate
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    bool isPlaying = false;
    /** The cover file the adapter named (a private file of its own in the runtime folder). */
    std::optional<QString> artworkPath;
    /** That file's bytes, as the stream's cover reader gave them (none when refused). */
    std::optional<QByteArray> artworkData;

    /** The player left: nothing plays and there is no title. */
    bool isStop() const { return !title && !isPlaying; }

    friend bool operator==(const MediaStreamUpdate &, const MediaStreamUpdate &) = default;
};

} // namespace norv
