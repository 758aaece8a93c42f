/*
 * Tests InputLockService on the fake rig: switching locks on and off, permission checks and
 * polling, the automatic unlock, tap failures, the Super-hold emergency gesture and the event
 * decision table. Two kinds of time are used: `rig.scheduler.advance()` fires the main thread's
 * timers, while `rig.clock.advance()` only moves the time the tap thread reads. Results from the
 * tap thread reach the service through the event loop, so tests that wait on them call
 * test::processEventsUntil(); tests on a stalled main thread instead wait on the fake's counters,
 * which never run events.
 */
#include "unit/devicecontrol/DeviceControlTestRig.h"

#include "core/devicecontrol/EmergencyGesture.h"

#include "support/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <optional>

namespace norv {
namespace {

using namespace std::chrono_literals;
using devicetest::DeviceControlRig;
using Kind = InputLockState::Kind;

class InputLockServiceTest : public ::testing::Test
{
protected:
    DeviceControlRig rig;
    InputLockService &service = *rig.service;
    // Read before any test moves the clock, so expiry times can be measured from it.
    QDateTime start = rig.clock.now();
};

TEST_F(InputLockServiceTest, SwitchOnActivatesOnlyWithBothPermissions)
{
    struct Case
    {
        bool accessibility;
        bool inputMonitoring;
        InputLockState expected;
    };
    const QDateTime due = start.addSecs(300);
    // permissionRequired() takes the missing permissions, accessibility first: accessibility off
    // with input monitoring on gives (true, false). Without a setting, the active lock expires 300
    // s after it starts.
    const Case cases[] = {
        {true, true, InputLockState::active(InputLockMode::keyboard, due)},
        {false, true, InputLockState::permissionRequired(true, false)},
        {true, false, InputLockState::permissionRequired(false, true)},
        {false, false, InputLockState::permissionRequired(true, true)},
    };
    for (const Case &c : cases) {
        // A fresh rig per case, because the shared fixture's service would keep the previous
        // case's switch and run.
        DeviceControlRig fresh;
        fresh.permissions.accessibility = c.accessibility;
        fresh.permissions.inputMonitoring = c.inputMonitoring;
        fresh.service->setKeyboardLock(true);
        SCOPED_TRACE(testing::Message() << c.accessibility << "/" << c.inputMonitoring);
        EXPECT_EQ(fresh.service->state(), c.expected);
        // The switch stays on whether or not the lock could start.
        EXPECT_TRUE(fresh.service->keyboardLocked());
        // A tap run is started only when both permissions are granted.
        EXPECT_EQ(fresh.service->tapRunner().currentRun() != 0,
                  c.accessibility && c.inputMonitoring);
    }
}

TEST_F(InputLockServiceTest, LocksUnlocksAndFailuresReachTheDiagnosticsLogOnceEach)
{
    const struct
    {
        const char *name;
        std::function<void(DeviceControlRig &)> act;
        QStringList keys;
    } cases[] = {
        {"keyboard, then trackpad, then unlock",
         [](DeviceControlRig &r) {
             r.service->setKeyboardLock(true);
             r.service->setTrackpadLock(true);
             r.service->unlockAll();
             // The second unlockAll() finds nothing locked, so "unlocked" is logged just once;
             // switching keyboard to trackpad logs both locks without an unlock between them.
             r.service->unlockAll();
         },
         {"diag.event.locked.keyboard", "diag.event.locked.trackpad", "diag.event.unlocked"}},
        {"missing permission",
         [](DeviceControlRig &r) {
             r.permissions.inputMonitoring = false;
             r.service->setKeyboardLock(true);
         },
         {"diag.event.lockNeedsPermission"}},
        {"devices not taken",
         [](DeviceControlRig &r) {
             r.taps->failOpen = true;
             r.service->setKeyboardLock(true);
             // The lock is logged as soon as it is asked for; the failure is logged only after the
             // tap thread's report reaches the main thread, hence the wait for `unavailable`.
             ASSERT_TRUE(test::processEventsUntil(
                 [&] { return r.service->state().kind == Kind::unavailable; }));
         },
         {"diag.event.locked.keyboard", "diag.event.lockFailed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceControlRig fresh;
        c.act(fresh);
        EXPECT_EQ(fresh.diagnostics.keys(), c.keys);
        for (const auto &event : fresh.diagnostics.events())
            EXPECT_EQ(event.category, NorvLogCategory::device);
    }
}

TEST_F(InputLockServiceTest, TrackpadSwitchReplacesTheKeyboardLock)
{
    service.setKeyboardLock(true);
    service.setTrackpadLock(true);
    // The two switches are exclusive: turning one on turns the other off and changes the active
    // mode.
    EXPECT_FALSE(service.keyboardLocked());
    EXPECT_TRUE(service.trackpadLocked());
    EXPECT_EQ(service.state().kind, Kind::active);
    EXPECT_EQ(service.state().mode, InputLockMode::trackpad);

    service.setKeyboardLock(true);
    EXPECT_TRUE(service.keyboardLocked());
    EXPECT_FALSE(service.trackpadLocked());
    EXPECT_EQ(service.state().mode, InputLockMode::keyboard);

    // With the trackpad switch already off, turning keyboard off leaves nothing wanted, so the
    // service goes idle and the tap run ends with no devices held.
    service.setKeyboardLock(false);
    EXPECT_EQ(service.state(), InputLockState::idle());
    EXPECT_TRUE(service.tapRunner().waitUntilIdle(2s));
    EXPECT_EQ(rig.taps->counters().openNow, 0);
}

TEST_F(InputLockServiceTest, RevokedPermissionIsSeenWithinOnePollAndRegainedOneRelocks)
{
    service.startPermissionPolling();
    service.setKeyboardLock(true);
    ASSERT_EQ(service.state().kind, Kind::active);

    rig.permissions.inputMonitoring = false;
    // Polling runs every second: at 999 ms the revoked permission is not seen yet, at 1000 ms it
    // is.
    rig.scheduler.advance(999ms);
    EXPECT_EQ(service.state().kind, Kind::active);
    rig.scheduler.advance(1ms);
    EXPECT_EQ(service.state(), InputLockState::permissionRequired(false, true));
    // The switch stays on while permission is missing, which is what lets the next poll relock
    // without being asked again.
    EXPECT_TRUE(service.keyboardLocked());

    rig.permissions.inputMonitoring = true;
    rig.scheduler.advance(1000ms);
    EXPECT_EQ(service.state().kind, Kind::active);
    EXPECT_EQ(service.state().mode, InputLockMode::keyboard);

    service.stopPermissionPolling();
    rig.permissions.accessibility = false;
    rig.scheduler.advance(5s);
    // After stopPermissionPolling() no timer checks permissions, so even a revoked permission
    // leaves the active state alone.
    EXPECT_EQ(service.state().kind, Kind::active) << "no poll runs once the screen is gone";
}

TEST_F(InputLockServiceTest, CheckAgainActivatesAWantedLockOnceGranted)
{
    rig.permissions.inputMonitoring = false;
    service.setTrackpadLock(true);
    ASSERT_EQ(service.state(), InputLockState::permissionRequired(false, true));
    rig.permissions.inputMonitoring = true;
    // A manual check does what a poll would: with the lock still wanted and both permissions back,
    // it activates.
    service.refreshPermissionState();
    EXPECT_EQ(service.state().kind, Kind::active);
    EXPECT_EQ(service.state().mode, InputLockMode::trackpad);
}

TEST_F(InputLockServiceTest, RefreshWithoutAWantedLockChangesNothing)
{
    QSignalSpy spy(&service, &InputLockService::stateChanged);
    rig.permissions.accessibility = false;
    service.refreshPermissionState();
    EXPECT_EQ(service.state(), InputLockState::idle());
    // With no lock wanted, a refresh leaves the state idle and emits no stateChanged, even though
    // a permission changed.
    EXPECT_EQ(spy.count(), 0);
}

// A poll that re-created a running lock every second would push the automatic unlock back each
// time, so a lock left with the device screen open would never end by itself.
TEST_F(InputLockServiceTest, PermissionPollKeepsTheAutomaticUnlockCountdown)
{
    rig.config->setDeviceAutoUnlockSeconds(10);
    service.startPermissionPolling();
    service.setKeyboardLock(true);
    const InputLockState locked = service.state();
    const quint64 run = service.tapRunner().currentRun();

    // Nine polls happen in these 9 s; the state, including its expiry, and the run number must
    // stay as they were.
    rig.scheduler.advance(9s);
    EXPECT_EQ(service.state(), locked);
    EXPECT_EQ(service.tapRunner().currentRun(), run) << "the tap was restarted by the poll";
    // The tenth second hits the 10 s deadline set at lock time, which ends the lock and turns its
    // switch off.
    rig.scheduler.advance(1s);
    EXPECT_EQ(service.state(), InputLockState::idle());
    EXPECT_FALSE(service.keyboardLocked());
}

TEST_F(InputLockServiceTest, AutomaticUnlockFollowsTheSetting)
{
    struct Case
    {
        qint64 seconds;
        std::optional<qint64> expiresAfterSeconds; // also when the lock ends
    };
    // Zero and negative settings mean no automatic unlock; the largest qint64 is capped at
    // kMaxAutoUnlockSeconds.
    const Case cases[] = {
        {300, 300},
        {1, 1},
        {0, std::nullopt},
        {-5, std::nullopt},
        {std::numeric_limits<qint64>::max(), InputLockService::kMaxAutoUnlockSeconds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        DeviceControlRig fresh;
        fresh.config->setDeviceAutoUnlockSeconds(c.seconds);
        const QDateTime lockedAt = fresh.clock.now();
        fresh.service->setKeyboardLock(true);
        const InputLockState state = fresh.service->state();
        ASSERT_EQ(state.kind, Kind::active);
        if (!c.expiresAfterSeconds) {
            EXPECT_FALSE(state.expiresAt.has_value());
            // Four hundred days of timers change nothing when there is no expiry.
            fresh.scheduler.advance(std::chrono::hours(24 * 400));
            EXPECT_EQ(fresh.service->state(), state);
            continue;
        }
        ASSERT_TRUE(state.expiresAt.has_value());
        EXPECT_EQ(lockedAt.secsTo(*state.expiresAt), *c.expiresAfterSeconds);
        // Longer spans only have their expiry time checked, without stepping the scheduler through
        // them.
        if (*c.expiresAfterSeconds > 3600)
            continue;
        // One millisecond before the deadline the lock is still active; at the deadline it is
        // idle, e.g. 300 s - 1 ms active, 300 s idle.
        fresh.scheduler.advance(std::chrono::seconds(*c.expiresAfterSeconds) - 1ms);
        EXPECT_EQ(fresh.service->state().kind, Kind::active);
        fresh.scheduler.advance(1ms);
        EXPECT_EQ(fresh.service->state(), InputLockState::idle());
    }
}

TEST_F(InputLockServiceTest, SettingIsReadAgainAtEveryActivation)
{
    rig.config->setDeviceAutoUnlockSeconds(60);
    service.setKeyboardLock(true);
    service.unlockAll();
    rig.config->setDeviceAutoUnlockSeconds(0);
    // The second activation reads the new setting of 0, so no expiry is set and 120 s of timers,
    // past the old 60 s, leave it locked.
    service.setKeyboardLock(true);
    EXPECT_FALSE(service.state().expiresAt.has_value());
    rig.scheduler.advance(120s);
    EXPECT_TRUE(service.keyboardLocked());
}

TEST_F(InputLockServiceTest, TapFailureEndsUnavailableUntilTheAutomaticUnlock)
{
    rig.taps->failOpen = true;
    rig.config->setDeviceAutoUnlockSeconds(30);
    QStringList logged;
    // The message handler must be a plain function pointer, so the lambda cannot capture; it
    // reaches the list through this static pointer.
    static QStringList *sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            // Only critical messages in the "norv.device" category are kept.
            if (type == QtCriticalMsg && QLatin1String(context.category) == "norv.device")
                sink->append(message);
        });

    service.setKeyboardLock(true);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return service.state().kind == Kind::unavailable; }));
    // The previous handler is restored before any assertion can return early from the test.
    qInstallMessageHandler(previous);

