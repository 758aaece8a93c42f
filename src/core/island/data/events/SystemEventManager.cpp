/*
 * Owns the five activity providers and routes their reports into the activity store. The
 * constructor builds the providers from the backends, substituting a never-connected audio backend
 * when none is given. start() wires the callbacks, starts providers and watchers, and computes the
 * status rows; stop() undoes this and clears the store. Backend signals recompute the rows only
 * once they exist, and providerStatusesChanged fires only when the rows differ.
 */
#include "core/island/data/events/SystemEventManager.h"

#include "core/base/NorvLogger.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/audio/IslandAudioBackend.h"
#include "core/island/data/camera/CameraDeviceWatch.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/media/NowPlayingSource.h"
#include "core/island/data/notifications/NotificationBusMonitor.h"

namespace norv {

namespace {

/** Stands in when no audio backend is given: never connected. */
class NoAudioBackend final : public IslandAudioBackend
{
public:
    // Returns a default model and ignores sink changes.
    AudioServerModel model() const override { return {}; }
    void setDefaultSink(const QString &) override {}
};

IslandAudioBackend &audioOrNone(IslandAudioBackend *audio)
{
    // A function-local static shared by every manager, so the providers always get a reference.
    static NoAudioBackend none;
    return audio ? *audio : none;
}

} // namespace

// m_backends is initialized before the providers that read it. nowPlaying and notifications are
// dereferenced here, so they must be non-null. The audio-device predicate is true when there is no
// now-playing source or it is not playing.
SystemEventManager::SystemEventManager(SystemEventBackends backends,
                                       DynamicIslandStateManager &store,
                                       IslandStateManager &interaction,
                                       AppliedIslandSettings applied, TimerScheduler &scheduler,
                                       QObject *parent)
    : QObject(parent)
    , m_backends(std::move(backends))
    , m_store(store)
    , m_interaction(interaction)
    , m_applied(applied)
    , m_microphone(scheduler, audioOrNone(m_backends.audio), applied)
    , m_camera(scheduler, m_backends.camera, applied)
    , m_audioDevice(
          scheduler, audioOrNone(m_backends.audio), store, interaction, applied,
          [this] { return !m_backends.nowPlaying || !m_backends.nowPlaying->isPlaying(); })
    , m_media(scheduler, *m_backends.nowPlaying, interaction, applied)
    , m_notifications(*m_backends.notifications, applied)
{
    // The bus monitor answers after start, and the sound server may connect a moment after
    // it: their rows follow what those backends found.
    auto recompute = [this] {
        // An empty list means not yet computed, so signals that arrive before start() or
        // providerStatuses() are ignored.
        if (m_statuses.isEmpty())
            return;
        const QList<SystemEventProviderStatus> before = m_statuses;
        computeStatuses();
        if (before != m_statuses)
            emit providerStatusesChanged();
    };
    if (m_backends.notificationMonitor)
        connect(m_backends.notificationMonitor, &NotificationBusMonitor::stateChanged, this,
                recompute);
    if (m_backends.audio)
        connect(m_backends.audio, &IslandAudioBackend::modelChanged, this, recompute);
}

SystemEventManager::~SystemEventManager() = default;

void SystemEventManager::wire()
{
    // End reports remove microphone, camera and media by their fixed ids. Audio devices are
    // removed by kind, since their ids are fresh.
    m_microphone.onChange = [this](const std::optional<IslandActivity> &activity) {
        if (activity)
            m_store.upsertPersistent(activity);
        else
            m_store.upsertPersistent(std::nullopt, islandActivityID::microphone());
    };
    m_camera.onChange = [this](const std::optional<IslandActivity> &activity) {
        if (activity)
            m_store.upsertPersistent(activity);
        else
            m_store.upsertPersistent(std::nullopt, islandActivityID::camera());
    };
    m_audioDevice.onChange = [this](const std::optional<IslandActivity> &activity) {
        if (activity)
            m_store.upsertPersistent(activity);
        else
            m_store.removeActivities(IslandActivityKind::audioDevice);
    };
    m_media.onChange = [this](const std::optional<IslandActivity> &activity) {
        if (activity)
            m_store.upsertPersistent(activity);
        else
            m_store.upsertPersistent(std::nullopt, islandActivityID::media());
    };
    m_notifications.onTransient = [this](const IslandActivity &activity) {
        presentNotification(activity);
    };
}

void SystemEventManager::presentNotification(const IslandActivity &activity)
{
    // The banner is shown even when the queue is full. For example, with three notification
    // entries waiting, a fourth replaces the banner but queues nothing.
    m_store.showTransient(activity);
    // A burst (a chat client catching up) would otherwise keep the island busy for minutes:
    // past the bound the banner is only replaced.
    const QList<IslandPresentationMode> waiting = m_interaction.notificationQueue();
    // Only notification-mode entries count toward the bound.
    const auto waitingNotifications =
        std::count(waiting.begin(), waiting.end(), IslandPresentationMode::notification);
    if (waitingNotifications >= kMaxWaitingNotificationPresentations)
        return;
    m_interaction.enqueueNotification(IslandPresentationMode::notification,
                                      m_applied().notificationDurationSeconds);
}

void SystemEventManager::start()
{
    if (m_running)
        return;
    m_running = true;
    // Wiring first means any report emitted while a provider starts reaches the store.
    wire();
    m_microphone.start();
    // Removes a camera activity left in the store, since the provider reports only changes from
    // its own inactive state.
    if (m_camera.onChange)
        m_camera.onChange(std::nullopt);
    m_camera.start();
    m_audioDevice.start();
    m_media.start();
    m_notifications.start();
    if (m_backends.notificationMonitor)
        m_backends.notificationMonitor->start();
    // Recomputed on every start, so a restart after wake reflects the backends as they are now.
    const QList<SystemEventProviderStatus> before = m_statuses;
    computeStatuses();
    if (before != m_statuses)
        emit providerStatusesChanged();
    qCDebug(NorvLogger::log(NorvLogCategory::island)) << "SystemEventManager started";
}

void SystemEventManager::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_microphone.stop();
    m_camera.stop();
    // The camera provider's stop() reports nothing, so the manager clears its activity itself.
    if (m_camera.onChange)
        m_camera.onChange(std::nullopt);
    m_audioDevice.stop();
    m_media.stop();
    m_notifications.stop();
    if (m_backends.notificationMonitor)
        m_backends.notificationMonitor->stop();
    // Clears everything, including the banner. clearSystemActivities handles a multiple phase, and
    // a liveActivity phase is handled here.
    m_store.clearSystemActivities();
    if (m_interaction.phase() == IslandInteractionPhase::liveActivity)
        m_interaction.transition(IslandInteractionPhase::idle);
    qCDebug(NorvLogger::log(NorvLogCategory::island)) << "SystemEventManager stopped";
}

