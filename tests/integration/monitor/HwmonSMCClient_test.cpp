/*
 * Tests the Linux fan and temperature layer on copies of real hwmon sysfs layouts. `Tree` copies a
 * fixture, and `HwmonSensors` reads and writes files under that copy's root. `FanControlService`
 * builds fan snapshots and manual control on top of `HwmonSensors`, and the tests read the files
 * back afterwards. A fan's original mode is saved in the `PreferencesStore` before its first
 * manual write, and the key is removed once the fan is given back. For that reason, `FanGuard`
 * tests and restart tests share the store across client instances. The final test runs the udev
 * rule's shell script on these trees.
 */
#include "core/monitor/FanControlService.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/monitor/FanGuard.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "support/TestSupport.h"
#include "unit/monitor/MonitorFakes.h"

#include "integration/monitor/FixtureTree.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace norv;
using norv::test::Tree;

namespace {

// Paths relative to a tree root: `hwmon1` is the applesmc chip in the macbook fixture, and
// `hwmon2` is the PWM chip in the desktop fixture.
const QString kMac = QStringLiteral("sys/class/hwmon/hwmon1/");
const QString kPwm = QStringLiteral("sys/class/hwmon/hwmon2/");

} // namespace

TEST(HwmonSensors, TemperatureCandidatesInOrderWithinTheWindow)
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
    // A fresh in-memory store for each case, so no saved state carries over from one case to the
    // next.
    for (const auto &c : cases) {
        auto store = PreferencesStore::inMemory();
        HwmonSensors client(
            norv::test::dataDir() + QStringLiteral("/monitor/") + QLatin1String(c.tree), *store);
        // Compares optionals: `nullopt` is expected when no usable sensor exists.
        EXPECT_EQ(client.cpuTemperatureCelsius(), c.celsius) << c.tree << ": " << c.why;
    }
}

TEST(HwmonSensors, FanServiceOnFixtureMachines)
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
    // Checks the fan count and the reason key for each tree; the reason is `nullopt` when fans
    // exist.
    for (const auto &c : cases) {
        auto store = PreferencesStore::inMemory();
        norv::test::ManualScheduler scheduler;
        HwmonSensors client(
            norv::test::dataDir() + QStringLiteral("/monitor/") + QLatin1String(c.tree), *store);
        FanControlService fans(client, *store, scheduler);
        EXPECT_EQ(fans.fans().size(), c.fans) << c.tree;
        EXPECT_EQ(fans.unavailableReasonKey(), c.reason) << c.tree;
    }

    auto store = PreferencesStore::inMemory();
    norv::test::ManualScheduler scheduler;
    HwmonSensors mac(norv::test::dataDir() + QStringLiteral("/monitor/hwmon-macbook"), *store);
    FanControlService fans(mac, *store, scheduler);
    // Index 1 is the second fan. The values come straight from the fixture's `fan2_*` files.
    const FanSnapshot second = fans.fans().at(1);
    EXPECT_EQ(second.name, QStringLiteral("Fan 2"));
    EXPECT_EQ(second.actualRPM, 1998);
    EXPECT_EQ(second.targetRPM, 1300);
    EXPECT_EQ(second.minRPM, 1300);
    EXPECT_EQ(second.maxRPM, 6200);

    HwmonSensors desktop(norv::test::dataDir() + QStringLiteral("/monitor/hwmon-desktop-pwm"),
                         *store);
    // A missing `fan1_max` file gives `nullopt`, while the other readings are still available.
    EXPECT_EQ(desktop.fanMaximumRPM(0), std::nullopt) << "nct6775 has no fan1_max";
    EXPECT_EQ(desktop.fanActualRPM(0), 850);
    EXPECT_EQ(desktop.fanDuty(0), 128);
    EXPECT_TRUE(desktop.fanControls(0).duty);
    EXPECT_FALSE(desktop.fanControls(0).rpmTarget);
}

