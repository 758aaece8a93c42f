/*
 * Integration tests for LinuxMonitorReader, which is built on a root directory and a home path and
 * reads CPU, memory, network, disk, power, uptime and per-process figures from the tree below that
 * root. Most tests point it at fixture trees with known contents and compare its parsed values to
 * the numbers in those files. Some tests feed the reader into SystemMonitorService with fake
 * sensors and a manual scheduler and check the derived figures and names. The last test uses the
 * default reader on the live machine and brackets each reading between runs of free, ps and
 * /proc/uptime.
 */
#include "core/base/TimerScheduler.h"
#include "core/monitor/SystemMonitorService.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"
#include "support/TestSupport.h"
#include "unit/monitor/MonitorFakes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace norv;

namespace {

// Each fixture name is a directory under the test data's monitor folder, and it is passed to the
// reader as its root.
QString fixture(const char *name)
{
    return norv::test::dataDir() + QStringLiteral("/monitor/") + QLatin1String(name);
}

// Linear search that returns a pointer into the caller's vector, so the pointer is only valid
// while that vector is left unchanged; returns null when the pid is absent.
const ProcessTimes *findPid(const std::vector<ProcessTimes> &all, qint32 pid)
{
    for (const ProcessTimes &t : all)
        if (t.pid == pid)
            return &t;
    return nullptr;
}

// Waits at most ten seconds and keeps only standard output, decoded as local 8-bit text; a program
// that does not start gives empty output, which callers parse as empty or zero.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

TEST(LinuxMonitorReader, VirtualMachineFigures)
{
    LinuxMonitorReader reader(fixture("vm-2core"), QDir::tempPath());
    EXPECT_EQ(reader.processorCount(), 2);

    const auto cpu = reader.readCpuTicks();
    ASSERT_TRUE(cpu);
    // cpu  215942 0 57644 190752 430 0 324 0: system = system + irq + softirq + steal.
    EXPECT_EQ(*cpu, (CpuTicks{215942, 57644 + 0 + 324 + 0, 190752 + 430, 0}));

    const auto memory = reader.readMemory();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalBytes, memory->availableBytes);
    // A whole multiple of 1024 shows that the kB figures in the fixture were scaled to bytes.
    EXPECT_EQ(memory->totalBytes % 1024, 0u);

    const auto net = reader.readNetwork();
    ASSERT_TRUE(net);
    EXPECT_EQ(net->interfaceName, QStringLiteral("eth0")) << "lo and ifb* have no device";
    EXPECT_EQ(net->bytesIn, 88278512u);
    EXPECT_EQ(net->bytesOut, 121123u);

    EXPECT_EQ(reader.readUptime(), 1937.34);
    const PowerReading power = reader.readPower();
    EXPECT_FALSE(power.isOnBattery);
    // The fixture has no battery, so the optional level stays empty instead of reading zero.
    EXPECT_FALSE(power.levelPercent);
}

