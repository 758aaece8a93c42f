#include "core/monitor/FanControlService.h"
#include "core/settings/PreferencesStore.h"
#include "unit/monitor/MonitorFakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;
using namespace std::chrono_literals;

namespace {

struct Rig
{
    FakeSMC smc;
    ManualScheduler scheduler;
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::unique_ptr<FanControlService> service;

    Rig()
    {
        smc.fans = {FakeSMC::Fan{2000, 2000, 1200, 6000}, FakeSMC::Fan{1800, 1900, 1300, 6200}};
    }
    FanControlService &make()
    {
        service = std::make_unique<FanControlService>(smc, *store, scheduler);
        return *service;
    }
};

} // namespace

TEST(FanControlService, ListsFansWithDefaultsForUnreadableKeys)
{
    Rig rig;
    rig.smc.fans.append(FakeSMC::Fan{std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    FanControlService &s = rig.make();
    ASSERT_EQ(s.fans().size(), 3);
    EXPECT_TRUE(s.hasFans());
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
    EXPECT_EQ(a.unavailableReasonKey(), QStringLiteral("fan.reason.noHardware"));

    Rig noSource;
    noSource.smc.available = false;
    FanControlService &b = noSource.make();
    EXPECT_TRUE(b.fans().isEmpty());
    EXPECT_FALSE(b.smcAvailable());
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
        rig.smc.writes.clear();
        ASSERT_TRUE(s.setManualControl(0, true, c.requested));
        EXPECT_EQ(rig.smc.writes, QStringList{QStringLiteral("target 0 %1").arg(c.written)});
        EXPECT_TRUE(rig.store->boolForKey(QStringLiteral("fan.manual.0")));
        EXPECT_EQ(rig.store->integerForKey(QStringLiteral("fan.manual.0.rpm")), c.written);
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
    EXPECT_FALSE(s.updateTargetRPM(-1, 3000));
    EXPECT_FALSE(s.setManualControl(2, true, 3000));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0")));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0.rpm")));
    EXPECT_FALSE(s.fans()[0].manualControlEnabled);
}

TEST(FanControlService, SwitchingOneFanOffLeavesTheOtherManual)
{
    Rig rig;
    FanControlService &s = rig.make();
    ASSERT_TRUE(s.setManualControl(0, true, 3000));
    ASSERT_TRUE(s.setManualControl(1, true, 4000));
    rig.smc.writes.clear();
    ASSERT_TRUE(s.setManualControl(0, false, 3000));
    EXPECT_EQ(rig.smc.writes, QStringList{QStringLiteral("auto 0")});
    EXPECT_FALSE(rig.store->boolForKey(QStringLiteral("fan.manual.0")));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.0.rpm")));
    EXPECT_TRUE(rig.store->boolForKey(QStringLiteral("fan.manual.1")));
    EXPECT_TRUE(rig.smc.fans[1].manual);
}

TEST(FanControlService, StoredFlagWithoutSpeedShowsTheHardwareTarget)
{
    Rig rig;
    FanControlService &s = rig.make();
    rig.store->setBool(QStringLiteral("fan.manual.1"), true);
    rig.store->setInteger(QStringLiteral("fan.manual.1.rpm"), 0);
    s.reload();
    EXPECT_TRUE(s.fans()[1].manualControlEnabled);
    EXPECT_EQ(s.fans()[1].targetRPM, 1900);
}

TEST(FanControlService, FansLeftManualByADeadRunAreGivenBackAtStart)
{
    Rig rig;
    rig.store->setBool(QStringLiteral("fan.manual.1"), true);
    rig.store->setInteger(QStringLiteral("fan.manual.1.rpm"), 5000);
    FanControlService &s = rig.make();
    EXPECT_TRUE(rig.smc.writes.contains(QStringLiteral("auto 1")));
    EXPECT_FALSE(rig.store->boolForKey(QStringLiteral("fan.manual.1")));
    EXPECT_FALSE(rig.store->contains(QStringLiteral("fan.manual.1.rpm")));
    EXPECT_FALSE(s.fans()[1].manualControlEnabled);
    EXPECT_EQ(s.fans()[1].targetRPM, 1900);

    // A second process that only looks must not take fans from the running one.
    Rig viewer;
    viewer.store->setBool(QStringLiteral("fan.manual.0"), true);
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
    s.startRefreshing(2.0);
    EXPECT_EQ(rig.scheduler.pendingTimers(), 1u);
    rig.scheduler.advance(2s);
    EXPECT_EQ(changed.size(), 0);
    rig.smc.fans[0].actual = 2500;
    rig.scheduler.advance(2s);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(s.fans()[0].actualRPM, 2500);
    s.stopRefreshing();
    EXPECT_FALSE(s.isRefreshing());
}
