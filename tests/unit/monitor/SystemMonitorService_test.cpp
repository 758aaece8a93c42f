/*
 * Drives SystemMonitorService over the fakes and a ManualScheduler, whose advance moves the clock
 * and fires due timers, so rates, process CPU shares and timer periods come out as exact numbers.
 * Creating the service takes the first sample and hands its memory snapshot to the callback. Each
 * test therefore sets up the reader before Rig::make, then changes readings and calls refresh or
 * readTopProcesses to take the next sample. The tests cover CPU and network deltas, the
 * sixty-entry histories, what a failed read keeps, the cadence, order and names of the process
 * list, and the running and change signals.
 */
#include "core/monitor/ProcessNameResolver.h"
#include "core/monitor/SystemMonitorService.h"
#include "unit/monitor/MonitorFakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;
using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so service, declared last, goes before the reader,
// sensors and scheduler it was built on.
struct Rig
{
    FakeReader reader;
    FakeSensors smc;
    ManualScheduler scheduler;
    QList<MemorySnapshot> handedOff;
    std::unique_ptr<SystemMonitorService> service;

    // Replaces any previous service, and its constructor takes a sample at once, so the reader
    // must be set up before this call.
    SystemMonitorService &make()
    {
        service = std::make_unique<SystemMonitorService>(
            reader, smc, scheduler, [this](const MemorySnapshot &m) { handedOff.append(m); });
        return *service;
    }
};

} // namespace

TEST(SystemMonitorService, FirstSampleAtCreationHasZeroCpuZeroRatesAndNoProcesses)
{
    Rig rig;
    rig.reader.processes = {FakeReader::process(10, "bash", 5, 100)};
    rig.reader.network = NetworkReading{QStringLiteral("wlp2s0"), 5000, 6000};
    rig.smc.temperature = 51.5;
    // A single CPU reading has nothing to compare with, so usage and rates start at zero and the
    // process list is still empty.
    const MonitorDashboard d = rig.make().dashboard();

    EXPECT_EQ(d.cpu.totalUsage, 0);
    EXPECT_EQ(d.cpu.history, QList<double>{0.0});
    EXPECT_EQ(d.cpu.coreCount, 4);
    EXPECT_EQ(d.memory.totalBytes, 16ULL << 30);
    EXPECT_EQ(d.memory.usedBytes, 8ULL << 30);
    EXPECT_EQ(d.memory.pressure, QStringLiteral("Normal"));
    EXPECT_EQ(d.network.interfaceName, QStringLiteral("wlp2s0"));
    EXPECT_EQ(d.network.bytesInPerSec, 0);
    EXPECT_TRUE(d.topProcesses.isEmpty());
    EXPECT_EQ(d.temperature.cpuCelsius, 51.5);
    EXPECT_FALSE(d.temperature.unavailableReasonKey);
    EXPECT_EQ(d.uptime, 100.0);
    // The creation sample alone has already called the hand-off once.
    EXPECT_EQ(rig.handedOff.size(), 1);
}

// A dashboard that has never been filled shows an em dash for each text field.
TEST(SystemMonitorService, InitialDashboardBeforeAnySampleUsesDashes)
{
    const MonitorDashboard d;
    EXPECT_EQ(d.memory.pressure, QString(QChar(0x2014)));
    EXPECT_EQ(d.disk.volumeName, QString(QChar(0x2014)));
    EXPECT_EQ(d.network.interfaceName, QString(QChar(0x2014)));
    EXPECT_FALSE(d.power.isOnBattery);
}