TEST(LinuxMonitorReader, ProcessTableOddCases)
{
    // The XDG defaults (no variables set) below the fixture: its usr/share/applications.
    LinuxMonitorReader reader(
        fixture("vm-2core"), QDir::tempPath(), QStringLiteral("ru"),
        XdgEnvironment::fromProcess(QProcessEnvironment()).rootedAt(fixture("vm-2core")));
    std::vector<ProcessTimes> all;
    ASSERT_TRUE(reader.readProcessTimes(all));
    EXPECT_EQ(all.size(), 4u) << "the process that vanished before its stat was read is left out";
    EXPECT_FALSE(findPid(all, 777));

    // The expected times convert clock ticks with integer division: at 100 ticks per second, 250
    // ticks is 250 × 10,000,000 = 2,500,000,000 ns.
    const long tick = sysconf(_SC_CLK_TCK);
    const ProcessTimes *odd = findPid(all, 4242);
    ASSERT_TRUE(odd);
    // The command name carries its own parentheses and spaces and must come back whole.
    EXPECT_STREQ(odd->comm, "my (odd) name");
    EXPECT_EQ(odd->userNs, 250ULL * (1000000000ULL / tick));
    EXPECT_EQ(odd->systemNs, 120ULL * (1000000000ULL / tick));
    // Resident size is pages times the page size, e.g. 2048 × 4096 = 8 MiB on 4 KiB pages.
    EXPECT_EQ(odd->residentBytes, 2048 * sysconf(_SC_PAGESIZE));

    const ProcessTimes *kthread = findPid(all, 2);
    ASSERT_TRUE(kthread);
    EXPECT_STREQ(kthread->comm, "kthreadd");
    // A kernel thread has no resident memory, and its details below have neither an executable nor
    // an app id.
    EXPECT_EQ(kthread->residentBytes, 0);
    const ProcessDetails kernel = reader.readProcessDetails(2);
    EXPECT_FALSE(kernel.executablePath);
    EXPECT_FALSE(kernel.appId);

    const ProcessDetails oddDetails = reader.readProcessDetails(4242);
    // The link target keeps its spaces and the " (deleted)" suffix exactly as read.
    EXPECT_EQ(oddDetails.executablePath, QStringLiteral("/opt/odd tools/odd-name (deleted)"));
    EXPECT_FALSE(oddDetails.appId) << "a login session scope is not an application";

    const ProcessDetails terminal = reader.readProcessDetails(3100);
    EXPECT_FALSE(terminal.executablePath) << "exe link unreadable";
    EXPECT_EQ(terminal.appId, QStringLiteral("org.gnome.Terminal"));
    // The desktop name is the Russian one because "ru" was passed to the constructor and the
    // entries come from the fixture's usr/share/applications.
    EXPECT_EQ(terminal.appName, QStringLiteral("Терминал"));

    // Through the service: names, and the vanished process absent.
    norv::test::FakeSensors smc;
    norv::test::ManualScheduler scheduler;
    SystemMonitorService service(reader, smc, scheduler);
    QStringList names;
    for (const ProcessUsage &p : service.readTopProcesses(10))
        names << p.name;
    // The expected names show the desktop name where an app id resolved and the executable's file
    // name without " (deleted)" where one exists, so the odd process is not listed under its
    // command name.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Терминал"), QStringLiteral("systemd"),
                                  QStringLiteral("odd-name"), QStringLiteral("kthreadd")}));
}

TEST(LinuxMonitorReader, MissingTreeFailsCleanly)
{
    // A root that does not exist makes every reading report absence instead of failing partway.
    LinuxMonitorReader reader(QStringLiteral("/nonexistent-norv-root"), QDir::tempPath());
    // The vector is seeded with one entry so the check below proves that a failed read also clears
    // it.
    std::vector<ProcessTimes> all{ProcessTimes{}};
    EXPECT_FALSE(reader.readProcessTimes(all));
    EXPECT_TRUE(all.empty());
    EXPECT_FALSE(reader.readCpuTicks());
    EXPECT_FALSE(reader.readMemory());
    EXPECT_FALSE(reader.readNetwork());
    EXPECT_FALSE(reader.readUptime());
    // readPower returns a plain reading, not an optional, so only the battery flag is checked.
    EXPECT_FALSE(reader.readPower().isOnBattery);
}

TEST(LinuxMonitorReader, VolumeNameIsTheLabelElseTheMountPoint)
{
    // The fixture's mount table puts /tmp on /dev/vdb1, labelled "Data Disk", and /usr on a LUKS
    // mapper device whose label links to dm-0; the root file system has no label.
    QTemporaryDir home(QStringLiteral("/tmp/norv-home-XXXXXX"));
    // The home directory is created under /tmp so that it lies on the labelled /tmp mount.
    const auto labelled = LinuxMonitorReader(fixture("vm-2core"), home.path()).readDisk();
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->volumeName, QStringLiteral("Data Disk"));
    EXPECT_GT(labelled->totalBytes, 0);
    EXPECT_LE(labelled->availableBytes, labelled->totalBytes);

    const struct
    {
        const char *home;
        const char *volume;
    } cases[] = {{"/etc", "/"}, {"/usr/share", "home"}};
    for (const auto &c : cases) {
        const auto disk = LinuxMonitorReader(fixture("vm-2core"), QLatin1String(c.home)).readDisk();
        ASSERT_TRUE(disk) << c.home;
        EXPECT_EQ(disk->volumeName, QLatin1String(c.volume)) << c.home;
    }

    // A home path that does not exist gives no disk reading at all.
    EXPECT_FALSE(
        LinuxMonitorReader(fixture("vm-2core"), QStringLiteral("/nonexistent/home")).readDisk());
}

