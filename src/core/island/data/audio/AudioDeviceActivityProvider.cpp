/*
 * Polls the cached audio server model on each kInterval tick and compares the default output's
 * sink name and port with the previous reading. A change shows a transient banner through the
 * store and, if the predicate allows, queues a headphones presentation. The banner goes through
 * the store, not through onChange, which each tick reports as no activity.
 */
#include "core/island/data/audio/AudioDeviceActivityProvider.h"

#include "core/island/IslandStateManager.h"
#include "core/island/data/audio/IslandAudioBackend.h"
#include "core/island/data/events/DynamicIslandStateManager.h"

namespace norv {

AudioDeviceActivityProvider::AudioDeviceActivityProvider(TimerScheduler &scheduler,
                                                         const IslandAudioBackend &audio,
                                                         DynamicIslandStateManager &store,
                                                         IslandStateManager &interaction,
                                                         AppliedIslandSettings applied,
                                                         std::function<bool()> nothingPlaying)
    : m_scheduler(scheduler)
    , m_audio(audio)
    , m_store(store)
    , m_interaction(interaction)
    , m_applied(std::move(applied))
    , m_nothingPlaying(std::move(nothingPlaying))
{}

AudioDeviceActivityProvider::~AudioDeviceActivityProvider()
{
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
}

void AudioDeviceActivityProvider::start()
{
    // Calling start twice keeps a single timer.
    if (m_timer != 0)
        return;
    m_timer = m_scheduler.scheduleRepeating(kInterval, [this] { evaluate(); });
    // The first evaluation only records m_last, since there is nothing yet to compare with.
    evaluate();
}

void AudioDeviceActivityProvider::stop()
{
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
    // Forgetting the identity makes the first reading after the next start silent.
    m_last.reset();
    report(std::nullopt);
}

void AudioDeviceActivityProvider::evaluate()
{
    // While disabled, m_last is left untouched, so an output change made meanwhile is announced on
    // the first enabled tick.
    if (m_applied().eventAudioDeviceEnabled) {
        // No server or no default sink: this tick is skipped and the last identity kept.
        if (const std::optional<AudioOutputIdentity> now = m_audio.model().defaultOutput()) {
            const bool sinkIdentityChanged =
                m_last && (m_last->sinkName != now->sinkName || m_last->port != now->port);
            if (sinkIdentityChanged) {
                // Example: same sink, port moving from speakers to headphones gives onlyPort true
                // and the port's description; if that is empty, the sink's description is used.
                const bool onlyPort = m_last->sinkName == now->sinkName;
                QString name = onlyPort ? now->portDescription : now->sinkDescription;
                if (name.isEmpty())
                    name = onlyPort ? now->sinkDescription : now->portDescription;
                m_store.showTransient(islandActivities::audioDevice(name));
                // With no predicate the headphones presentation is always queued.
                if (!m_nothingPlaying || m_nothingPlaying())
                    m_interaction.enqueueNotification(IslandPresentationMode::headphones,
                                                      kHeadphonesSeconds);
            }
            m_last = now;
        }
    }
    report(std::nullopt);
}

void AudioDeviceActivityProvider::report(const std::optional<IslandActivity> &activity)
{
    if (onChange)
        onChange(activity);
}

} // namespace norv
