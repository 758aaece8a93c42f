#include "integration/island/data/PulseDaemon.h"
#include "unit/island/data/IslandDataFakes.h"

#include "core/common/QtTimerScheduler.h"
#include "core/island/data/IslandAudioOutputService.h"
#include "platform/linux/island/data/PulseAudioBackend.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

/** The activity store and the manager on real time and a real PulseAudio backend. */
struct LiveRig
{
    LiveRig()
    {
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
    ~LiveRig() { manager.reset(); }
    bool micShown() const
    {
        for (const IslandActivity &a : store->persistentActivities())
            if (a.id == islandActivityID::microphone())
                return true;
        return false;
    }

    DynamicIslandSettingsSnapshot settings;
    QtTimerScheduler scheduler;
    PulseAudioBackend audio;
    test::FakeNowPlaying nowPlaying;
    IslandNotificationFeed feed;
    IslandSystemEventViewModel viewModel;
    std::unique_ptr<IslandAnimationPolicy> policy;
    std::unique_ptr<IslandStateManager> interaction;
    std::unique_ptr<DynamicIslandStateManager> store;
    std::unique_ptr<SystemEventManager> manager;
};

/** Milliseconds until `pred` holds (at most 5 s; -1 when it never did). */
template <typename Pred> qint64 msUntil(Pred pred)
{
    QElapsedTimer since;
    since.start();
    return test::processEventsUntil(pred) ? since.elapsed() : -1;
}

} // namespace

TEST(PulseAudioIntegration, NoServerNeitherBlocksNorCrashes)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/norv/native");
    QElapsedTimer since;
    since.start();
    {
        PulseAudioBackend backend;
        EXPECT_FALSE(backend.model().connected);
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_FALSE(backend.model().connected);
    }
    EXPECT_LT(since.elapsed(), 1500);
    qunsetenv("PULSE_SERVER");
}

TEST(PulseAudioIntegration, MicrophoneFollowsARecorderOfTheDefaultSourceOnly)
{
    test::PulseDaemon daemon;
    ASSERT_TRUE(daemon.isUp()) << "pulseaudio did not start";
    LiveRig rig;
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }));
    rig.manager->start();
    EXPECT_TRUE(rig.manager->providerStatuses()[0].isSupported);
    EXPECT_FALSE(rig.micShown());

    {
        test::PulseDaemon::Recorder monitorRecorder(QStringLiteral("speakers.monitor"));
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_FALSE(rig.micShown()) << "a sink's monitor is not a microphone";
    }

    auto recorder = std::make_unique<test::PulseDaemon::Recorder>(QStringLiteral("mic"));
    const qint64 shownAfter = msUntil([&] { return rig.micShown(); });
    EXPECT_GE(shownAfter, 0);
    EXPECT_LE(shownAfter, 1200) << "recorder start plus at most one 0.8 s tick";
    recorder.reset();
    const qint64 goneAfter = msUntil([&] { return !rig.micShown(); });
    EXPECT_GE(goneAfter, 0);
    EXPECT_LE(goneAfter, 1000);

    // The monitor as the default source still never counts.
    ASSERT_EQ(daemon.pactl({"set-default-source", "speakers.monitor"}).first, 0);
    test::PulseDaemon::Recorder monitorRecorder(QStringLiteral("speakers.monitor"));
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(rig.micShown());
}

TEST(PulseAudioIntegration, DefaultSinkChangeShowsTheBannerAndOutputsSwitchTheServer)
{
    test::PulseDaemon daemon;
    ASSERT_TRUE(daemon.isUp());
    LiveRig rig;
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }));
    rig.manager->start();
    QEventLoop loop;
    QTimer::singleShot(1200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(rig.store->transientBanner());

    ASSERT_EQ(daemon.pactl({"set-default-sink", "headset"}).first, 0);
    ASSERT_TRUE(test::processEventsUntil([&] { return bool(rig.store->transientBanner()); }));
    EXPECT_EQ(rig.store->transientBanner()->title, QStringLiteral("USB Headset connected"));

    IslandAudioOutputService outputs(rig.audio);
    ASSERT_EQ(outputs.devices().size(), 2); // sinks only, the null source is not listed
    std::optional<quint32> speakers;
    for (const AudioOutputDevice &device : outputs.devices()) {
        if (device.name == QStringLiteral("Built-in Speakers"))
            speakers = device.id;
        if (device.name == QStringLiteral("USB Headset")) {
            EXPECT_EQ(device.systemImage(), QStringLiteral("headphones"));
        }
    }
    ASSERT_TRUE(speakers);
    EXPECT_NE(outputs.defaultDeviceID(), speakers);
    outputs.setDefaultOutput(*speakers);
    EXPECT_EQ(outputs.defaultDeviceID(), speakers);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return daemon.pactl({"get-default-sink"}).second.trimmed() == "speakers"; }));
    outputs.setDefaultOutput(9999); // unknown: silently nothing
    EXPECT_EQ(outputs.defaultDeviceID(), speakers);
}

TEST(PulseAudioIntegration, ServerRestartIsFoundAgain)
{
    test::PulseDaemon daemon;
    ASSERT_TRUE(daemon.isUp());
    LiveRig rig;
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }));
    rig.manager->start();

    daemon.stop();
    EXPECT_TRUE(test::processEventsUntil([&] { return !rig.audio.model().connected; }));
    ASSERT_TRUE(daemon.start());
    EXPECT_TRUE(test::processEventsUntil([&] { return rig.audio.model().connected; }));

    test::PulseDaemon::Recorder recorder(QStringLiteral("mic"));
    EXPECT_GE(msUntil([&] { return rig.micShown(); }), 0);
}
