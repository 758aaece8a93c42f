/*
 * Polls the backend's cached model on a repeating scheduler tick and reports microphone activity
 * through onChange while the default input records. m_lastActive holds the last reported state, so
 * the end of a recording is reported once while an ongoing one is reported again on every tick. A
 * zero timer id means not started.
 */
#include "core/island/data/audio/MicrophoneActivityProvider.h"

#include "core/island/data/audio/IslandAudioBackend.h"

namespace norv {

MicrophoneActivityProvider::MicrophoneActivityProvider(TimerScheduler &scheduler,
                                                       const IslandAudioBackend &audio,
                                                       AppliedIslandSettings applied)
    : m_scheduler(scheduler)
    , m_audio(audio)
    , m_applied(std::move(applied))
{}

MicrophoneActivityProvider::~MicrophoneActivityProvider()
{
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
}

void MicrophoneActivityProvider::start()
{
    if (m_timer != 0)
        return;
    m_timer = m_scheduler.scheduleRepeating(kInterval, [this] { evaluate(); });
    evaluate();
}

void MicrophoneActivityProvider::stop()
{
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
    m_lastActive = false;
    report(std::nullopt);
}

void MicrophoneActivityProvider::evaluate()
{
    // The setting is read anew on each tick, so turning it off clears a shown activity within one
    // interval.
    if (!m_applied().eventMicrophoneEnabled) {
        if (m_lastActive)
            report(std::nullopt);
        m_lastActive = false;
        return;
    }
    const bool running = m_audio.model().defaultInputRecording();
    if (running == m_lastActive) {
        if (running)
            report(islandActivities::microphone());
        return;
    }
    m_lastActive = running;
    report(running ? std::optional(islandActivities::microphone()) : std::nullopt);
}

void MicrophoneActivityProvider::report(const std::optional<IslandActivity> &activity)
{
    if (onChange)
        onChange(activity);
}

} // namespace norv
