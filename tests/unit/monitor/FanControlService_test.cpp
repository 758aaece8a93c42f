/*
 * Exercises FanControlService against fake sensors, an in-memory preferences store, a manual
 * scheduler and a recording diagnostics sink. The service lists fans from the sensors and writes
 * manual targets as RPM or as PWM duty, depending on what each fan supports. It records each
 * manual fan in the store under fan.manual.N, with an .rpm or a .duty speed. At construction it
 * can give back fans that a previous run left manual, and a refresh timer rereads the sensors and
 * emits fansChanged only when something differs. Diagnostics events name fans by their 1-based
 * number.
 */
#include "core/monitor/FanControlService.h"
#include "core/settings/PreferencesStore.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"
#include "unit/monitor/MonitorFakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;
using namespace std::chrono_literals;

namespace {

// Builds a fresh setup for each test; make constructs the service last, so tests can first change
// the fake fans or the store, which the constructor reads.
struct Rig
{
    FakeSensors smc;
    ManualScheduler scheduler;
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    RecordingDiagnosticsSink diagnostics;
    std::unique_ptr<FanControlService> service;

    Rig()
    {
        // The fields are actual, target, minimum and maximum RPM, as the assertions on fans()
        // show.
        smc.fans = {FakeSensors::Fan{2000, 2000, 1200, 6000},
                    FakeSensors::Fan{1800, 1900, 1300, 6200}};
    }
    FanControlService &make()
    {
        // Uses the recovery mode that writes automatic control back to fans left manual, so
        // constructing the service may already write to the fake.
        service = std::make_unique<FanControlService>(
            smc, *store, scheduler, FanControlService::Recovery::giveBackAbandonedFans,
            &diagnostics);
        return *service;
    }
};

} // namespace

TEST(FanControlService, ListsFansWithDefaultsForUnreadableKeys)
{
    Rig rig;
    // A fan whose keys all read as nullopt still appears, with 1200 to 6000 RPM as its range and
    // no actual or target speed.
    rig.smc.fans.append(FakeSensors::Fan{std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    FanControlService &s = rig.make();
    ASSERT_EQ(s.fans().size(), 3);
    EXPECT_TRUE(s.hasFans());
    // Fan names are 1-based.
    EXPECT_EQ(s.fans()[0].name, QStringLiteral("Fan 1"));
    EXPECT_EQ(s.fans()[1].minRPM, 1300);
    EXPECT_EQ(s.fans()[2].minRPM, 1200);
    EXPECT_EQ(s.fans()[2].maxRPM, 6000);
    EXPECT_FALSE(s.fans()[2].actualRPM);
    EXPECT_FALSE(s.fans()[2].targetRPM);
}

TEST(FanControlService, ReasonKeys)
{
    Rig noFans;
    noFans.smc.fans.clear();
    FanControlService &a = noFans.make();
    EXPECT_FALSE(a.hasFans());
    // No fans while the sensor source is available gives the no-hardware reason.
    EXPECT_EQ(a.unavailableReasonKey(), QStringLiteral("fan.reason.noHardware"));

    Rig noSource;
    noSource.smc.available = false;
    FanControlService &b = noSource.make();
    EXPECT_TRUE(b.fans().isEmpty());
    EXPECT_FALSE(b.smcAvailable());
    // An unavailable source lists no fans and reports a different reason from the no-fan case.
    EXPECT_EQ(b.unavailableReasonKey(), QStringLiteral("fan.reason.smcUnavailable"));
}

TEST(FanControlService, ManualSpeedIsClampedToTheFanRangeAndStored)
{
    const struct
    {
        int requested, written;
    } cases[] = {{100, 1200}, {9000, 6000}, {3000, 3000}, {1200, 1200}};
    for (const auto &c : cases) {
        Rig rig;
        FanControlService &s = rig.make();
        // Clears the writes made at construction, so only the request's own write is compared.
        rig.smc.writes.clear();
        ASSERT_TRUE(s.setManualControl(0, true, c.requested));
        EXPECT_EQ(rig.smc.writes, QStringList{QStringLiteral("target 0 %1").arg(c.written)});
        EXPECT_TRUE(rig.store->boolValue(QStringLiteral("fan.manual.0")).value_or(false));
        EXPECT_EQ(rig.store->intValue(QStringLiteral("fan.manual.0.rpm")).value_or(0), c.written);
        EXPECT_TRUE(s.fans()[0].manualControlEnabled);
        EXPECT_EQ(s.fans()[0].targetRPM, c.written);
    }
}

TEST(FanControlService, RefusedWriteAndBadIndexStoreNothing)
{
    Rig rig;
    FanControlService &s = rig.make();
    rig.smc.refuseWrites = true;
    EXPECT_FALSE(s.setManualControl(0, true, 3000));
    // Index -1, and index 2 past the two fans, fail and store nothing.
    EXPECT_FALSE(s.updateTargetRPM(-1, 3000));
    EXPECT_FALSE(s.setManualControl(2, true, 3000));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0")));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0.rpm")));
    EXPECT_FALSE(s.fans()[0].manualControlEnabled);
    // The in-app log hears of the hardware's refusal, not of a wrong index.
    auto events = rig.diagnostics.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.at(0).key, QStringLiteral("diag.event.fanManualRefused"));
    // The argument is the fan's 1-based number, so fan index 0 reports 1.
    EXPECT_EQ(events.at(0).arguments, QVariantList{1});

    // A chip that will not take its automatic mode back is reported too.
    rig.smc.refuseWrites = false;
    ASSERT_TRUE(s.setManualControl(0, true, 3000));
    rig.smc.refuseRestore = true;
    // Switching fan 0 back to automatic while the fake refuses restores raises a second event.
    s.setManualControl(0, false, 0);
    events = rig.diagnostics.events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(1).key, QStringLiteral("diag.event.fanAutomaticRefused"));
}