    EXPECT_EQ(service.state(), InputLockState::unavailable(QStringLiteral("device.tap.failed")));
    EXPECT_FALSE(service.keyboardLocked());
    EXPECT_FALSE(service.trackpadLocked());
    // Exactly one critical message is logged for the failed tap.
    EXPECT_EQ(logged, QStringList{QStringLiteral("Event tap unavailable for input lock")});

    // A failure still keeps the automatic unlock timer: 30 s after locking, the unavailable state
    // turns idle, not before.
    rig.scheduler.advance(29s);
    EXPECT_EQ(service.state().kind, Kind::unavailable);
    rig.scheduler.advance(1s);
    EXPECT_EQ(service.state(), InputLockState::idle());
}

TEST_F(InputLockServiceTest, FailureOfAStoppedRunDoesNotOverrideTheUnlock)
{
    rig.taps->failOpen = true;
    rig.taps->openWaitsForGate = true;
    // The tap's open() blocks on the gate, so unlockAll() runs before the run fails; opening the
    // gate then lets the failure happen.
    service.setKeyboardLock(true);
    service.unlockAll();
    rig.taps->openGate();
    ASSERT_TRUE(service.tapRunner().waitUntilIdle(2s));
    // Waiting for the runner is not enough: any report it posted to the main thread is only
    // delivered by running events.
    QCoreApplication::processEvents();
    EXPECT_EQ(service.state(), InputLockState::idle());
}

