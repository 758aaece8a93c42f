#include "core/monitor/FanControlService.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/monitor/FanGuard.h"
#include "platform/linux/monitor/HwmonSMCClient.h"
#include "support/TestSupport.h"
#include "unit/monitor/MonitorFakes.h"

#include "integration/monitor/FixtureTree.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace norv;
using norv::test::Tree;

namespace {

const QString kMac = QStringLiteral("sys/class/hwmon/hwmon1/");
const QString kPwm = QStringLiteral("sys/class/hwmon/hwmon2/");

} // namespace

TEST(HwmonSMCClient, TemperatureCandidatesInOrderWithinTheWindow)
{
    const struct
    {
        const char *tree;
        std::optional<double> celsius;
        const char *why;
    } cases[] = {
        {"hwmon-macbook", 42.5, "TC0P reads exactly 5.0 and is skipped; TC0D beats coretemp"},
        {"hwmon-desktop-pwm", 27.8, "k10temp Tctl reads exactly 120.0; the acpitz zone follows"},
        {"hwmon-laptop-nofans", 61.0, "coretemp package"},
        {"hwmon-none", std::nullopt, "no sensor"},
    };
    for (const auto &c : cases) {
        auto store = PreferencesStore::inMemory();
        HwmonSMCClient client(
            norv::test::dataDir() + QStringLiteral("/monitor/") + QLatin1String(c.tree), *store);
        EXPECT_EQ(client.cpuTemperatureCelsius(), c.celsius) << c.tree << ": " << c.why;
    }
}

TEST(HwmonSMCClient, FanServiceOnFixtureMachines)
{
    const struct
    {
        const char *tree;
        int fans;
        std::optional<QString> reason;
    } cases[] = {
        {"hwmon-macbook", 2, std::nullopt},
        {"hwmon-desktop-pwm", 2, std::nullopt},
        {"hwmon-laptop-nofans", 0, QStringLiteral("fan.reason.noHardware")},
        {"hwmon-none", 0, QStringLiteral("fan.reason.smcUnavailable")},
    };
    for (const auto &c : cases) {
        auto store = PreferencesStore::inMemory();
        norv::test::ManualScheduler scheduler;
        HwmonSMCClient client(
            norv::test::dataDir() + QStringLiteral("/monitor/") + QLatin1String(c.tree), *store);
        FanControlService fans(client, *store, scheduler);
        EXPECT_EQ(fans.fans().size(), c.fans) << c.tree;
        EXPECT_EQ(fans.unavailableReasonKey(), c.reason) << c.tree;
    }

    auto store = PreferencesStore::inMemory();
    norv::test::ManualScheduler scheduler;
    HwmonSMCClient mac(norv::test::dataDir() + QStringLiteral("/monitor/hwmon-macbook"), *store);
    FanControlService fans(mac, *store, scheduler);
    const FanSnapshot second = fans.fans().at(1);
    EXPECT_EQ(second.name, QStringLiteral("Fan 2"));
    EXPECT_EQ(second.actualRPM, 1998);
    EXPECT_EQ(second.targetRPM, 1300);
    EXPECT_EQ(second.minRPM, 1300);
    EXPECT_EQ(second.maxRPM, 6200);

    HwmonSMCClient desktop(norv::test::dataDir() + QStringLiteral("/monitor/hwmon-desktop-pwm"),
                           *store);
    EXPECT_EQ(desktop.fanMaximumRPM(0), std::nullopt) << "no fan1_max: the service shows 6000";
    EXPECT_EQ(desktop.fanActualRPM(0), 850);
}

TEST(HwmonSMCClient, ManualControlSavesTheModeAndGivesItBack)
{
    Tree tree("hwmon-macbook");
    auto store = PreferencesStore::inMemory();
    norv::test::ManualScheduler scheduler;
    HwmonSMCClient client(tree.dir.path(), *store);
    FanControlService fans(client, *store, scheduler);

    ASSERT_TRUE(fans.setManualControl(0, true, 9000));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_output")), QStringLiteral("6000"));
    EXPECT_TRUE(store->contains(HwmonSMCClient::savedModeKey(0)));
    EXPECT_EQ(fans.fans()[0].targetRPM, 6000);

    // A second write keeps the original mode, not the manual one it now reads.
    ASSERT_TRUE(fans.updateTargetRPM(0, 2500));
    ASSERT_TRUE(fans.setManualControl(1, true, 2000));
    ASSERT_TRUE(fans.setManualControl(0, false, 0));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("0"));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan2_manual")), QStringLiteral("1"))
        << "fan 2 stays manual";
    EXPECT_FALSE(store->contains(HwmonSMCClient::savedModeKey(0)));

    fans.disableAllManualControl();
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan2_manual")), QStringLiteral("0"));
    EXPECT_FALSE(store->contains(HwmonSMCClient::savedModeKey(1)));
}