TEST(HwmonSensors, ManualControlSavesTheModeAndGivesItBack)
{
    Tree tree("hwmon-macbook");
    auto store = PreferencesStore::inMemory();
    norv::test::ManualScheduler scheduler;
    HwmonSensors client(tree.dir.path(), *store);
    FanControlService fans(client, *store, scheduler);

    // The 9000 RPM request is written as 6000. The saved-mode key is set by the first manual
    // write.
    ASSERT_TRUE(fans.setManualControl(0, true, 9000));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_output")), QStringLiteral("6000"));
    EXPECT_TRUE(store->contains(HwmonSensors::savedModeKey(0)));
    EXPECT_EQ(fans.fans()[0].targetRPM, 6000);

    // A second write keeps the original mode, not the manual one it now reads.
    ASSERT_TRUE(fans.updateTargetRPM(0, 2500));
    // Manual control on fan 2 gives it its own saved-mode key, separate from fan 1's.
    ASSERT_TRUE(fans.setManualControl(1, true, 2000));
    // Giving fan 0 back writes 0 to `fan1_manual` and removes its key, while fan 2 stays manual.
    ASSERT_TRUE(fans.setManualControl(0, false, 0));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("0"));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan2_manual")), QStringLiteral("1"))
        << "fan 2 stays manual";
    EXPECT_FALSE(store->contains(HwmonSensors::savedModeKey(0)));

    // Gives back every fan still manual, here only fan 2, and removes its key.
    fans.disableAllManualControl();
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan2_manual")), QStringLiteral("0"));
    EXPECT_FALSE(store->contains(HwmonSensors::savedModeKey(1)));
}

// Copies of real PWM layouts. "Keep" writes the duty the chip reports (full duty for
// pwmN_enable 0, which means full speed); a request of 0 RPM writes the floor, the larger of 30 %
// and the duty at the lowest speed seen, never 0; giving back restores the chip's own mode.
TEST(HwmonSensors, PwmFanFloorOnRealLayouts)
{
    const struct
    {
        const char *tree;
        const char *dir;
        int index;
        // `index` is the zero-based fan index, and `n` is the one-based number used in the file
        // names.
        int n;
        const char *enableBefore;
        int kept;
        std::optional<std::pair<int, int>> slower; // a slower (RPM, duty) reading seen meanwhile
        // Worked floors: 30 % of 255 is 76.5, which rounds to 77. For nct6775 this beats the
        // slower duty of 51, giving 77, and for thinkpad it beats 72, again giving 77. For it87
        // fan 1 the slower duty of 90 wins, giving 90. On it87 fan 2 the only duty seen is 255, so
        // the floor is 255.
        int floor;
    } cases[] = {
        {"hwmon-nct6775", "sys/class/hwmon/hwmon2/", 0, 1, "5", 128, std::pair{420, 51}, 77},
        {"hwmon-it87", "sys/class/hwmon/hwmon3/", 0, 1, "2", 102, std::pair{900, 90}, 90},
        {"hwmon-it87", "sys/class/hwmon/hwmon3/", 1, 2, "0", 255, std::nullopt, 255},
        {"hwmon-thinkpad", "sys/class/hwmon/hwmon5/", 0, 1, "2", 109, std::pair{2100, 72}, 77},
    };
    for (const auto &c : cases) {
        // A label such as "hwmon-it87 fan2", used in failure messages.
        const QString at = QStringLiteral("%1 fan%2").arg(QLatin1String(c.tree)).arg(c.n);
        Tree tree(c.tree);
        const QString dir = QLatin1String(c.dir);
        const QString pwm = dir + QStringLiteral("pwm%1").arg(c.n);
        const QString enable = pwm + QStringLiteral("_enable");
        const QString input = dir + QStringLiteral("fan%1_input").arg(c.n);
        auto store = PreferencesStore::inMemory();
        norv::test::ManualScheduler scheduler;
        HwmonSensors client(tree.dir.path(), *store);
        FanControlService fans(client, *store, scheduler);
        ASSERT_EQ(fans.fans().at(c.index).control, FanControl::duty) << qPrintable(at);

        // "Keep" switches `pwmN_enable` to 1 (manual) and writes the kept duty.
        ASSERT_TRUE(fans.keepCurrentSpeed(c.index)) << qPrintable(at);
        EXPECT_EQ(tree.read(enable), QStringLiteral("1")) << qPrintable(at);
        EXPECT_EQ(tree.read(pwm), QString::number(c.kept)) << qPrintable(at);
        // Giving the fan back restores the mode recorded in `enableBefore`.
        ASSERT_TRUE(fans.setManualControl(c.index, false, 0));
        EXPECT_EQ(tree.read(enable), QLatin1String(c.enableBefore)) << qPrintable(at);

        if (c.slower) {
            // Presents a slower reading to one `reload()`, then restores the originals and reloads
            // again. The floor keeps the duty from the slowest reading seen, not only from the
            // current one.
            const QString speed = tree.read(input);
            const QString duty = tree.read(pwm);
            tree.write(input, QString::number(c.slower->first));
            tree.write(pwm, QString::number(c.slower->second));
            fans.reload();
            tree.write(input, speed);
            tree.write(pwm, duty);
            fans.reload();
        }
        EXPECT_EQ(fans.fans().at(c.index).minDuty, c.floor) << qPrintable(at);
        // A request of 0 RPM writes the floor duty rather than 0.
        ASSERT_TRUE(fans.setManualControl(c.index, true, 0)) << qPrintable(at);
        EXPECT_EQ(tree.read(pwm), QString::number(c.floor)) << qPrintable(at) << ": --rpm 0";
        ASSERT_TRUE(fans.setManualControl(c.index, false, 0));
        EXPECT_EQ(tree.read(enable), QLatin1String(c.enableBefore)) << qPrintable(at);
        // A missing flag counts as false, so the check passes whether the key was removed or set
        // to false.
        EXPECT_FALSE(store->boolValue(FanControlService::flagKey(c.index)).value_or(false))
            << qPrintable(at);
    }
}

