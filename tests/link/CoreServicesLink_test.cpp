// Builds every core service the application creates, on fakes, in a program that links nothing
// but norv_core (every object of it, see tests/CMakeLists.txt). It fails to link if any core
// code needs a Linux backend, Qt Widgets or Qt GUI, and fails to run if a service still reaches
// for a process-wide instance instead of what it was given.

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/cleaner/OpenFilesSource.h"
#include "core/common/NavigationState.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/audio/IslandAudioOutputService.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/events/SystemEventManager.h"
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/IslandMediaTransport.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "core/island/data/media/NowPlayingReader.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "support/ManualTime.h"
#include "unit/devicecontrol/DeviceControlFakes.h"
#include "unit/island/data/IslandDataFakes.h"
#include "unit/monitor/MonitorFakes.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace norv {
namespace {

class SilentReader final : public NowPlayingReader
{
public:
    void read(std::function<void(NowPlayingSnapshot)> done) override { done({}); }
};

class NoCalendars final : public CalendarFileParser
{
public:
    Result parse(const QString &, const QDateTime &, const QDateTime &, int,
                 CalendarLoadBudget &) const override
    {
        return {};
    }
};

class NoOpenFiles final : public OpenFilesSource
{
public:
    FileIdentitySet openFiles() const override { return {}; }
};

/** The application's core services in its creation order, each on fakes. */
struct CoreServices
{
    test::ManualClock clock;
    test::ManualScheduler scheduler{clock};
    QTemporaryDir home;
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration islandConfig{*store};
    AppConfiguration config{*store,
                            [this]() -> DynamicIslandConfiguration & { return islandConfig; }};
    NavigationState navigation;
    DiagnosticsStore diagnostics{clock};
    IslandNotificationFeed notifications;
    devicetest::FakePermissions permissions;
    std::shared_ptr<devicetest::FakeTapFactory> taps =
        std::make_shared<devicetest::FakeTapFactory>();
    InputLockService inputLock{permissions, taps, scheduler, clock, config};
    test::FakeSensors smc;
    test::FakeReader monitorReader;
    test::FakeExecutor reclaimExecutor;
    int samplesHandedToReclaim = 0;
    MemoryReclaimService reclaim{
        reclaimExecutor,
        {[this] { monitor.refresh(); }, [this] { return monitor.memorySnapshotForReclaim(); }},
        scheduler,
        clock};
    SystemMonitorService monitor{monitorReader, smc, scheduler,
                                 [this](const MemorySnapshot &memory) {
                                     ++samplesHandedToReclaim;
                                     reclaim.evaluateThreshold(memory);
                                 }};
    IslandAnimationPolicy animationPolicy{[this] { return islandConfig.appliedSnapshot(); }};
    IslandStateManager islandState{scheduler, animationPolicy,
                                   [this] { return config.islandNotificationDurationSeconds(); }};
    // After the first frame.
    FanControlService fans{smc, *store, scheduler};
    CleanerHistoryStore cleanerHistory{*store, clock};
    CleanerEngine cleaner{*store,
                          cleanerHistory,
                          clock,
                          CleanerLocations::forHome(home.path(), {}),
                          std::make_shared<NoOpenFiles>(),
                          0};
    test::RecordingHotKeyBackend hotKeys;
    GlobalShortcutManager shortcuts{*store, hotKeys};
    // The island's data.
    IslandSystemEventViewModel systemEvents;
    DynamicIslandStateManager activities{systemEvents, islandState, clock};
    IslandNookStore nook{*store, scheduler};
    test::FakeAudioBackend audio;
    IslandAudioOutputService outputs{audio};
    SilentReader players;
    NowPlayingMonitor nowPlaying{scheduler, &players, nullptr,
                                 [](const QByteArray &) { return QVariant(); }};
    IslandMediaTransport transport{scheduler,
                                   {[] { return std::optional<QString>(); }, nullptr,
                                    [](MediaCommand) {}, [] {},
                                    [this] { nowPlaying.requestPoll(); }}};
    test::FakeCameraWatch camera;
    test::FakeBusMonitor busMonitor;
    SystemEventManager systemEventManager{
        SystemEventBackends{&audio, &camera, &nowPlaying, &notifications, &busMonitor,
                            [] { return true; }},
        activities, islandState, [this] { return islandConfig.appliedSnapshot(); }, scheduler};
    IslandCalendarReader calendar{*store, std::make_shared<NoCalendars>(), home.path(), clock};
};

TEST(CoreServicesLink, TheApplicationsCoreServicesWorkOnWhatTheyAreGiven)
{
    CoreServices core;
    // The monitor samples its reader and hands every sample on to the reclaim service.
    const int before = core.samplesHandedToReclaim;
    core.monitor.refresh();
    EXPECT_EQ(core.samplesHandedToReclaim, before + 1);
    // The shortcuts registered on the given hot-key backend, not on a process-wide one.
    EXPECT_FALSE(core.hotKeys.registered.isEmpty());
    // The island's sources report through the given backends.
    EXPECT_FALSE(core.systemEventManager.providerStatuses().isEmpty());
}

} // namespace
} // namespace norv
