/*
 * Turns the now-playing monitor's state into a media island activity reported through onChange. It
 * publishes on a repeating kInterval tick and on each now-playing change. start() installs both
 * triggers and publishes at once; stop() removes them and reports no activity. Each publish reads
 * the applied settings again, so turning media events off takes effect on the next publish.
 */
#include "core/island/data/media/MediaActivityProvider.h"

#include "core/island/IslandStateManager.h"
#include "core/island/data/media/NowPlayingSource.h"

#include <algorithm>

namespace norv {

MediaActivityProvider::MediaActivityProvider(TimerScheduler &scheduler,
                                             NowPlayingSource &nowPlaying,
                                             IslandStateManager &interaction,
                                             AppliedIslandSettings applied)
    : m_scheduler(scheduler)
    , m_nowPlaying(nowPlaying)
    , m_interaction(interaction)
    , m_applied(std::move(applied))
{}

MediaActivityProvider::~MediaActivityProvider()
{
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
    QObject::disconnect(m_observer);
}

void MediaActivityProvider::start()
{
    // m_timer doubles as the started flag, so a second start() adds neither another tick nor a
    // second observer.
    if (m_timer != 0)
        return;
    m_timer = m_scheduler.scheduleRepeating(kInterval, [this] { publish(); });
    m_observer = QObject::connect(&m_nowPlaying, &NowPlayingSource::islandNowPlayingDidChange,
                                  &m_nowPlaying, [this] { publish(); });
    publish();
}

void MediaActivityProvider::stop()
{
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
    QObject::disconnect(m_observer);
    // Forgetting the signature makes the same track count as new after a restart, so it can expand
    // the island again.
    m_lastTrackSignature.reset();
    report(std::nullopt);
    leaveLiveActivity();
}

QString MediaActivityProvider::signature(const std::optional<QString> &title,
                                         const std::optional<QString> &artist)
{
    QStringList parts;
    if (title && !title->isEmpty())
        parts.append(*title);
    if (artist && !artist->isEmpty())
        parts.append(*artist);
    // Example: title "Song" with an empty artist gives "Song"; with both missing the result is
    // empty, and publish never treats that as a new track.
    return parts.join(QStringLiteral(" \u00B7 "));
}

void MediaActivityProvider::publish()
{
    const DynamicIslandSettingsSnapshot settings = m_applied();
    if (!settings.eventMediaEnabled) {
        report(std::nullopt);
        leaveLiveActivity();
        return;
    }
    m_nowPlaying.refresh();
    const std::optional<QString> title = m_nowPlaying.title();
    const std::optional<QString> artist = m_nowPlaying.artist();
    const bool playing = m_nowPlaying.isPlaying();
    // A paused player that still has a title stays reported; only a player that is not playing and
    // has no title clears the report.
    if (!playing && (!title || title->isEmpty())) {
        report(std::nullopt);
        m_lastTrackSignature.reset();
        leaveLiveActivity();
        return;
    }
    const QString current = signature(title, artist);
    // An expansion is asked for only when the track changes, not on every tick. Its length is
    // capped at 4 s: a 6 s notification setting gives 4.
    if (!current.isEmpty() && current != m_lastTrackSignature) {
        m_lastTrackSignature = current;
        if (settings.mediaExpandOnTrackChange &&
            m_interaction.phase() == IslandInteractionPhase::idle)
            m_interaction.enqueueNotification(IslandPresentationMode::music,
                                              std::min(4.0, settings.notificationDurationSeconds));
    }
    report(islandActivities::media(title, artist, playing));
}

void MediaActivityProvider::report(const std::optional<IslandActivity> &activity)
{
    if (onChange)
        onChange(activity);
}

void MediaActivityProvider::leaveLiveActivity()
{
    // Only a liveActivity phase is ended; other phases are left as they are.
    if (m_interaction.phase() == IslandInteractionPhase::liveActivity)
        m_interaction.transition(IslandInteractionPhase::idle);
}

} // namespace norv