// applesmc keeps RPM semantics: its fanN_min/fanN_max are the SMC's own range.
TEST(HwmonSensors, AppleSmcFansKeepRpmSemantics)
{
    const struct
    {
        // The four cases check each path: keeping the speed writes the current 2000, 0 becomes
        // 1200, 3000 passes through unchanged, and 9000 is written as 6000.
        int request; // -1: keep the current speed
        const char *output;
    } cases[] = {{-1, "2000"}, {0, "1200"}, {3000, "3000"}, {9000, "6000"}};
    for (const auto &c : cases) {
        // A fresh tree for each case, because every case writes to the fan files.
        Tree tree("hwmon-macbook");
        auto store = PreferencesStore::inMemory();
        norv::test::ManualScheduler scheduler;
        HwmonSensors client(tree.dir.path(), *store);
        FanControlService fans(client, *store, scheduler);
        ASSERT_EQ(fans.fans().at(0).control, FanControl::rpm);
        ASSERT_TRUE(c.request < 0 ? fans.keepCurrentSpeed(0)
                                  : fans.setManualControl(0, true, c.request));
        EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));
        EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_output")), QLatin1String(c.output))
            << c.request;
        // The same client refuses a duty write on this RPM-only fan.
        EXPECT_FALSE(client.setFanDuty(0, 128)) << "applesmc has no PWM output";
    }
}

// The client itself refuses what would stop a fan, whoever asks.
TEST(HwmonSensors, ClientNeverWritesAStoppingValue)
{
    Tree tree("hwmon-desktop-pwm");
    Tree mac("hwmon-macbook");
    auto store = PreferencesStore::inMemory();
    HwmonSensors client(tree.dir.path(), *store);
    // Both 0 and 256 are refused before anything is written.
    EXPECT_FALSE(client.setFanDuty(0, 0));
    EXPECT_FALSE(client.setFanDuty(0, 256));
    EXPECT_FALSE(client.setFanTargetRPM(0, 2000)) << "a PWM-only fan has no RPM target";
    // The files keep their fixture values, and no saved-mode key exists, because no write was
    // attempted.
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1")), QStringLiteral("128"));
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("5"));
    EXPECT_FALSE(store->contains(HwmonSensors::savedModeKey(0)));

    HwmonSensors apple(mac.dir.path(), *store);
    // An RPM target of 0 is refused on applesmc too, and `fan1_manual` stays 0.
    EXPECT_FALSE(apple.setFanTargetRPM(0, 0));
    EXPECT_EQ(mac.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("0"));
}

