/*
 * Fakes and a rig for the island data tests: an audio server, camera watch, now-playing source and
 * notification bus whose state the test sets directly, wired to the real store, interaction state
 * and system event manager. IslandDataRig owns all of them on one manual clock and scheduler, so
 * tests advance virtual time instead of waiting. Settings and session-bus presence are read
 * through lambdas, so changing those fields takes effect on the next read.
 */
#pragma once

#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/audio/IslandAudioBackend.h"
#include "core/island/data/camera/CameraDeviceWatch.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/events/SystemEventManager.h"
#include "core/island/data/media/NowPlayingSource.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"
#include "core/island/data/notifications/NotificationBusMonitor.h"
#include "support/ManualTime.h"

#include <memory>

namespace norv::test {

/** A sound server whose state the test sets. */
class FakeAudioBackend final : public IslandAudioBackend
{
public:
    // Default model: a connected server with two sources and two sinks, where the sink named
    // "speakers" (id 10) is the default and sink 11 is a USB headset.
    FakeAudioBackend()
    {
        m_model.connected = true;
        m_model.sources = {{1, QStringLiteral("mic"), false, false},
                           {2, QStringLiteral("speakers.monitor"), true, false}};
        m_model.defaultSourceName = QStringLiteral("mic");
        m_model.sinks = {{10, QStringLiteral("speakers"), QStringLiteral("Built-in Audio"),
                          QStringLiteral("internal"), QStringLiteral("pci"),
                          QStringLiteral("analog-output-speaker"), QStringLiteral("Speakers")},
                         {11, QStringLiteral("usb"), QStringLiteral("USB Headset"),
                          QStringLiteral("headset"), QStringLiteral("usb"), QString(), QString()}};
        m_model.defaultSinkName = QStringLiteral("speakers");
    }
    AudioServerModel model() const override { return m_model; }
    void setDefaultSink(const QString &name) override { m_model.defaultSinkName = name; }

    // Changes only the first source's running flag; recording adds a single recording entry with
    // the given resample method, and stopping clears all recordings.
    void setRecording(bool recording, const QString &resample = QStringLiteral("speex-float-1"))
    {
        m_model.sources[0].running = recording;
        m_model.recordings.clear();
        if (recording)
            m_model.recordings.append({5, 1, resample});
    }
    // Changes the active port of the first sink only.
    void setPort(const QString &port, const QString &description)
    {
        m_model.sinks[0].activePort = port;
        m_model.sinks[0].activePortDescription = description;
    }
    // Public so tests can edit the model and then ask the service to refresh.
    AudioServerModel m_model;
};

/** Video devices that the test opens and closes. */
class FakeCameraWatch final : public CameraDeviceWatch
{
public:
    // Always reports success and records that it was started.
    bool start() override { return started = true; }
    void stop() override { started = false; }
    bool isAvailable() const override { return available; }
    int holderCount() const override { return holders; }
    // Each open or close moves the holder count by one and emits deviceActivity so listeners read
    // holderCount again.
    void open()
    {
        ++holders;
        emit deviceActivity();
    }
    void close()
    {
        --holders;
        emit deviceActivity();
    }
    bool started = false;
    bool available = true;
    int holders = 0;
};

/** Now-playing values set by the test; refresh() only counts. */
class FakeNowPlaying final : public NowPlayingSource
{
public:
    std::optional<QString> title() const override { return m_title; }
    std::optional<QString> artist() const override { return m_artist; }
    bool isPlaying() const override { return m_playing; }
    // Only counts calls, so tests can check how often a refresh was asked for; values change only
    // through set.
    void refresh() override { ++refreshes; }
    // Replaces all three values and then emits a single change signal.
    void set(std::optional<QString> title, std::optional<QString> artist, bool playing)
    {
        m_title = std::move(title);
        m_artist = std::move(artist);
        m_playing = playing;
        emit islandNowPlayingDidChange();
    }
    std::optional<QString> m_title;
    std::optional<QString> m_artist;
    bool m_playing = false;
    int refreshes = 0;
};

// A notification bus whose state the test switches; start and stop do nothing.
class FakeBusMonitor final : public NotificationBusMonitor
{
public:
    void start() override {}
    void stop() override {}
    State state() const override { return m_state; }
    void set(State state)
    {
        m_state = state;
        emit stateChanged();
    }
    State m_state = State::stopped;
};

/** The activity store, the interaction state and the manager on virtual time. */
struct IslandDataRig
{
    IslandDataRig()
    {
        settings.eventCameraEnabled = true;
        settings.eventNotificationsEnabled = true;
        // The policy and interaction read settings through lambdas, so a test can change settings
        // after construction.
        policy = std::make_unique<IslandAnimationPolicy>([this] { return settings; }, nullptr);
        interaction = std::make_unique<IslandStateManager>(
            scheduler, *policy, [this] { return settings.notificationDurationSeconds; });
        // Built in dependency order: the store needs the interaction state, and the manager needs
        // the store, the interaction and the backends.
        store = std::make_unique<DynamicIslandStateManager>(viewModel, *interaction, clock);
        SystemEventBackends backends{&audio, &camera,     &nowPlaying,
                                     &feed,  &busMonitor, [this] { return sessionBus; }};
        manager = std::make_unique<SystemEventManager>(
            backends, *store, *interaction, [this] { return settings; }, scheduler);
    }
    // Destroys the manager first, before the store, interaction and fakes it refers to.
    ~IslandDataRig() { manager.reset(); }

    void advance(std::chrono::milliseconds by) { scheduler.advance(by); }
    QList<IslandActivity> activities() const { return store->persistentActivities(); }
    // Linear search by id over a copy of the persistent list; nullopt when absent.
    std::optional<IslandActivity> activity(const QString &id) const
    {
        for (const IslandActivity &a : store->persistentActivities())
            if (a.id == id)
                return a;
        return std::nullopt;
    }

    DynamicIslandSettingsSnapshot settings;
    bool sessionBus = true;
    ManualClock clock;
    // Declared after the clock it is built from, so declaration order keeps the clock alive and
    // initialised first.
    ManualScheduler scheduler{clock};
    FakeAudioBackend audio;
    FakeCameraWatch camera;
    FakeNowPlaying nowPlaying;
    IslandNotificationFeed feed;
    FakeBusMonitor busMonitor;
    IslandSystemEventViewModel viewModel;
    // Filled in the constructor body rather than the member list, because each needs objects
    // declared before it.
    std::unique_ptr<IslandAnimationPolicy> policy;
    std::unique_ptr<IslandStateManager> interaction;
    std::unique_ptr<DynamicIslandStateManager> store;
    std::unique_ptr<SystemEventManager> manager;
};

} // namespace norv::test
