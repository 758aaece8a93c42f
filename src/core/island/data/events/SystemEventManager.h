#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/audio/AudioDeviceActivityProvider.h"
#include "core/island/data/audio/MicrophoneActivityProvider.h"
#include "core/island/data/camera/CameraActivityProvider.h"
#include "core/island/data/events/IslandActivitySources.h"
#include "core/island/data/events/SystemEventProviderStatus.h"
#include "core/island/data/media/MediaActivityProvider.h"
#include "core/island/data/notifications/NotificationActivityProvider.h"

#include <QList>
#include <QObject>

#include <memory>

namespace norv {

class DynamicIslandStateManager;
class IslandAudioBackend;
class CameraDeviceWatch;
class IslandNotificationFeed;
class IslandStateManager;
class NotificationBusMonitor;
class NowPlayingSource;

/** What the five sources read. Everything must outlive the manager. */
struct SystemEventBackends
{
    IslandAudioBackend *audio = nullptr;
    /** Null: no camera detection. */
    CameraDeviceWatch *camera = nullptr;
    NowPlayingSource *nowPlaying = nullptr;
    IslandNotificationFeed *notifications = nullptr;
    /** Null: only Norv's own notifications. */
    NotificationBusMonitor *notificationMonitor = nullptr;
    /** Whether a session bus exists. */
    std::function<bool()> sessionBusAvailable;
};

/**
 * Starts and stops the island's five activity sources together and routes their reports into
 * the activity store. Started with the island, stopped with it, and restarted after wake by the
 * island controller. Main thread only.
 */
class SystemEventManager : public QObject
{
    Q_OBJECT

public:
    SystemEventManager(SystemEventBackends backends, DynamicIslandStateManager &store,
                       IslandStateManager &interaction, AppliedIslandSettings applied,
                       TimerScheduler &scheduler, QObject *parent = nullptr);
    ~SystemEventManager() override;

    /** At most this many notification presentations wait in the interaction queue; beyond it
     *  a notification only replaces the banner. */
    static constexpr int kMaxWaitingNotificationPresentations = 3;

    /**
     * Nothing when running. Otherwise wires the sources, then starts the microphone, clears the
     * camera, starts the audio device, media and notification sources (and the camera watch),
     * computes providerStatuses() and logs "SystemEventManager started" at debug level.
     */
    void start();
    /**
     * Nothing when stopped. Otherwise stops the sources in the same order (clearing the
     * camera), clears every activity, leaves a liveActivity phase and logs
     * "SystemEventManager stopped" at debug level.
     */
    void stop();
    /** stop() then start(): what the controller does after the machine wakes. */
    void restart();
    bool isRunning() const { return m_running; }

    /**
     * One row per source (microphone, camera, audioDevice, media, notification) with whether it
     * works here and what it cannot see. Computed at start() (or at the first call before
     * any start); afterwards the notification row follows the bus monitor's answer and the
     * audio rows whether the sound server answers (it may connect just after the start).
     */
    QList<SystemEventProviderStatus> providerStatuses();

    MicrophoneActivityProvider &microphone() { return m_microphone; }
    CameraActivityProvider &camera() { return m_camera; }
    AudioDeviceActivityProvider &audioDevice() { return m_audioDevice; }
    MediaActivityProvider &media() { return m_media; }
    NotificationActivityProvider &notifications() { return m_notifications; }

signals:
    void providerStatusesChanged();

private:
    void wire();
    void computeStatuses();
    void presentNotification(const IslandActivity &activity);

    SystemEventBackends m_backends;
    DynamicIslandStateManager &m_store;
    IslandStateManager &m_interaction;
    AppliedIslandSettings m_applied;
    MicrophoneActivityProvider m_microphone;
    CameraActivityProvider m_camera;
    AudioDeviceActivityProvider m_audioDevice;
    MediaActivityProvider m_media;
    NotificationActivityProvider m_notifications;
    QList<SystemEventProviderStatus> m_statuses;
    bool m_running = false;
};

} // namespace norv