TEST(HwmonSensors, UnwritableFileFailsLikeARefusedWrite)
{
    Tree tree("hwmon-macbook");
    // Makes `fan1_output` read-only, so the write fails at the file itself rather than being
    // refused by a check.
    ASSERT_EQ(
        ::chmod(QFile::encodeName(tree.path(kMac + QStringLiteral("fan1_output"))).constData(),
                0444),
        0);
    auto store = PreferencesStore::inMemory();
    norv::test::ManualScheduler scheduler;
    HwmonSensors client(tree.dir.path(), *store);
    FanControlService fans(client, *store, scheduler);
    // The failure leaves no manual flag, RPM key or saved mode behind, and `fan1_manual` is still
    // 0.
    EXPECT_FALSE(fans.setManualControl(0, true, 3000));
    EXPECT_FALSE(store->contains(QStringLiteral("fan.manual.0")));
    EXPECT_FALSE(store->contains(QStringLiteral("fan.manual.0.rpm")));
    EXPECT_FALSE(store->contains(HwmonSensors::savedModeKey(0)));
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("0"));
}

TEST(HwmonSensors, SavedModeSurvivesARestart)
{
    Tree tree("hwmon-desktop-pwm");
    auto store = PreferencesStore::inMemory();
    {
        // This client goes out of scope with the fan still manual. Only the store remembers the
        // original mode.
        HwmonSensors client(tree.dir.path(), *store);
        ASSERT_TRUE(client.setFanDuty(0, 100));
    }
    HwmonSensors afterRestart(tree.dir.path(), *store);
    // A new client with the same store finds the saved mode, writes back 5 and removes the key.
    ASSERT_TRUE(afterRestart.restoreAutomaticControl());
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("5"));
    EXPECT_FALSE(store->contains(HwmonSensors::savedModeKey(0)));
}

TEST(HwmonSensors, SavedModeForAnotherChipIsDropped)
{
    Tree tree("hwmon-desktop-pwm");
    auto store = PreferencesStore::inMemory();
    HwmonSensors client(tree.dir.path(), *store);
    ASSERT_TRUE(client.setFanDuty(0, 100));
    // After a reboot hwmon2 is a different chip.
    tree.write(kPwm + QStringLiteral("name"), QStringLiteral("amdgpu"));
    HwmonSensors afterReboot(tree.dir.path(), *store);
    // The saved mode belongs to a chip with a different name, so the client refuses to restore it.
    // `pwm1_enable` keeps the manual 1 written earlier, and the key is dropped.
    EXPECT_FALSE(afterReboot.restoreAutomaticControl());
    EXPECT_EQ(tree.read(kPwm + QStringLiteral("pwm1_enable")), QStringLiteral("1"))
        << "not ours to write";
    EXPECT_FALSE(store->contains(HwmonSensors::savedModeKey(0)));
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
    // A temporary config home keeps this run away from any real configuration.
    env.insert(QStringLiteral("NORV_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("NORV_FAN_GUARD"), FanGuard::findHelper());
    norv.setProcessEnvironment(env);
    norv.start(norvBinary,
               {QStringLiteral("fans"), QStringLiteral("--root"), tree.dir.path(),
                QStringLiteral("--manual"), QStringLiteral("0"), QStringLiteral("--rpm"),
                QStringLiteral("4000"), QStringLiteral("--hold")});
    ASSERT_TRUE(norv.waitForStarted());
    // Waits until `norv` reports "holding" or the output file shows 4000. Each read takes only the
    // output that is new since the previous read.
    ASSERT_TRUE(norv::test::processEventsUntil([&] {
        return norv.readAllStandardOutput().contains("holding") ||
               tree.read(kMac + QStringLiteral("fan1_output")) == QLatin1String("4000");
    }));
    ASSERT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));

    ::kill(pid_t(norv.processId()), SIGKILL);
    // Collects the killed process, so that only the guard is left to act.
    norv.waitForFinished();
    // Checks every 20 ms for up to 2 s whether the guard has written `fan1_manual` back to 0.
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
        // Scoped so that the guard is destroyed before the final read.
        FanGuard guard;
        HwmonSensors client(tree.dir.path(), *store, &guard);
        // The first manual write starts the guard process.
        ASSERT_TRUE(client.setFanTargetRPM(0, 3000));
        EXPECT_TRUE(guard.isRunning());
        ASSERT_TRUE(client.restoreAutomaticControl(0));
        EXPECT_FALSE(guard.isRunning()) << "the guard quits once nothing is manual";
        // The user takes the fan again by hand; a stale guard must not undo that later.
        tree.write(kMac + QStringLiteral("fan1_manual"), QStringLiteral("1"));
    }
    // The guard was waited for when it quit, so anything it would write is written by now.
    EXPECT_EQ(tree.read(kMac + QStringLiteral("fan1_manual")), QStringLiteral("1"));
}

