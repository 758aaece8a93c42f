/*
 * Runs the island's audio path against a private PulseAudio daemon. Each test sets up a
 * `PulseDaemon` first, so `PULSE_SERVER` is already set when the `PulseAudioBackend` inside
 * `LiveRig` is built. A server change reaches the test as a new backend model, published to this
 * thread while events are processed. The island only reacts when the manual scheduler is advanced
 * by a provider's interval. So every check follows the same order: change the server, wait until
 * `model()` shows the change, advance one tick, then read the store.
 */
#include "integration/island/data/PulseDaemon.h"
#include "unit/island/data/IslandDataFakes.h"

#include "core/island/data/audio/AudioDeviceActivityProvider.h"
#include "core/island/data/audio/IslandAudioOutputService.h"
#include "core/island/data/audio/MicrophoneActivityProvider.h"
#include "core/island/presentation/IslandActivityText.h"
#include "platform/linux/island/data/PulseAudioBackend.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

/**
 * The activity store and the manager on a real PulseAudio backend. The island's timers run on
 * virtual time: a test waits until the backend has seen a change, then moves time one tick on.
 */
struct LiveRig
{
    // Objects are built in dependency order: policy, then interaction (which needs the policy),
    // then the store (which needs the view model and interaction), then the manager (which needs
    // all of these plus the backends).
    LiveRig()
    {
        // The lambda returns `settings` by value on each call, so later edits to `settings` are
        // seen by every reader.
        policy = std::make_unique<IslandAnimationPolicy>([this] { return settings; }, nullptr);
        interaction = std::make_unique<IslandStateManager>(
            scheduler, *policy, [this] { return settings.notificationDurationSeconds; });
        store =
            std::make_unique<DynamicIslandStateManager>(viewModel, *interaction, Clock::system());
        SystemEventBackends backends{&audio, nullptr, &nowPlaying,
                                     &feed,  nullptr, [] { return false; }};
        manager = std::make_unique<SystemEventManager>(
            backends, *store, *interaction, [this] { return settings; }, scheduler);
    }
    // The manager is destroyed first, while the store, interaction, scheduler and backends it was
    // given are all still alive.
    ~LiveRig() { manager.reset(); }
    // Scans the store's persistent activities for the microphone ID. It returns true at the first
    // match and false when the list is empty.
    bool micShown() const
    {
        for (const IslandActivity &a : store->persistentActivities())
            if (a.id == islandActivityID::microphone())
                return true;
        return false;
    }

    // Plain members are declared before the `unique_ptr`s that refer to them. They are therefore
    // built before those objects and destroyed after them.
    DynamicIslandSettingsSnapshot settings;
    test::ManualScheduler scheduler;
    // Connects to the server named by `PULSE_SERVER`; every test here sets that variable before
    // the rig exists.
    PulseAudioBackend audio;
    test::FakeNowPlaying nowPlaying;
    IslandNotificationFeed feed;
    IslandSystemEventViewModel viewModel;
    std::unique_ptr<IslandAnimationPolicy> policy;
    std::unique_ptr<IslandStateManager> interaction;
    std::unique_ptr<DynamicIslandStateManager> store;
    std::unique_ptr<SystemEventManager> manager;
};

/** Waits until the backend's model satisfies `pred`. */
template <typename Pred> bool serverShows(const PulseAudioBackend &audio, Pred pred)
{
    // Gives up after 30 s and returns false, which lets callers wrap the wait in `ASSERT_TRUE`.
    return test::processEventsUntil([&] { return pred(audio.model()); }, 30s);
}

/** The model has a recording stream on the source named `name`. */
bool recordsFrom(const AudioServerModel &model, const QString &name)
{
    // Finds the source by name first, then looks for a recording stream whose `sourceIndex` equals
    // that source's index. It returns false when no source has that name, or when the source has
    // no stream.
    for (const AudioSourceInfo &source : model.sources)
        if (source.name == name)
            for (const AudioRecordingStream &stream : model.recordings)
                if (stream.sourceIndex == source.index)
                    return true;
    return false;
}

} // namespace

// Points the backend at a socket that cannot exist, so every connection attempt fails.
TEST(PulseAudioIntegration, NoServerNeitherBlocksNorCrashes)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/norv/native");
    QElapsedTimer since;
    since.start();
    {
        PulseAudioBackend backend;
        // The model reports not connected straight after construction, before any attempt has been
        // published.
        EXPECT_FALSE(backend.model().connected);
        // The failed attempt is handed to this thread like any model.
        EXPECT_TRUE(test::processEventsUntil([&] { return backend.publishedModels() >= 1; }, 30s));
        EXPECT_FALSE(backend.model().connected);
    }
    // The elapsed time covers construction, the wait and destruction. It shows that none of these
    // waits on the missing server.
    const qint64 ms = since.elapsed();
    EXPECT_LT(ms, 30000) << "took " << ms << " ms";
    qunsetenv("PULSE_SERVER");
}