TEST(LinuxMonitorReader, PowerSupplies)
{
    const struct
    {
        const char *tree;
        bool onBattery;
        std::optional<double> level;
        std::optional<qint64> minutes;
    } cases[] = {
        {"laptop-discharging", true, 57.0, 125}, // the mouse battery (scope Device) is ignored
        {"laptop-charging", false, 80.0, std::nullopt},
        {"laptop-nomains", true, 33.0, 60},
        {"desktop-nobattery", false, std::nullopt, std::nullopt},
    };
    // A charging laptop has no minutes to empty. One with no mains supply still counts as on
    // battery, with its level and time reported.
    for (const auto &c : cases) {
        LinuxMonitorReader reader(fixture(c.tree), QDir::tempPath());
        const PowerReading p = reader.readPower();
        EXPECT_EQ(p.isOnBattery, c.onBattery) << c.tree;
        EXPECT_EQ(p.levelPercent, c.level) << c.tree;
        EXPECT_EQ(p.minutesToEmpty, c.minutes) << c.tree;
    }
}

TEST(LinuxMonitorReader, ZswapAndSwapInUse)
{
    LinuxMonitorReader reader(fixture("zswap-swap"), QDir::tempPath());
    EXPECT_EQ(reader.processorCount(), 4);
    norv::test::FakeSensors smc;
    norv::test::ManualScheduler scheduler;
    SystemMonitorService service(reader, smc, scheduler);
    const MemorySnapshot m = service.dashboard().memory;
    EXPECT_EQ(m.totalBytes, 16318432ULL * 1024);
    // Used is total minus available: (16318432 − 2150200) kB = 14168232 kB, which is 86.8 % of the
    // total.
    EXPECT_EQ(m.usedBytes, (16318432ULL - 2150200) * 1024);
    EXPECT_EQ(m.compressedBytes, 812344ULL * 1024);
    EXPECT_EQ(m.wiredBytes, 164012ULL * 1024);
    // Swap in use is swap total minus swap free, both in kB from the fixture.
    EXPECT_EQ(m.swapUsedBytes, (8388604ULL - 5290876) * 1024);
    EXPECT_EQ(m.pressure, QStringLiteral("Warning")); // 86.8 %
}

// The cases show the id taken from an "app-" unit, with an optional launcher segment and a
// trailing "-number.scope" or "@instance.service" dropped. A \x2d escape decodes to '-', a
// sub-cgroup resolves to its app unit, and session scopes, system services, "/" and "" give no id.
TEST(LinuxMonitorReader, ApplicationIdFromCgroupUnit)
{
    const struct
    {
        const char *path;
        const char *appId;
    } cases[] = {
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-gnome-org.gnome.Terminal-3100.scope",
         "org.gnome.Terminal"},
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Nautilus-12.scope",
         "org.gnome.Nautilus"},
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-flatpak-org.mozilla.firefox-5521.scope",
         "org.mozilla.firefox"},
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-kde-org.kde.konsole@a1b2.service",
         "org.kde.konsole"},
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-my\\x2dtool-77.scope",
         "my-tool"},
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.foo.Bar-9.scope/sub",
         "org.foo.Bar"},
        {"/user.slice/user-1000.slice/session-2.scope", ""},
        {"/system.slice/cron.service", ""},
        {"/", ""},
        {"", ""},
    };
    // This is a static function, so no reader or fixture is needed.
    for (const auto &c : cases)
        EXPECT_EQ(LinuxMonitorReader::appIdFromCgroupPath(QByteArrayView(c.path)),
                  QLatin1String(c.appId))
            << c.path;
}

