#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/events/IslandActivitySources.h"

#include <QMetaObject>

namespace norv {

class IslandStateManager;
class NowPlayingSource;

/**
 * Reports "media.nowplaying" from the now-playing monitor every 2 s and on each now-playing
 * change, and asks for a short music presentation when a new track starts (when the settings
 * want it and the island rests).
 */
class MediaActivityProvider
{
public:
    MediaActivityProvider(TimerScheduler &scheduler, NowPlayingSource &nowPlaying,
                          IslandStateManager &interaction, AppliedIslandSettings applied);
    ~MediaActivityProvider();

    static constexpr std::chrono::milliseconds kInterval{2000};

    void start();
    /** Drops the tick and the observer, forgets the track, reports no activity and leaves a
     *  liveActivity phase. */
    void stop();
    bool isStarted() const { return m_timer != 0; }
    void publish();

    /** The title and the artist, those present and non-empty, joined with " · ". */
    static QString signature(const std::optional<QString> &title,
                             const std::optional<QString> &artist);

    ActivityReport onChange;

private:
    void report(const std::optional<IslandActivity> &activity);
    void leaveLiveActivity();

    TimerScheduler &m_scheduler;
    NowPlayingSource &m_nowPlaying;
    IslandStateManager &m_interaction;
    AppliedIslandSettings m_applied;
    TimerScheduler::TimerId m_timer = 0;
    QMetaObject::Connection m_observer;
    std::optional<QString> m_lastTrackSignature;
};

} // namespace norv