// The guard is killed while a fan is manual: Norv notices at once, starts a new guard and tells
// it the saved mode again, so a crash of Norv afterwards still gives the fan back.
TEST(FanGuard, AKilledGuardIsNoticedAndReplaced)
{
    if (FanGuard::findHelper().isEmpty())
        GTEST_SKIP() << "norv-fan-guard is not built";
    Tree tree("hwmon-nct6775");
    const QString enable = QStringLiteral("sys/class/hwmon/hwmon2/pwm1_enable");
    auto store = PreferencesStore::inMemory();
    // Held in a `unique_ptr` so the guard can be destroyed partway through the test, as in a
    // crash.
    auto guard = std::make_unique<FanGuard>();
    HwmonSensors client(tree.dir.path(), *store, guard.get());
    ASSERT_TRUE(client.setFanDuty(0, 128));
    ASSERT_EQ(tree.read(enable), QStringLiteral("1"));
    const pid_t first = guard->helperPid();
    ASSERT_GT(first, 0);

    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // One restart and a running guard together mean the kill was noticed and a new helper took
    // over.
    ASSERT_TRUE(norv::test::processEventsUntil(
        [&] { return guard->restarts() == 1 && guard->isRunning(); }));
    EXPECT_NE(guard->helperPid(), first);
    EXPECT_EQ(tree.read(enable), QStringLiteral("1")) << "a killed guard wrote nothing back";

    // Norv now ends without giving the fan back, as in a crash: the new guard does it.
    const pid_t second = guard->helperPid();
    // Destroying the guard without a prior give-back leaves the new helper to restore the saved
    // mode.
    guard.reset();
    ::waitpid(second, nullptr, 0);
    // The restored 5 is the mode passed on to the replacement helper.
    EXPECT_EQ(tree.read(enable), QStringLiteral("5"));
}

// `norv fans --manual` without --hold gives the fan back before it exits and leaves no stale
// manual flag that a later listing or start would act on.
TEST(FanGuard, ManualWithoutHoldLeavesNothingBehind)
{
    const QString norvBinary =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/norv");
    if (!QFile::exists(norvBinary) || FanGuard::findHelper().isEmpty())
        GTEST_SKIP() << "needs the norv and norv-fan-guard programs built";
    Tree tree("hwmon-nct6775");
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NORV_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("NORV_FAN_GUARD"), FanGuard::findHelper());
    // Runs `norv fans --root <tree>` with extra arguments, expects exit code 0 and returns
    // standard output.
    const auto run = [&](const QStringList &args) {
        QProcess norv;
        norv.setProcessEnvironment(env);
        norv.start(norvBinary,
                   QStringList{QStringLiteral("fans"), QStringLiteral("--root"), tree.dir.path()} +
                       args);
        EXPECT_TRUE(norv.waitForFinished());
        EXPECT_EQ(norv.exitCode(), 0) << norv.readAllStandardError().constData();
        return QString::fromUtf8(norv.readAllStandardOutput());
    };

    const QString took = run({QStringLiteral("--manual"), QStringLiteral("0")});
    // Worked numbers: a duty of 128 out of 255 is about 50 %. The floor is the larger of 77 (30 %)
    // and the 128 seen at 850 RPM, which is also 50 %.
    EXPECT_TRUE(took.contains(QStringLiteral("Fan 1  actual 850 RPM  duty 50%  floor 50%  manual")))
        << qPrintable(took);
    EXPECT_TRUE(took.contains(QStringLiteral("given back"))) << qPrintable(took);
    // Both the mode and the duty are back at their fixture values once the command exits.
    EXPECT_EQ(tree.read(QStringLiteral("sys/class/hwmon/hwmon2/pwm1_enable")), QStringLiteral("5"));
    EXPECT_EQ(tree.read(QStringLiteral("sys/class/hwmon/hwmon2/pwm1")), QStringLiteral("128"));

    // Without arguments the command only lists the fans. "automatic" shows that no manual flag was
    // left behind.
    const QString listed = run({});
    EXPECT_TRUE(
        listed.contains(QStringLiteral("Fan 1  actual 850 RPM  duty 50%  floor 50%  automatic")))
        << qPrintable(listed);
}

