#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace norv {

/** What one in-process poll read; compared field by field. */
struct NowPlayingSnapshot
{
    std::optional<QString> title;
    std::optional<QString> artist;
    bool isPlaying = false;

    friend bool operator==(const NowPlayingSnapshot &, const NowPlayingSnapshot &) = default;
};

/**
 * The in-process now-playing poll and the system-wide change watch that asks for one.
 */
class NowPlayingReader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** Reads one snapshot without blocking; `done` runs once, on the main thread, within a
     *  bounded time. Nothing playing: a snapshot of none, none, false. */
    virtual void read(std::function<void(NowPlayingSnapshot)> done) = 0;

signals:
    /** Something about the players changed (coalesced); the monitor then polls. */
    void changed();
};

} // namespace norv