TEST(HwmonSMCClient, PwmFansMapSpeedOntoDutyAndRestoreTheirEnableValue)
{
    Tree tree("hwmon-desktop-pwm");
    tree.write(kPwm + QStringLiteral("fan1_max"), QStringLiteral("2200"));
    auto store = PreferencesStore::inMemory();
    HwmonSMCClient client(tree.dir.path(), *store);
    const struct
    {
        int rpm;
        const char *duty;
    } cases[] = {{0, "0"}, {1100, "128"}, {2200, "255"}, {5000, "255"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(client.setFanTargetRPM(0, c.rpm));
        EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1")), QLatin1String(c.duty)) << c.rpm;
        EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("1"));
    }
    ASSERT_TRUE(client.restoreAutomaticControl(0));
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("5"));
}

TEST(HwmonSMCClient, UnwritableFileFailsLikeARefusedWrite)
{
    Tree tree("hwmon-macbook");
    ASSERT_EQ(
        ::chmod(QFile::encodeName(tree.path(kMac + QStringLiteral("fan1_output"))).constData(),
                0444),
        0);
    auto store = PreferencesStore::inMemory();
    norv::test::ManualScheduler scheduler;
    HwmonSMCClient client(tree.dir.path(), *store);
    FanControlService fans(client, *store, scheduler);
    EXPECT_FALSE(fans.setManualControl(0, true, 3000));
    EXPECT_FALSE(store->contains(QStringLiteral("fan.manual.0")));
    EXPECT_FALSE(store->contains(QStringLiteral("fan.manual.0.rpm")));
    EXPECT_FALSE(store->contains(HwmonSMCClient::savedModeKey(0)));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("0"));
}

TEST(HwmonSMCClient, SavedModeSurvivesARestart)
{
    Tree tree("hwmon-desktop-pwm");
    auto store = PreferencesStore::inMemory();
    {
        HwmonSMCClient client(tree.dir.path(), *store);
        ASSERT_TRUE(client.setFanTargetRPM(0, 1000));
    }
    HwmonSMCClient afterRestart(tree.dir.path(), *store);
    ASSERT_TRUE(afterRestart.restoreAutomaticControl());
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("5"));
    EXPECT_FALSE(store->contains(HwmonSMCClient::savedModeKey(0)));
}

TEST(HwmonSMCClient, SavedModeForAnotherChipIsDropped)
{
    Tree tree("hwmon-desktop-pwm");
    auto store = PreferencesStore::inMemory();
    HwmonSMCClient client(tree.dir.path(), *store);
    ASSERT_TRUE(client.setFanTargetRPM(0, 1000));
    // After a reboot hwmon2 is a different chip.
    tree.write(kPwm + QStringLiteral("name"), QStringLiteral("amdgpu"));
    HwmonSMCClient afterReboot(tree.dir.path(), *store);
    EXPECT_FALSE(afterReboot.restoreAutomaticControl());
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("1"))
        << "not ours to write";
    EXPECT_FALSE(store->contains(HwmonSMCClient::savedModeKey(0)));
}

// Norv is killed with SIGKILL while a fan is manual; the guard gives the fan back within 2 s.
TEST(FanGuard, SigkillOfNorvGivesTheFanBack)
{
    const QString norvBinary =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/norv");
    if (!QFile::exists(norvBinary) || FanGuard::findHelper().isEmpty())
        GTEST_SKIP() << "needs the norv and norv-fan-guard programs built";
    Tree tree("hwmon-macbook");
    QTemporaryDir config;
    QProcess norv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NORV_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("NORV_FAN_GUARD"), FanGuard::findHelper());
    norv.setProcessEnvironment(env);
    norv.start(norvBinary,
               {QStringLiteral("fans"), QStringLiteral("--root"), tree.dir.path(),
                QStringLiteral("--manual"), QStringLiteral("0"), QStringLiteral("--rpm"),
                QStringLiteral("4000"), QStringLiteral("--hold")});
    ASSERT_TRUE(norv.waitForStarted());
    ASSERT_TRUE(norv::test::processEventsUntil([&] {
        return norv.readAllStandardOutput().contains("holding") ||
               tree.read(kMac + QStringLiteral("fan1_output")) == QLatin1String("4000");
    }));
    ASSERT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));
    QThread::msleep(100);

    ::kill(pid_t(norv.processId()), SIGKILL);
    norv.waitForFinished();
    QDeadlineTimer deadline(2000);
    while (tree.read(kMac + QStringLiteral("fan1_manual")) != QLatin1String("0") &&
           !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("0"));
}

TEST(FanGuard, NormalGiveBackLeavesNothingToRestore)
{
    if (FanGuard::findHelper().isEmpty())
        GTEST_SKIP() << "norv-fan-guard is not built";
    Tree tree("hwmon-macbook");
    auto store = PreferencesStore::inMemory();
    {
        FanGuard guard;
        HwmonSMCClient client(tree.dir.path(), *store, &guard);
        ASSERT_TRUE(client.setFanTargetRPM(0, 3000));
        EXPECT_TRUE(guard.isRunning());
        ASSERT_TRUE(client.restoreAutomaticControl(0));
        EXPECT_FALSE(guard.isRunning()) << "the guard quits once nothing is manual";
        // The user takes the fan again by hand; a stale guard must not undo that later.
        tree.write(kMac + QStringLiteral("fan1_manual"), QStringLiteral("1"));
    }
    QThread::msleep(200);
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));
}