TEST_F(InputLockServiceTest, UnlockAllWhenIdleChangesNothing)
{
    QSignalSpy state(&service, &InputLockService::stateChanged);
    QSignalSpy keyboard(&service, &InputLockService::keyboardLockedChanged);
    QSignalSpy trackpad(&service, &InputLockService::trackpadLockedChanged);
    service.unlockAll();
    EXPECT_EQ(service.state(), InputLockState::idle());
    EXPECT_EQ(state.count() + keyboard.count() + trackpad.count(), 0);
    // Unlocking when nothing is locked emits no signal and arms no timer.
    EXPECT_EQ(rig.scheduler.pendingTimers(), 0u);
}

TEST_F(InputLockServiceTest, StateAndSwitchSignalsOnlyOnChange)
{
    QSignalSpy state(&service, &InputLockService::stateChanged);
    QSignalSpy keyboard(&service, &InputLockService::keyboardLockedChanged);
    service.startPermissionPolling();
    service.setKeyboardLock(true);
    // Three seconds of polls with unchanged permissions must not emit again; the only signals come
    // from the switch-on itself.
    rig.scheduler.advance(3s);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(keyboard.count(), 1);
}

TEST_F(InputLockServiceTest, ReleasingTheServiceEndsTheLock)
{
    service.setKeyboardLock(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.taps->counters().openNow == 1; }));
    // Destroying the service ends the lock and lets the fake tap close, and at no point were two
    // taps open.
    rig.service.reset();
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.taps->counters().openNow == 0; }));
    EXPECT_EQ(rig.taps->counters().maxOpenAtOnce, 1);
}

