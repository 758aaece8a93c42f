#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/events/IslandActivitySources.h"

namespace norv {

class IslandAudioBackend;

/**
 * Reports "microphone.active" while the default input records, re-reporting it on every 0.8 s
 * tick so that its date advances. Reads the audio backend's cached model: a tick costs no IPC.
 */
class MicrophoneActivityProvider
{
public:
    MicrophoneActivityProvider(TimerScheduler &scheduler, const IslandAudioBackend &audio,
                               AppliedIslandSettings applied);
    ~MicrophoneActivityProvider();

    static constexpr std::chrono::milliseconds kInterval{800};

    /** Schedules the tick and evaluates once at once; nothing when already started. */
    void start();
    /** Drops the tick, forgets the state and reports no activity. */
    void stop();
    bool isStarted() const { return m_timer != 0; }
    void evaluate();

    ActivityReport onChange;

private:
    void report(const std::optional<IslandActivity> &activity);

    TimerScheduler &m_scheduler;
    const IslandAudioBackend &m_audio;
    AppliedIslandSettings m_applied;
    TimerScheduler::TimerId m_timer = 0;
    bool m_lastActive = false;
};

} // namespace norv