TEST(PulseAudioIntegration, MicrophoneFollowsARecorderOfTheDefaultSourceOnly)
{
    test::PulseDaemon daemon;
    ASSERT_TRUE(daemon.isUp()) << "pulseaudio did not start";
    LiveRig rig;
    // The manager is started only once the backend is connected, so the providers see a live
    // server from their first poll.
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }, 30s));
    rig.manager->start();
    EXPECT_TRUE(rig.manager->providerStatuses()[0].isSupported);
    EXPECT_FALSE(rig.micShown());
    // A single `advance(tick)` lets the microphone provider poll once.
    const auto tick = MicrophoneActivityProvider::kInterval;

    {
        // Records from the speakers sink's monitor source. Because of the scope, this recorder is
        // killed before the microphone recorder starts.
        test::PulseDaemon::Recorder monitorRecorder(QStringLiteral("speakers.monitor"));
        ASSERT_TRUE(serverShows(rig.audio, [](const AudioServerModel &m) {
            return recordsFrom(m, QStringLiteral("speakers.monitor"));
        }));
        // Time moves only after the model shows the stream, so the poll runs with the stream
        // present.
        rig.scheduler.advance(tick);
        EXPECT_FALSE(rig.micShown()) << "a sink's monitor is not a microphone";
    }

    // Held in a `unique_ptr` so the recorder can be killed partway through the test with
    // `reset()`.
    auto recorder = std::make_unique<test::PulseDaemon::Recorder>(QStringLiteral("mic"));
    ASSERT_TRUE(serverShows(rig.audio,
                            [](const AudioServerModel &m) { return m.defaultInputRecording(); }));
    rig.scheduler.advance(tick);
    EXPECT_TRUE(rig.micShown()) << "the microphone is shown within one tick";
    // Killing `parec` ends the recording stream. The following wait makes sure the backend has
    // seen it go before time moves.
    recorder.reset();
    ASSERT_TRUE(serverShows(rig.audio,
                            [](const AudioServerModel &m) { return !m.defaultInputRecording(); }));
    rig.scheduler.advance(tick);
    EXPECT_FALSE(rig.micShown()) << "the microphone is dropped within one tick";

    // The monitor as the default source still never counts.
    ASSERT_EQ(daemon.pactl({"set-default-source", "speakers.monitor"}).first, 0);
    // This recorder lives until the end of the test.
    test::PulseDaemon::Recorder monitorRecorder(QStringLiteral("speakers.monitor"));
    ASSERT_TRUE(serverShows(rig.audio, [](const AudioServerModel &m) {
        // Waits for both the new default name and the stream, so the poll sees the monitor both as
        // the default source and as recorded.
        return m.defaultSourceName == QStringLiteral("speakers.monitor") &&
               recordsFrom(m, QStringLiteral("speakers.monitor"));
    }));
    rig.scheduler.advance(tick);
    EXPECT_FALSE(rig.micShown());
}

TEST(PulseAudioIntegration, DefaultSinkChangeShowsTheBannerAndOutputsSwitchTheServer)
{
    test::PulseDaemon daemon;
    ASSERT_TRUE(daemon.isUp());
    LiveRig rig;
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }, 30s));
    rig.manager->start();
    const auto tick = AudioDeviceActivityProvider::kInterval;
    // The first poll records the current default sink as its baseline, which is why no banner is
    // shown.
    rig.scheduler.advance(tick);
    EXPECT_FALSE(rig.store->transientBanner()) << "the output at start is not news";

    // A zero exit code from `pactl` means the daemon accepted the new default.
    ASSERT_EQ(daemon.pactl({"set-default-sink", "headset"}).first, 0);
    ASSERT_TRUE(serverShows(rig.audio, [](const AudioServerModel &m) {
        return m.defaultSinkName == QStringLiteral("headset");
    }));
    rig.scheduler.advance(tick);
    ASSERT_TRUE(rig.store->transientBanner());
    // The title is built from the sink's `device.description` set in the daemon's script, here
    // "USB Headset".
    EXPECT_EQ(islandActivityText::title(*rig.store->transientBanner(), QLocale(QLocale::English)),
              QStringLiteral("USB Headset connected"));

    IslandAudioOutputService outputs(rig.audio);
    ASSERT_EQ(outputs.devices().size(), 2); // sinks only, the null source is not listed
    // Found by the speakers sink's description. It stays empty if no listed device carries that
    // name.
    std::optional<quint32> speakers;
    for (const AudioOutputDevice &device : outputs.devices()) {
        if (device.name == QStringLiteral("Built-in Speakers"))
            speakers = device.id;
        if (device.name == QStringLiteral("USB Headset")) {
            EXPECT_EQ(device.iconName(), QStringLiteral("audio-headphones"));
        }
    }
    ASSERT_TRUE(speakers);
    // `headset` is still the default, so the speakers ID differs from the current default.
    EXPECT_NE(outputs.defaultDeviceID(), speakers);
    outputs.setDefaultOutput(*speakers);
    // `defaultDeviceID()` changes at once, before the server has confirmed anything.
    EXPECT_EQ(outputs.defaultDeviceID(), speakers);
    // The server side is then checked by polling `pactl get-default-sink` until it prints
    // `speakers`.
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return daemon.pactl({"get-default-sink"}).second.trimmed() == "speakers"; }));
    outputs.setDefaultOutput(9999); // unknown: silently nothing
    // The ID stays at the speakers after the unknown request.
    EXPECT_EQ(outputs.defaultDeviceID(), speakers);
}

TEST(PulseAudioIntegration, ServerRestartIsFoundAgain)
{
    test::PulseDaemon daemon;
    ASSERT_TRUE(daemon.isUp());
    LiveRig rig;
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }, 30s));
    rig.manager->start();

    // Kills the daemon and deletes its socket, which the backend must notice as a disconnect.
    daemon.stop();
    ASSERT_TRUE(test::processEventsUntil([&] { return !rig.audio.model().connected; }, 30s));
    // Restarts with the same directory, script and socket path, so the backend can find the server
    // again without new settings.
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }, 30s));

    // Recording only after the reconnect shows that the microphone path works on the new
    // connection.
    test::PulseDaemon::Recorder recorder(QStringLiteral("mic"));
    ASSERT_TRUE(serverShows(rig.audio,
                            [](const AudioServerModel &m) { return m.defaultInputRecording(); }));
    rig.scheduler.advance(MicrophoneActivityProvider::kInterval);
    EXPECT_TRUE(rig.micShown());
}