TEST(SystemMonitorService, CpuPercentagesComeFromTwoReadings)
{
    struct Case
    {
        const char *what;
        CpuTicks second;
        double total, user, system;
    };
    // The first reading is user 100, system 50, idle 800, nice 50.
    const Case cases[] = {
        {"busy interval",
         {160, 80, 860, 100},
         (60 + 30 + 50) / 200.0 * 100,
         (60 + 50) / 200.0 * 100,
         30 / 200.0 * 100},
        {"no ticks elapsed", {100, 50, 800, 50}, 0, 0, 0},
        {"all idle", {100, 50, 900, 50}, 0, 0, 0},
        {"a counter went backwards", {90, 80, 900, 60}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.reader.cpu = CpuTicks{100, 50, 800, 50};
        SystemMonitorService &s = rig.make();
        rig.reader.cpu = c.second;
        s.refresh();
        const CPUSnapshot cpu = s.dashboard().cpu;
        EXPECT_DOUBLE_EQ(cpu.totalUsage, c.total) << c.what;
        EXPECT_DOUBLE_EQ(cpu.userUsage, c.user) << c.what;
        EXPECT_DOUBLE_EQ(cpu.systemUsage, c.system) << c.what;
        EXPECT_EQ(cpu.history.size(), 2) << c.what;
        EXPECT_DOUBLE_EQ(cpu.history.last(), c.total) << c.what;
    }
}

TEST(SystemMonitorService, HistoriesKeepTheLatestSixtyValues)
{
    Rig rig;
    rig.reader.cpu = CpuTicks{0, 0, 0, 0};
    SystemMonitorService &s = rig.make();
    // Each step adds 10 user and 90 idle ticks, so every interval reads exactly 10 %, while memory
    // use climbs from 1 to 60 %.
    for (int i = 1; i <= 60; ++i) { // 61 samples in all
        rig.reader.cpu = CpuTicks{quint64(i) * 10, 0, quint64(i) * 90, 0};
        rig.reader.setUsedPercent(i);
        s.refresh();
    }
    const MonitorDashboard d = s.dashboard();
    ASSERT_EQ(d.cpu.history.size(), 60);
    ASSERT_EQ(d.memory.history.size(), 60);
    EXPECT_DOUBLE_EQ(d.cpu.history.first(), 10.0); // the creation sample's 0 was dropped
    // The creation sample's memory figure of 50 % from the default reading was dropped too, so the
    // first entry kept is 1 %.
    EXPECT_NEAR(d.memory.history.first(), 1.0, 1e-9);
    EXPECT_NEAR(d.memory.history.last(), 60.0, 1e-9);
}

TEST(SystemMonitorService, HistoriesDoNotGrowTheirStorageOverLongRuns)
{
    Rig rig;
    SystemMonitorService &s = rig.make();
    // Two thousand samples is far beyond historyLimit, so any lasting growth in storage would
    // exceed the bound below.
    for (int i = 0; i < 2000; ++i)
        s.refresh();
    // A list fed at the end and trimmed at the front used to keep growing its capacity.
    EXPECT_LE(s.dashboard().cpu.history.capacity(), 2 * SystemMonitorService::historyLimit);
    EXPECT_LE(s.dashboard().memory.history.capacity(), 2 * SystemMonitorService::historyLimit);
}

TEST(SystemMonitorService, MemoryPressureThresholdsAreStrict)
{
    const struct
    {
        double percent;
        const char *pressure;
    } cases[] = {{0, "Normal"},     {75.0, "Normal"},    {75.01, "Warning"},
                 {90.0, "Warning"}, {90.01, "Critical"}, {100, "Critical"}};
    for (const auto &c : cases)
        EXPECT_EQ(memoryPressure(c.percent), QLatin1String(c.pressure)) << c.percent;

    Rig rig;
    // A free figure of 250 out of 1000 checks that the service's own computed percentage lands on
    // the same side of the threshold.
    rig.reader.memory = MemoryReading{1000, 250, 0, 0, 0, 0}; // exactly 75 %
    EXPECT_EQ(rig.make().dashboard().memory.pressure, QStringLiteral("Normal"));
}

TEST(SystemMonitorService, MemoryFiguresFromKernelReading)
{
    Rig rig;
    // used = total − free = 700, and swapUsed is the fifth figure minus the sixth, 500 − 200 =
    // 300.
    rig.reader.memory = MemoryReading{1000, 300, 40, 70, 500, 200};
    const MemorySnapshot m = rig.make().dashboard().memory;
    EXPECT_EQ(m.usedBytes, 700u);
    EXPECT_EQ(m.freeBytes, 300u);
    EXPECT_EQ(m.wiredBytes, 40u);
    EXPECT_EQ(m.compressedBytes, 70u);
    EXPECT_EQ(m.swapUsedBytes, 300u);
    EXPECT_NEAR(m.history.last(), 70.0, 1e-9);
}

TEST(SystemMonitorService, ZeroTotalMemoryGivesZeroPercent)
{
    Rig rig;
    // A zero total would divide by zero; instead the percentage is 0 and the level is Normal.
    rig.reader.memory = MemoryReading{0, 0, 0, 0, 0, 0};
    const MemorySnapshot m = rig.make().dashboard().memory;
    EXPECT_EQ(m.history.last(), 0.0);
    EXPECT_EQ(m.pressure, QStringLiteral("Normal"));
}

TEST(SystemMonitorService, FailedReadersKeepTheirLastFigures)
{
    Rig rig;
    rig.reader.cpu = CpuTicks{10, 10, 10, 10};
    SystemMonitorService &s = rig.make();
    const MonitorDashboard before = s.dashboard();
    // Each read is made to fail, so every section of the dashboard must equal its value before the
    // refresh.
    rig.reader.cpu.reset();
    rig.reader.memory.reset();
    rig.reader.disk.reset();
    rig.reader.network.reset();
    rig.reader.uptime.reset();
    s.refresh();
    const MonitorDashboard after = s.dashboard();
    EXPECT_EQ(after.cpu, before.cpu);
    EXPECT_EQ(after.memory, before.memory);
    EXPECT_EQ(after.disk, before.disk);
    EXPECT_EQ(after.network, before.network);
    EXPECT_EQ(after.uptime, before.uptime);
}

TEST(SystemMonitorService, NetworkRatesAndCountersThatShrink)
{
    Rig rig;
    rig.reader.network = NetworkReading{QStringLiteral("eth0"), 1000, 2000};
    SystemMonitorService &s = rig.make();
    // Rates divide by the scheduler's clock. Here 4000 bytes in and 600 out over 2 s give 2000 and
    // 300 bytes per second.
    rig.scheduler.advance(2s);
    rig.reader.network = NetworkReading{QStringLiteral("eth0"), 5000, 2600};
    s.refresh();
    EXPECT_DOUBLE_EQ(s.dashboard().network.bytesInPerSec, 2000.0);
    EXPECT_DOUBLE_EQ(s.dashboard().network.bytesOutPerSec, 300.0);

    // An interface went away: the totals drop, and that interval shows no traffic.
    rig.scheduler.advance(2s);
    // Input fell from 5000 to 3000, so its rate is 0 rather than negative, while output still
    // counts (3600 − 2600) / 2 = 500.
    rig.reader.network = NetworkReading{QStringLiteral("eth0"), 3000, 3600};
    s.refresh();
    EXPECT_EQ(s.dashboard().network.bytesInPerSec, 0.0);
    EXPECT_DOUBLE_EQ(s.dashboard().network.bytesOutPerSec, 500.0);

    // A reading with an empty interface name falls back to the em dash.
    rig.reader.network = NetworkReading{QString(), 0, 0};
    s.refresh();
    EXPECT_EQ(s.dashboard().network.interfaceName, QString(QChar(0x2014)));
}

TEST(SystemMonitorService, PowerTimeRemainingText)
{
    const struct
    {
        qint64 minutes;
        std::optional<QString> text;
    } cases[] = {{125, QStringLiteral("2h 5m")},
                 {45, QStringLiteral("0h 45m")},
                 {60, QStringLiteral("1h 0m")},
                 {0, std::nullopt},
                 {-1, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(formatTimeRemaining(c.minutes), c.text) << c.minutes;

    Rig rig;
    // The figures are battery, level and minutes left.
    rig.reader.power = PowerReading{true, 57.0, 125};
    const PowerSnapshot p = rig.make().dashboard().power;
    EXPECT_TRUE(p.isOnBattery);
    EXPECT_EQ(p.levelPercent, 57.0);
    EXPECT_EQ(p.timeRemaining, QStringLiteral("2h 5m"));
}

TEST(SystemMonitorService, MissingTemperatureNamesTheReason)
{
    Rig rig;
    const TemperatureSnapshot t = rig.make().dashboard().temperature;
    EXPECT_FALSE(t.cpuCelsius);
    EXPECT_EQ(t.unavailableReasonKey, QStringLiteral("temp.reason.noCpuSensor"));
    EXPECT_FALSE(t.thermalStateKey);
}

TEST(SystemMonitorService, ProcessListRefreshesOnEverySecondSample)
{
    Rig rig;
    rig.reader.processes = {FakeReader::process(10, "bash", 1, 100)};
    // The process list is rebuilt only on even-numbered samples, counting the creation sample as
    // the first.
    SystemMonitorService &s = rig.make(); // tick 1: kept empty
    rig.scheduler.advance(2s);
    s.refresh(); // tick 2
    ASSERT_EQ(s.dashboard().topProcesses.size(), 1);
    rig.reader.processes.push_back(FakeReader::process(11, "vim", 1, 100));
    rig.scheduler.advance(2s);
    // Tick 3 keeps the old one-entry list even though a second process has appeared.
    s.refresh(); // tick 3: kept
    EXPECT_EQ(s.dashboard().topProcesses.size(), 1);
    rig.scheduler.advance(2s);
    s.refresh(); // tick 4
    EXPECT_EQ(s.dashboard().topProcesses.size(), 2);
}

TEST(SystemMonitorService, ProcessCpuIsMeasuredAgainstThePreviousReading)
{
    Rig rig;
    // Two processors cap a process's share at 200 %.
    rig.reader.cores = 2;
    SystemMonitorService &s = rig.make();
    rig.reader.processes = {FakeReader::process(1, "a", 10.0, 100),
                            FakeReader::process(2, "b", 10.0, 100),
                            FakeReader::process(3, "c", 10.0, 100)};
    EXPECT_EQ(s.readTopProcesses(10).first().cpuPercent, 0) << "first sighting";

    rig.scheduler.advance(40ms);
    rig.reader.processes[0].userNs += 20'000'000;
    // An interval of 40 ms is too short to measure, so the share stays 0 even though the process
    // used CPU time.
    EXPECT_EQ(s.readTopProcesses(10).first().cpuPercent, 0) << "within 0.05 s";

    rig.scheduler.advance(2s);
    rig.reader.processes[0].userNs += 1'000'000'000;   // 1 s of CPU in 2 s: 50 %
    // Nine seconds of CPU in 2 s would be 450 %, but it is clamped to the 200 % cap.
    rig.reader.processes[1].systemNs += 9'000'000'000; // more than two processors can give
    // A CPU total that went below its earlier value is taken as a new process, whose first
    // sighting reads 0.
    rig.reader.processes[2].userNs = 1;                // the identifier now names a new process
    const QList<ProcessUsage> top = s.readTopProcesses(10);
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].id, 2);
    EXPECT_DOUBLE_EQ(top[0].cpuPercent, 200.0);
    EXPECT_EQ(top[1].id, 1);
    EXPECT_DOUBLE_EQ(top[1].cpuPercent, 50.0);
    EXPECT_EQ(top[2].id, 3);
    EXPECT_EQ(top[2].cpuPercent, 0.0);
}

// The list sorts by CPU share first and then by resident memory, both descending.
TEST(SystemMonitorService, ProcessesSortByCpuThenMemoryAndStopAtTheLimit)
{
    Rig rig;
    SystemMonitorService &s = rig.make();
    rig.reader.processes = {
        FakeReader::process(1, "small", 0, 100), FakeReader::process(2, "big", 0, 900),
        FakeReader::process(3, "tieA", 0, 500), FakeReader::process(4, "tieB", 0, 500),
        FakeReader::process(5, "busy", 0, 1)};
    s.readTopProcesses(10);
    rig.scheduler.advance(1s);
    rig.reader.processes[4].userNs += 100'000'000;
    QList<qint32> order;
    for (const ProcessUsage &p : s.readTopProcesses(10))
        order << p.id;
    // Only process 5 used CPU, so it comes first; the rest follow by memory: 900, then the 500 tie
    // expected as 3 before 4, then 100.
    EXPECT_EQ(order, (QList<qint32>{5, 2, 3, 4, 1}));

    rig.reader.detailReads = 0;
    EXPECT_EQ(s.readTopProcesses(2).size(), 2);
    EXPECT_EQ(rig.reader.detailReads, 2) << "details are read only for the kept processes";
    EXPECT_TRUE(s.readTopProcesses(0).isEmpty());
}

TEST(SystemMonitorService, VanishedProcessesArePrunedFromTheTimeTable)
{
    Rig rig;
    SystemMonitorService &s = rig.make();
    // Each round shows twenty new pids, a thousand pids in all.
    for (int round = 0; round < 50; ++round) {
        rig.reader.processes.clear();
        for (int i = 0; i < 20; ++i)
            rig.reader.processes.push_back(FakeReader::process(round * 100 + i + 1, "short", 0, 1));
        s.readTopProcesses(10);
    }
    // Only the twenty pids of the latest reading are still tracked; every pid that vanished was
    // dropped.
    EXPECT_EQ(s.trackedProcessCount(), 20u);

    rig.reader.processesReadable = false;
    // A failed process read gives an empty list, even though the fake still holds twenty entries.
    EXPECT_TRUE(s.readTopProcesses(10).isEmpty());
}

TEST(SystemMonitorService, ProcessNamesAndIdentity)
{
    Rig rig;
    SystemMonitorService &s = rig.make();
    // The kernel's comm name is cut at 15 characters, so the resolved details must supply the full
    // name.
    rig.reader.processes = {FakeReader::process(3100, "gnome-terminal-", 0, 10)};
    rig.reader.details[3100] =
        ProcessDetails{QStringLiteral("/usr/libexec/gnome-terminal-server"),
                       QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")};
    const ProcessUsage p = s.readTopProcesses(1).first();
    EXPECT_EQ(p.name, QStringLiteral("Terminal"));
    EXPECT_EQ(p.bundleIdentifier, QStringLiteral("org.gnome.Terminal"));
    EXPECT_EQ(p.executablePath, QStringLiteral("/usr/libexec/gnome-terminal-server"));

    const struct
    {
        std::optional<QString> appName, appId, exe;
        const char *comm;
        const char *expected;
    } cases[] = {
        {QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox"), std::nullopt, "firefox",
         "Firefox"},
        {QString(), QStringLiteral("org.mozilla.firefox"), std::nullopt, "firefox",
         "org.mozilla.firefox"},
        {std::nullopt, std::nullopt, QStringLiteral("/usr/bin/python3.11"), "python3",
         "python3.11"},
        {std::nullopt, std::nullopt, QStringLiteral("/opt/x/odd name (deleted)"), "odd",
         "odd name"},
        {std::nullopt, std::nullopt, std::nullopt, "kworker/0:1", "kworker/0:1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            ProcessNameResolver::displayName(c.appName, c.appId, c.exe, QLatin1String(c.comm)),
            QLatin1String(c.expected));
}

TEST(SystemMonitorService, TimerStartsOncePeriodLaterAndStops)
{
    Rig rig;
    SystemMonitorService &s = rig.make();
    QSignalSpy running(&s, &SystemMonitorService::runningChanged);
    s.setUpdateInterval(3.0);
    s.start();
    // A second start neither adds a timer nor emits runningChanged again.
    s.start();
    EXPECT_EQ(rig.scheduler.pendingTimers(), 1u);
    EXPECT_TRUE(s.isRunning());
    EXPECT_EQ(running.size(), 1);

    const qsizetype samples = rig.handedOff.size();
    // The first timed sample comes one full period after start: none at 2.9 s, one by 3.1 s.
    rig.scheduler.advance(2900ms);
    EXPECT_EQ(rig.handedOff.size(), samples) << "no sample before one period";
    rig.scheduler.advance(200ms);
    EXPECT_EQ(rig.handedOff.size(), samples + 1);

    s.setUpdateInterval(1.0); // not applied to the running timer
    // The clock now reads 5.1 s and the running timer still fires every 3 s, so its next sample,
    // at 6 s, has not come yet.
    rig.scheduler.advance(2s);
    EXPECT_EQ(rig.handedOff.size(), samples + 1);

    s.stop();
    EXPECT_FALSE(s.isRunning());
    EXPECT_EQ(rig.scheduler.pendingTimers(), 0u);
    EXPECT_EQ(running.size(), 2);
}

TEST(SystemMonitorService, ObserversHearOnlyRealChanges)
{
    Rig rig;
    rig.reader.cpu.reset(); // keeps the CPU history from growing
    // Failing the memory read likewise keeps the memory history unchanged, so a refresh with
    // identical readings changes nothing.
    rig.reader.memory.reset();
    SystemMonitorService &s = rig.make();
    QSignalSpy changed(&s, &SystemMonitorService::dashboardChanged);
    s.refresh();
    EXPECT_EQ(changed.size(), 0);
    rig.reader.uptime = 200.0;
    s.refresh();
    EXPECT_EQ(changed.size(), 1);
}