// Super held (or not) over intervals of time, in milliseconds, looked at every 50 ms from 50 ms.
struct SuperPresses
{
    const char *name;
    std::vector<std::pair<qint64, qint64>> down; // [from, to)
    std::optional<qint64> unlocksAt;
};

class EmergencyGestureTest : public ::testing::TestWithParam<SuperPresses>
{};

TEST_P(EmergencyGestureTest, CompletesOnlyForTheRightSpanOfSamples)
{
    const SuperPresses &c = GetParam();
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    EmergencyGesture gesture;
    std::optional<qint64> unlockedAt;
    // Samples run from 50 ms to 8 s in 50 ms steps and stop at the first completion, so a gesture
    // can complete only once.
    for (qint64 t = 50; t <= 8000 && !unlockedAt; t += 50) {
        const bool down = std::any_of(c.down.begin(), c.down.end(), [t](const auto &range) {
            return t >= range.first && t < range.second;
        });
        if (gesture.sample(start.addMSecs(t), down))
            unlockedAt = t;
    }
    EXPECT_EQ(unlockedAt, c.unlocksAt);
}

// Held from 0 completes at 2850, 2.8 s after the first down sample at 50. Two single samples
// complete when 2.8 s or 2.9 s apart, not when 2.45 s or 3.55 s apart. Holds of 50..950 and
// 1500..2450 never complete, nor does 50..150 followed by 4000..4150.
INSTANTIATE_TEST_SUITE_P(
    Samples, EmergencyGestureTest,
    ::testing::Values(
        SuperPresses{"HeldFromTheStart", {{0, 100000}}, 2850},
        SuperPresses{
            "ShortPressThenAnotherAfterFourSeconds", {{0, 200}, {4000, 4200}}, std::nullopt},
        SuperPresses{"TwoSamplesTwoPointNineApart", {{50, 51}, {2950, 2951}}, 2950},
        SuperPresses{"TwoSamplesTwoPointEightApart", {{50, 51}, {2850, 2851}}, 2850},
        SuperPresses{"TwoSamplesTooClose", {{50, 51}, {2500, 2501}}, std::nullopt},
        SuperPresses{"TwoSamplesTooFarApartArePruned", {{50, 51}, {3600, 3601}}, std::nullopt},
        SuperPresses{"ShortHoldsNeverReachTheSpan", {{0, 1000}, {1500, 2500}}, std::nullopt},
        SuperPresses{"NeverPressed", {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The main thread is stalled in these tests: this thread neither runs events nor moves the
// scheduler (the main thread's timers) while it waits; only the clock that the tap thread reads
// moves. The devices must still be let go.
class StalledMainThreadTest : public InputLockServiceTest
{
protected:
    bool tapHoldsTheDevices()
    {
        // An open tap plus one look at Super shows the run has reached the loop in which it checks
        // Super.
        return rig.taps->waitUntil([](const auto &c) { return c.openNow == 1; }, 5s) &&
               rig.taps->waitForTicks(1, 5s);
    }
    bool devicesLetGo()
    {
        return rig.taps->waitUntil([](const auto &c) { return c.openNow == 0; }, 5s);
    }
};

TEST_F(StalledMainThreadTest, DeadlineLetsTheDevicesGoOnTheTapThread)
{
    rig.config->setDeviceAutoUnlockSeconds(60);
    service.setKeyboardLock(true);
    ASSERT_TRUE(tapHoldsTheDevices());

    // Only the tap thread's clock moves; two ticks make sure at least one look at Super begins
    // after the move, so a deadline check would have run.
    rig.clock.advance(59s);
    ASSERT_TRUE(rig.taps->waitForTicks(2, 5s));
    EXPECT_EQ(rig.taps->counters().openNow, 1) << "let go before the deadline";
    rig.clock.advance(1s);
    ASSERT_TRUE(devicesLetGo());
    // The devices are let go on the tap thread while the service state stays `active`, since no
    // events have run.
    EXPECT_EQ(service.state().kind, Kind::active) << "the main thread cannot have run";

    // Once the main thread runs again the state catches up.
    ASSERT_TRUE(
        test::processEventsUntil([&] { return service.state() == InputLockState::idle(); }));
    EXPECT_FALSE(service.keyboardLocked());
    EXPECT_EQ(service.grabbedDevices(), 0);
}

TEST_F(StalledMainThreadTest, HoldingSuperLetsTheDevicesGoOnTheTapThread)
{
    struct Case
    {
        const char *what;
        InputLockMode mode;
        std::chrono::milliseconds held;
        bool unlocks;
    };
    const Case cases[] = {
        {"keyboard, 2.9 s", InputLockMode::keyboard, 2900ms, true},
        {"touchpad, 2.8 s", InputLockMode::trackpad, 2800ms, true},
        {"keyboard, 2.5 s", InputLockMode::keyboard, 2500ms, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceControlRig fresh;
        // Automatic unlock is off, so only the Super hold can let the devices go.
        fresh.config->setDeviceAutoUnlockSeconds(0);
        if (c.mode == InputLockMode::keyboard)
            fresh.service->setKeyboardLock(true);
        else
            fresh.service->setTrackpadLock(true);
        ASSERT_TRUE(fresh.taps->waitUntil([](const auto &n) { return n.openNow == 1; }, 5s));

        fresh.taps->commandDown = true;
        // One look at Super taken now, one after the clock has moved on.
        ASSERT_TRUE(fresh.taps->waitForTicks(1, 5s));
        fresh.clock.advance(c.held);
        // A 2.5 s hold does not unlock; releasing Super and moving 10 s on shows the old press
        // does not complete later either.
        if (!c.unlocks) {
            ASSERT_TRUE(fresh.taps->waitForTicks(2, 5s));
            fresh.taps->commandDown = false;
            fresh.clock.advance(10s);
            ASSERT_TRUE(fresh.taps->waitForTicks(2, 5s));
            EXPECT_EQ(fresh.taps->counters().openNow, 1);
            continue;
        }
        ASSERT_TRUE(fresh.taps->waitUntil([](const auto &n) { return n.openNow == 0; }, 5s));
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return fresh.service->state() == InputLockState::idle(); }));
        EXPECT_FALSE(fresh.service->keyboardLocked() || fresh.service->trackpadLocked());
    }
}

TEST_F(InputLockServiceTest, HeldKeyWaitsAtMostFiveSecondsThenFails)
{
    // With `keysHeld` set, the fake tap is open yet grabs no device and reports that it waits for
    // a release.
    rig.taps->keysHeld = true;
    service.setKeyboardLock(true);
    ASSERT_TRUE(rig.taps->waitUntil([](const auto &c) { return c.openNow == 1; }, 5s));
    ASSERT_TRUE(rig.taps->waitForTicks(1, 5s));
    QCoreApplication::processEvents();
    EXPECT_EQ(service.grabbedDevices(), 0);

    // The tap waits up to five seconds for keys to come up: at 4999 ms it still waits, at 5000 ms
    // it gives up and closes.
    rig.clock.advance(4999ms);
    ASSERT_TRUE(rig.taps->waitForTicks(2, 5s));
    EXPECT_EQ(rig.taps->counters().openNow, 1) << "gave up before five seconds";
    rig.clock.advance(1ms);
    ASSERT_TRUE(rig.taps->waitUntil([](const auto &c) { return c.openNow == 0; }, 5s));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return service.state().kind == Kind::unavailable; }));
    // The failure key for held keys is `device.keysHeld`, and the switch is turned off.
    EXPECT_EQ(service.state(), InputLockState::unavailable(QStringLiteral("device.keysHeld")));
    EXPECT_FALSE(service.keyboardLocked());
}