void SystemEventManager::restart()
{
    // Both steps are guarded by m_running, so restarting a stopped manager only starts it.
    stop();
    start();
}

QList<SystemEventProviderStatus> SystemEventManager::providerStatuses()
{
    // Fills the rows without starting any provider.
    if (m_statuses.isEmpty())
        computeStatuses();
    return m_statuses;
}

void SystemEventManager::computeStatuses()
{
    // The audio rows follow the backend's connected flag and camera follows the watch's
    // availability. Media and notification follow the session bus. A refused monitor changes only
    // the notification row's text key.
    const bool audio = audioOrNone(m_backends.audio).model().connected;
    const bool camera = m_backends.camera && m_backends.camera->isAvailable();
    const bool bus = m_backends.sessionBusAvailable && m_backends.sessionBusAvailable();
    const bool refused =
        m_backends.notificationMonitor &&
        m_backends.notificationMonitor->state() == NotificationBusMonitor::State::refused;
    // The limitations are text keys, worded by whoever shows them.
    m_statuses = {
        {QStringLiteral("microphone"), audio,
         QStringLiteral("island.source.microphone.limitation")},
        {QStringLiteral("camera"), camera, QStringLiteral("island.source.camera.limitation")},
        {QStringLiteral("audioDevice"), audio,
         QStringLiteral("island.source.audioDevice.limitation")},
        {QStringLiteral("media"), bus, QStringLiteral("island.source.media.limitation")},
        {QStringLiteral("notification"), bus,
         refused ? QStringLiteral("island.source.notification.ownOnly")
                 : QStringLiteral("island.source.notification.limitation")},
    };
}

} // namespace norv