TEST(FanControlService, SwitchingOneFanOffLeavesTheOtherManual)
{
    Rig rig;
    FanControlService &s = rig.make();
    ASSERT_TRUE(s.setManualControl(0, true, 3000));
    ASSERT_TRUE(s.setManualControl(1, true, 4000));
    rig.smc.writes.clear();
    ASSERT_TRUE(s.setManualControl(0, false, 3000));
    // Turning one fan off writes automatic mode for that fan only and removes its stored speed;
    // fan 1 stays manual both in the store and on the fake.
    EXPECT_EQ(rig.smc.writes, QStringList{QStringLiteral("auto 0")});
    EXPECT_FALSE(rig.store->boolValue(QStringLiteral("fan.manual.0")).value_or(false));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0.rpm")));
    EXPECT_TRUE(rig.store->boolValue(QStringLiteral("fan.manual.1")).value_or(false));
    EXPECT_TRUE(rig.smc.fans[1].manual);
}

TEST(FanControlService, StoredFlagWithoutSpeedShowsTheHardwareTarget)
{
    Rig rig;
    FanControlService &s = rig.make();
    rig.store->setBool(QStringLiteral("fan.manual.1"), true);
    // A stored speed of 0 counts as no speed, so the snapshot shows the hardware's own target of
    // 1900 rather than 0.
    rig.store->setInteger(QStringLiteral("fan.manual.1.rpm"), 0);
    s.reload();
    EXPECT_TRUE(s.fans()[1].manualControlEnabled);
    EXPECT_EQ(s.fans()[1].targetRPM, 1900);
}

TEST(FanControlService, FansLeftManualByADeadRunAreGivenBackAtStart)
{
    Rig rig;
    rig.store->setBool(QStringLiteral("fan.manual.1"), true);
    // These keys are written before make, as if a run had ended while fan 1 was manual.
    rig.store->setInteger(QStringLiteral("fan.manual.1.rpm"), 5000);
    rig.store->setInteger(QStringLiteral("fan.manual.1.duty"), 90);
    FanControlService &s = rig.make();
    // The constructor writes automatic mode for fan 1, deletes its flag, rpm and duty keys, and
    // reports the fan as number 2.
    EXPECT_TRUE(rig.smc.writes.contains(QStringLiteral("auto 1")));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.1.duty")));
    EXPECT_FALSE(rig.store->boolValue(QStringLiteral("fan.manual.1")).value_or(false));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.1.rpm")));
    EXPECT_FALSE(s.fans()[1].manualControlEnabled);
    EXPECT_EQ(s.fans()[1].targetRPM, 1900);
    const auto events = rig.diagnostics.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.at(0).key, QStringLiteral("diag.event.fanGivenBack"));
    EXPECT_EQ(events.at(0).arguments, QVariantList{2});

    // A second process that only looks must not take fans from the running one.
    Rig viewer;
    viewer.store->setBool(QStringLiteral("fan.manual.0"), true);
    // With leaveFansAlone and no diagnostics sink, the constructor writes nothing and still shows
    // the stored flag as manual.
    FanControlService look(viewer.smc, *viewer.store, viewer.scheduler,
                           FanControlService::Recovery::leaveFansAlone);
    EXPECT_TRUE(viewer.smc.writes.isEmpty());
    EXPECT_TRUE(look.fans()[0].manualControlEnabled);
}