TEST_F(InputLockServiceTest, GrabbedDevicesFollowTheTapAndAKeyReleasedInTime)
{
    rig.taps->keysHeld = true;
    service.setTrackpadLock(true);
    ASSERT_TRUE(rig.taps->waitUntil([](const auto &c) { return c.openNow == 1; }, 5s));
    // Keys are released 3 s in, within the five-second limit, after which the fake grabs one
    // device.
    rig.clock.advance(3s);
    ASSERT_TRUE(rig.taps->waitForTicks(2, 5s));
    rig.taps->keysHeld = false;
    ASSERT_TRUE(test::processEventsUntil([&] { return service.grabbedDevices() == 1; }));
    // Moving 10 s on, well past the limit, must not turn the earlier wait into a failure.
    rig.clock.advance(10s);
    ASSERT_TRUE(rig.taps->waitForTicks(2, 5s));
    QCoreApplication::processEvents();
    EXPECT_EQ(service.state().kind, Kind::active) << "a key released in time must not fail later";
    service.unlockAll();
    // unlockAll() brings the grabbed count to zero right away, with no events run.
    EXPECT_EQ(service.grabbedDevices(), 0);
}

TEST_F(InputLockServiceTest, LockTakesTheChosenDevicesOrTheBuiltInOnes)
{
    service.setKeyboardLock(true);
    ASSERT_TRUE(rig.taps->waitUntil([](const auto &c) { return c.openNow == 1; }, 5s));
    // Without chosen devices the target carries an empty id list.
    EXPECT_EQ(rig.taps->counters().lastTarget, (InputLockTarget{InputLockMode::keyboard, {}}));
    service.unlockAll();

    const QStringList chosen{QStringLiteral("0003:046d:c31c:USB Keyboard")};
    rig.config->setDeviceLockDeviceIds(chosen);
    service.setTrackpadLock(true);
    // The wait names the trackpad mode so that the keyboard run's earlier target is not taken as
    // the answer.
    ASSERT_TRUE(rig.taps->waitUntil(
        [](const auto &c) {
            return c.openNow == 1 && c.lastTarget.mode == InputLockMode::trackpad;
        },
        5s));
    EXPECT_EQ(rig.taps->counters().lastTarget.deviceIds, chosen);
}