// The figures agree with the system's own tools on this machine. Other programs (and other
// tests) keep running, so each tool is run between two readings of ours and may land anywhere
// between them: what changed meanwhile is the tolerance.
TEST(LinuxMonitorReader, AgreesWithFreePsAndProcUptime)
{
    // The test is skipped rather than failed where procps is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("free")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("ps")).isEmpty())
        GTEST_SKIP() << "procps is not installed";
    LinuxMonitorReader reader;

    // Memory: free -b, used = total - available.
    const auto memBefore = reader.readMemory();
    // This keeps the "Mem:" row of free -b, collapses its runs of spaces and splits it. Field 1 is
    // the total and field 6 is the available memory, hence the check for at least seven fields.
    const QStringList mem = run(QStringLiteral("free"), {QStringLiteral("-b")})
                                .split(QLatin1Char('\n'))
                                .filter(QStringLiteral("Mem:"))
                                .value(0)
                                .simplified()
                                .split(QLatin1Char(' '));
    const auto memAfter = reader.readMemory();
    ASSERT_GE(mem.size(), 7);
    ASSERT_TRUE(memBefore && memAfter);
    const double total = mem[1].toDouble();
    const double freeUsed = total - mem[6].toDouble();
    EXPECT_NEAR(double(memBefore->totalBytes), total, total * 0.01);
    const double usedBefore = double(memBefore->totalBytes - memBefore->availableBytes);
    const double usedAfter = double(memAfter->totalBytes - memAfter->availableBytes);
    // A 1 % slack widens our before/after range, e.g. about 160 MB on a 16 GB machine.
    const double slack = total * 0.01;
    EXPECT_GE(freeUsed, std::min(usedBefore, usedAfter) - slack)
        << "ours " << usedBefore << ".." << usedAfter;
    EXPECT_LE(freeUsed, std::max(usedBefore, usedAfter) + slack)
        << "ours " << usedBefore << ".." << usedAfter;

    // Processes: ps lists them before and after our reading.
    QProcess sleeper;
    // The sleeper is a process known to live through the whole test, and it is used below for the
    // resident-size check.
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // "pid=" suppresses the header, so each non-empty line holds one pid.
    const auto psPids = [] {
        QSet<qint32> pids;
        for (const QString &line :
             run(QStringLiteral("ps"),
                 {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("pid=")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            pids.insert(line.trimmed().toInt());
        return pids;
    };
    const QSet<qint32> before = psPids();
    std::vector<ProcessTimes> all;
    ASSERT_TRUE(reader.readProcessTimes(all));
    const QSet<qint32> after = psPids();
    ASSERT_FALSE(before.isEmpty());
    QSet<qint32> ours;
    for (const ProcessTimes &t : all)
        ours.insert(t.pid);
    // Every process that lived through the whole reading is in it...
    QSet<qint32> throughout = before;
    throughout.intersect(after);
    QList<qint32> missing;
    for (const qint32 pid : throughout)
        if (!ours.contains(pid))
            missing << pid;
    EXPECT_TRUE(missing.isEmpty()) << "not read: " << testing::PrintToString(missing);
    // ...and one that ps never saw started and ended in between: it is gone now. A thread's id,
    // which ps does not list as a process, would still be there.
    QSet<qint32> unseen = ours;
    unseen.subtract(before).subtract(after);
    QList<qint32> unexplained;
    for (const qint32 pid : unseen)
        if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            unexplained << pid;
    EXPECT_TRUE(unexplained.isEmpty()) << "not processes: " << testing::PrintToString(unexplained);

    // Resident sizes: ps's figure lies between our two readings.
    const auto ourRss = [&reader](qint64 pid) -> qint64 {
        std::vector<ProcessTimes> again;
        reader.readProcessTimes(again);
        const ProcessTimes *t = findPid(again, qint32(pid));
        return t ? t->residentBytes / 1024 : -1;
    };
    // The pids checked are our own child, the test's parent and pid 1, all expected to stay alive
    // across the two readings.
    for (const qint64 pid : {qint64(sleeper.processId()), qint64(getppid()), qint64(1)}) {
        const qint64 rssBefore = ourRss(pid);
        const qint64 psRss =
            run(QStringLiteral("ps"), {QStringLiteral("-o"), QStringLiteral("rss="),
                                       QStringLiteral("-p"), QString::number(pid)})
                .trimmed()
                .toLongLong();
        const qint64 rssAfter = ourRss(pid);
        ASSERT_GE(rssBefore, 0) << pid;
        ASSERT_GE(rssAfter, 0) << pid;
        EXPECT_GE(psRss, std::min(rssBefore, rssAfter))
            << "pid " << pid << ", ours " << rssBefore << ".." << rssAfter;
        EXPECT_LE(psRss, std::max(rssBefore, rssAfter))
            << "pid " << pid << ", ours " << rssBefore << ".." << rssAfter;
    }
    // The sleeper is killed and reaped so it does not outlive the test.
    sleeper.kill();
    sleeper.waitForFinished();

    // Uptime: between two readings of /proc/uptime (10 ms steps).
    const auto procUptime = [] {
        QFile file(QStringLiteral("/proc/uptime"));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0).toDouble()
                   : -1.0;
    };
    norv::test::FakeSensors smc;
    const double uptimeBefore = procUptime();
    // The service's uptime must fall between the two direct readings taken around it.
    SystemMonitorService service(reader, smc, TimerScheduler::mainThread());
    const double uptime = service.dashboard().uptime;
    const double uptimeAfter = procUptime();
    ASSERT_GT(uptimeBefore, 0);
    EXPECT_GE(uptime, uptimeBefore);
    EXPECT_LE(uptime, uptimeAfter);
}