TEST(FanControlService, DisableAllGivesEveryFanBack)
{
    Rig rig;
    FanControlService &s = rig.make();
    s.setManualControl(0, true, 3000);
    s.setManualControl(1, true, 3000);
    rig.smc.writes.clear();
    s.disableAllManualControl();
    // Each fan is set to automatic in index order, followed by one final write for all fans.
    EXPECT_EQ(rig.smc.writes, (QStringList{QStringLiteral("auto 0"), QStringLiteral("auto 1"),
                                           QStringLiteral("auto all")}));
    for (const FanSnapshot &fan : s.fans())
        EXPECT_FALSE(fan.manualControlEnabled);
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.1.rpm")));
}

TEST(FanControlService, RefreshTimerReloadsAndNotifiesOnChange)
{
    Rig rig;
    FanControlService &s = rig.make();
    QSignalSpy changed(&s, &FanControlService::fansChanged);
    s.startRefreshing(2.0);
    // Starting twice keeps a single pending timer.
    s.startRefreshing(2.0);
    EXPECT_EQ(rig.scheduler.pendingTimers(), 1u);
    rig.scheduler.advance(2s);
    // A tick that rereads identical values emits nothing.
    EXPECT_EQ(changed.size(), 0);
    rig.smc.fans[0].actual = 2500;
    rig.scheduler.advance(2s);
    // Changing the fake's actual speed makes the next tick emit once and update the snapshot.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(s.fans()[0].actualRPM, 2500);
    s.stopRefreshing();
    EXPECT_FALSE(s.isRefreshing());
}

namespace {

/** A PWM header in SmartFan mode: fanN_min 0 (an unset alarm limit), no fanN_max. */
FakeSensors::Fan pwmFan(int rpm, int duty)
{
    // Actual speed, no target, a minimum of 0 and no maximum; with rpmTarget false, the service
    // controls this fan by duty.
    FakeSensors::Fan fan{rpm, std::nullopt, 0, std::nullopt};
    fan.duty = duty;
    fan.rpmTarget = false;
    return fan;
}

} // namespace

// The floor is the larger of 30 % (77) and the duty at the lowest non-zero speed seen; a request
// never writes less, and never 0. "Keep" writes the current duty exactly.
TEST(FanControlService, PwmFanDutyNeverDropsBelowItsFloor)
{
    // keep calls keepCurrentSpeed, rpm calls setManualControl with an RPM, and duty calls
    // setManualDuty.
    enum Kind { keep, rpm, duty };
    const struct
    {
        const char *why;
        QList<std::pair<int, int>> readings; // (RPM, duty), oldest first; the last is current
        Kind kind;
        int value;
        // Worked example: readings of 850/128, 600/90 and 700/100 give a floor of 90, the duty at
        // 600 RPM, which is above 77, so a duty request of 0 is raised to 90. With 1000 RPM at
        // duty 100, a 1500 RPM request maps to 150.
        int written;
    } cases[] = {
        {"keep: the current duty, not 850/6000 of 255", {{850, 128}}, keep, 0, 128},
        {"the screen's keep: the current speed in RPM", {{850, 128}}, rpm, 850, 128},
        {"--rpm 0 is raised to the floor, the only duty seen", {{850, 128}}, rpm, 0, 128},
        {"floor: duty at the lowest speed, not the latest",
         {{850, 128}, {600, 90}, {700, 100}},
         duty,
         0,
         90},
        {"the lowest speed seen again later takes the later duty",
         {{600, 90}, {900, 140}, {600, 100}},
         duty,
         0,
         100},
        {"never below 30 %", {{850, 128}, {400, 40}}, duty, 0, 77},
        {"keep below 30 % is raised to 30 %", {{400, 40}}, keep, 0, 77},
        {"a stopped fan teaches nothing and is started at the floor",
         {{850, 128}, {0, 0}},
         keep,
         0,
         128},
        {"speed maps through the current point", {{1000, 100}}, rpm, 1500, 150},
        {"at most full duty", {{850, 128}}, rpm, 9000, 255},
        {"a duty request above the floor is written as is", {{850, 128}}, duty, 200, 200},
    };
    for (const auto &c : cases) {
        Rig rig;
        rig.smc.fans = {pwmFan(c.readings.first().first, c.readings.first().second)};
        FanControlService &s = rig.make();
        // Each reading is fed through reload, so the service sees the history of speeds and duties
        // it takes the floor from.
        for (const auto &[speed, duty] : c.readings) {
            rig.smc.fans[0].actual = speed;
            rig.smc.fans[0].duty = duty;
            s.reload();
        }
        ASSERT_EQ(s.fans()[0].control, FanControl::duty) << c.why;
        rig.smc.writes.clear();
        // One manual call per case; whichever path it takes must write exactly one duty.
        const bool ok = c.kind == keep  ? s.keepCurrentSpeed(0)
                        : c.kind == rpm ? s.setManualControl(0, true, c.value)
                                        : s.setManualDuty(0, c.value);
        ASSERT_TRUE(ok) << c.why;
        EXPECT_EQ(rig.smc.writes, QStringList{QStringLiteral("duty 0 %1").arg(c.written)}) << c.why;
        EXPECT_TRUE(rig.store->boolValue(QStringLiteral("fan.manual.0")).value_or(false)) << c.why;
        EXPECT_EQ(rig.store->intValue(QStringLiteral("fan.manual.0.duty")).value_or(0), c.written)
            << c.why;
        // A duty fan stores its speed under .duty and never under .rpm.
        EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0.rpm"))) << c.why;
    }
}