TEST_F(InputLockServiceTest, AccessIsReadWhenTheScreenRefreshesWithoutAWantedLock)
{
    QSignalSpy spy(&service, &InputLockService::accessChanged);
    EXPECT_TRUE(service.access().granted());
    rig.permissions.accessibility = false;
    service.startPermissionPolling();
    // A poll also runs when no lock is wanted: it updates access and emits accessChanged once, but
    // never changes the state.
    rig.scheduler.advance(1s);
    EXPECT_FALSE(service.access().accessibility);
    EXPECT_TRUE(service.access().inputMonitoring);
    EXPECT_EQ(service.state(), InputLockState::idle()) << "nothing was asked for yet";
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(InputLockServiceTest, OverrideReplacesTheAutomaticUnlockSetting)
{
    rig.config->setDeviceAutoUnlockSeconds(300);
    // The override wins over the 300 s setting, so the lock ends after 20 s.
    service.setAutoUnlockOverride(20);
    service.setKeyboardLock(true);
    EXPECT_EQ(start.secsTo(*service.state().expiresAt), 20);
    rig.scheduler.advance(20s);
    EXPECT_EQ(service.state(), InputLockState::idle());
}

TEST(InputLockDecision, SwallowsOnlyTheLockedDevicesEvents)
{
    struct Case
    {
        const char *what;
        InputEvent event;
        InputEventDecision keyboardMode;
        InputEventDecision trackpadMode;
    };
    using D = InputEventDecision;
    // Keyboard mode swallows key codes, including modifiers, media keys and KEY_FN; trackpad mode
    // swallows mouse buttons, touch, finger tool, and relative and absolute motion. Sync, scan
    // codes, timestamps, LEDs, switches, joystick and gamepad buttons pass in both.
    const Case cases[] = {
        {"key press", {EV_KEY, KEY_A, 1}, D::swallow, D::pass},
        {"key release", {EV_KEY, KEY_A, 0}, D::swallow, D::pass},
        {"key repeat", {EV_KEY, KEY_ENTER, 2}, D::swallow, D::pass},
        {"modifier", {EV_KEY, KEY_LEFTMETA, 1}, D::swallow, D::pass},
        {"escape", {EV_KEY, KEY_ESC, 1}, D::swallow, D::pass},
        {"media key", {EV_KEY, KEY_VOLUMEUP, 1}, D::swallow, D::pass},
        {"high key code", {EV_KEY, KEY_FN, 1}, D::swallow, D::pass},
        {"left button", {EV_KEY, BTN_LEFT, 1}, D::pass, D::swallow},
        {"right button", {EV_KEY, BTN_RIGHT, 0}, D::pass, D::swallow},
        {"middle button", {EV_KEY, BTN_MIDDLE, 1}, D::pass, D::swallow},
        {"touch", {EV_KEY, BTN_TOUCH, 1}, D::pass, D::swallow},
        {"finger tool", {EV_KEY, BTN_TOOL_FINGER, 1}, D::pass, D::swallow},
        {"relative motion", {EV_REL, REL_X, 4}, D::pass, D::swallow},
        {"scroll", {EV_REL, REL_WHEEL, -1}, D::pass, D::swallow},
        {"high-resolution scroll", {EV_REL, REL_WHEEL_HI_RES, 120}, D::pass, D::swallow},
        {"absolute motion", {EV_ABS, ABS_X, 1200}, D::pass, D::swallow},
        {"multitouch slot", {EV_ABS, ABS_MT_SLOT, 1}, D::pass, D::swallow},
        {"frame end", {EV_SYN, SYN_REPORT, 0}, D::pass, D::pass},
        {"scan code", {EV_MSC, MSC_SCAN, 0x70004}, D::pass, D::pass},
        {"timestamp", {EV_MSC, MSC_TIMESTAMP, 100}, D::pass, D::pass},
        {"caps lock light", {EV_LED, LED_CAPSL, 1}, D::pass, D::pass},
        {"lid switch", {EV_SW, SW_LID, 1}, D::pass, D::pass},
        {"joystick trigger", {EV_KEY, BTN_TRIGGER, 1}, D::pass, D::pass},
        {"gamepad button", {EV_KEY, BTN_SOUTH, 1}, D::pass, D::pass},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InputLockService::decide(true, false, c.event), c.keyboardMode);
        EXPECT_EQ(InputLockService::decide(false, true, c.event), c.trackpadMode);
        // With neither lock on, every event passes.
        EXPECT_EQ(InputLockService::decide(false, false, c.event), D::pass);
    }
}