// The udev rule's script, run on copies of real layouts: exactly the files Norv writes become
// group-writable, never the automatic curve, mode, frequency, floor or step files.
TEST(FanAccessRule, OpensOnlyTheFilesNorvWrites)
{
    // The rule file is found relative to the test data directory.
    QFile rules(norv::test::dataDir() + QStringLiteral("/../../contrib/udev/90-norv-fans.rules"));
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
    QString run;
    // Takes the last non-comment line containing `RUN+=`.
    for (const QString &line : QString::fromUtf8(rules.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')) && line.contains(QStringLiteral("RUN+=")))
            run = line;
    }
    // The script sits between the first and the last single quote on that line.
    const qsizetype open = run.indexOf(QLatin1Char('\''));
    const qsizetype close = run.lastIndexOf(QLatin1Char('\''));
    ASSERT_GT(close, open);
    // What udev hands to the shell: \" unescaped, $$ as $, %p the device's path.
    QString script = run.mid(open + 1, close - open - 1);
    script.replace(QStringLiteral("\\\""), QStringLiteral("\""))
        .replace(QStringLiteral("$$"), QStringLiteral("$"));

    const struct
    {
        const char *tree;
        const char *dir;
        // Expected names are listed in name order, to match the sorted listing below.
        QStringList opened;
    } cases[] = {
        {"hwmon-nct6775",
         "sys/class/hwmon/hwmon2",
         {"fan1_target", "fan2_target", "pwm1", "pwm1_enable", "pwm2", "pwm2_enable"}},
        {"hwmon-it87", "sys/class/hwmon/hwmon3", {"pwm1", "pwm1_enable", "pwm2", "pwm2_enable"}},
        {"hwmon-thinkpad", "sys/class/hwmon/hwmon5", {"pwm1", "pwm1_enable"}},
        {"hwmon-macbook",
         "sys/class/hwmon/hwmon1",
         {"fan1_manual", "fan1_output", "fan2_manual", "fan2_output"}},
    };
    for (const auto &c : cases) {
        Tree tree(c.tree);
        const QString dir = tree.path(QLatin1String(c.dir));
        QDir entries(dir);
        // First sets every file to mode 0644, so the only group-writable files afterwards are the
        // ones the script changed.
        for (const QString &name : entries.entryList(QDir::Files))
            QFile::setPermissions(dir + QLatin1Char('/') + name,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
        QString local = script;
        // `%p` plus the `/sys` prefix becomes the copied device directory.
        local.replace(QStringLiteral("/sys%p"), dir);
        // The group need not exist here; what matters is which files the script picks.
        const int status =
            QProcess::execute(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QStringLiteral("chgrp() { :; }; ") + local});
        EXPECT_EQ(status, 0) << c.tree;
        QStringList opened;
        // Lists the files in name order and keeps those the script made group-writable.
        for (const QString &name : entries.entryList(QDir::Files, QDir::Name)) {
            if (QFile::permissions(dir + QLatin1Char('/') + name) & QFile::WriteGroup)
                opened << name;
        }
        EXPECT_EQ(opened, c.opened) << c.tree << ": " << qPrintable(opened.join(u' '));
    }
}