TEST(FanControlService, PwmFanReportsItsRangeFromTheMeasuredPoint)
{
    Rig rig;
    rig.smc.fans = {pwmFan(850, 128)};
    FanControlService &s = rig.make();
    const FanSnapshot fan = s.fans()[0];
    EXPECT_EQ(fan.duty, 128);
    // With a single reading, the floor is the current duty, 128, and the minimum RPM is the speed
    // seen at that duty.
    EXPECT_EQ(fan.minDuty, 128);
    EXPECT_FALSE(fan.targetRPM);
    EXPECT_EQ(fan.minRPM, 850);
    EXPECT_EQ(fan.maxRPM, 1693) << "850 RPM at 128/255, scaled to full duty";
    // The slider's ends map back onto the floor and full duty.
    EXPECT_EQ(FanControlService::dutyForRPM(fan, fan.minRPM), fan.minDuty);
    EXPECT_EQ(FanControlService::dutyForRPM(fan, fan.maxRPM), 255);
}

// RPM semantics only with a non-zero, ordered fanN_min/fanN_max; otherwise duty, or nothing.
TEST(FanControlService, RpmTargetNeedsANonZeroOrderedRange)
{
    const struct
    {
        const char *why;
        std::optional<int> min, max;
        bool hasPwm;
        FanControl control;
        QString write;
    } cases[] = {
        {"usable range", 1200, 6000, true, FanControl::rpm, QStringLiteral("target 0 1200")},
        {"fanN_min 0 is an unset alarm limit", 0, 6000, true, FanControl::duty,
         QStringLiteral("duty 0 128")},
        {"no fanN_max", 300, std::nullopt, true, FanControl::duty, QStringLiteral("duty 0 128")},
        {"unordered", 6000, 1200, true, FanControl::duty, QStringLiteral("duty 0 128")},
        {"unusable range and no PWM: watch only", 0, 0, false, FanControl::none, QString()},
    };
    for (const auto &c : cases) {
        Rig rig;
        // Actual and target are 850; min and max vary per case, and a duty of 128 is added only
        // when the case has PWM.
        FakeSensors::Fan fan{850, 850, c.min, c.max};
        if (c.hasPwm)
            fan.duty = 128;
        rig.smc.fans = {fan};
        FanControlService &s = rig.make();
        EXPECT_EQ(s.fans()[0].control, c.control) << c.why;
        rig.smc.writes.clear();
        // A request of 0 is clamped to 1200 on an RPM fan and raised to the duty floor of 128 on a
        // duty fan; a fan with no control refuses and writes nothing.
        EXPECT_EQ(s.setManualControl(0, true, 0), !c.write.isEmpty()) << c.why;
        EXPECT_EQ(rig.smc.writes, c.write.isEmpty() ? QStringList() : QStringList{c.write})
            << c.why;
        EXPECT_EQ(rig.store->boolValue(QStringLiteral("fan.manual.0")).value_or(false),
                  !c.write.isEmpty())
            << c.why;
    }
}

TEST(FanControlService, KeepOnAnRpmFanHoldsItsTarget)
{
    Rig rig;
    FanControlService &s = rig.make();
    // On an RPM fan, keep writes the hardware's target rather than the actual 1800 RPM.
    rig.smc.fans[1].target = 2400;
    rig.smc.writes.clear();
    ASSERT_TRUE(s.keepCurrentSpeed(1));
    EXPECT_EQ(rig.smc.writes, QStringList{QStringLiteral("target 1 2400")});
}