// handleEvent() follows the current switches at each call, with no restart needed.
TEST_F(InputLockServiceTest, HandleEventFollowsTheSwitchesAsTheyChange)
{
    const InputEvent key{EV_KEY, KEY_A, 1};
    const InputEvent motion{EV_REL, REL_X, 3};
    EXPECT_EQ(service.handleEvent(key), InputEventDecision::pass);
    service.setKeyboardLock(true);
    EXPECT_EQ(service.handleEvent(key), InputEventDecision::swallow);
    EXPECT_EQ(service.handleEvent(motion), InputEventDecision::pass);
    service.setTrackpadLock(true);
    EXPECT_EQ(service.handleEvent(key), InputEventDecision::pass);
    EXPECT_EQ(service.handleEvent(motion), InputEventDecision::swallow);
    service.unlockAll();
    EXPECT_EQ(service.handleEvent(motion), InputEventDecision::pass);
}

TEST_F(InputLockServiceTest, TapThreadDecidesInjectedEventsWithTheService)
{
    service.setKeyboardLock(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return service.hasEventTap(); }));
    // The fake's next pump hands these events to the service as its sink and records each
    // decision.
    rig.taps->inject({{EV_KEY, KEY_B, 1}, {EV_SYN, SYN_REPORT, 0}});
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.taps->decided().size() == 2; }));
    const auto decided = rig.taps->decided();
    EXPECT_EQ(decided[0].second, InputEventDecision::swallow);
    // The key is swallowed in keyboard mode while the frame end passes.
    EXPECT_EQ(decided[1].second, InputEventDecision::pass);
    service.unlockAll();
    // The tap goes away only once the runner's removal reaches the main thread, hence the wait.
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.hasEventTap(); }));
}

} // namespace
} // namespace norv
