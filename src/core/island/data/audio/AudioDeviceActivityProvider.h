#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/audio/AudioServerModel.h"
#include "core/island/data/events/IslandActivitySources.h"

namespace norv {

class DynamicIslandStateManager;
class IslandAudioBackend;
class IslandStateManager;

/**
 * Announces a change of the default output every 1 s tick: a banner "<name> connected" and,
 * when nothing plays, a 2 s headphones presentation. The identity is the default sink plus its
 * active port, since plugging headphones into a jack changes the port, not the sink; the name is
 * the port's description when only the port changed, else the sink's description. The first
 * reading after a start never announces.
 */
class AudioDeviceActivityProvider
{
public:
    /** `nothingPlaying` asks the now-playing monitor at the moment of an announcement. */
    AudioDeviceActivityProvider(TimerScheduler &scheduler, const IslandAudioBackend &audio,
                                DynamicIslandStateManager &store, IslandStateManager &interaction,
                                AppliedIslandSettings applied,
                                std::function<bool()> nothingPlaying);
    ~AudioDeviceActivityProvider();

    static constexpr std::chrono::milliseconds kInterval{1000};
    static constexpr double kHeadphonesSeconds = 2.0;

    void start();
    /** Drops the tick, forgets the identity and reports no activity. */
    void stop();
    bool isStarted() const { return m_timer != 0; }
    void evaluate();

    ActivityReport onChange;

private:
    void report(const std::optional<IslandActivity> &activity);

    TimerScheduler &m_scheduler;
    const IslandAudioBackend &m_audio;
    DynamicIslandStateManager &m_store;
    IslandStateManager &m_interaction;
    AppliedIslandSettings m_applied;
    std::function<bool()> m_nothingPlaying;
    TimerScheduler::TimerId m_timer = 0;
    std::optional<AudioOutputIdentity> m_last;
};

} // namespace norv
