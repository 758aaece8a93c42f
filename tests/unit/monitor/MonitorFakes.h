#pragma once

#include "core/monitor/HardwareSensors.h"
#include "core/monitor/MemoryReclaimExecutor.h"
#include "core/monitor/MonitorReader.h"
#include "support/ManualTime.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace norv::test {

/** A reader whose every figure the test sets; an empty optional makes that read fail. */
class FakeReader final : public MonitorReader
{
public:
    int cores = 4;
    std::optional<CpuTicks> cpu = CpuTicks{};
    // The second figure is the free amount, so this default reads as 8 GiB used of 16 GiB.
    std::optional<MemoryReading> memory = MemoryReading{16ULL << 30, 8ULL << 30, 0, 0, 0, 0};
    std::optional<DiskReading> disk = DiskReading{QStringLiteral("/"), 1000, 400};
    std::optional<NetworkReading> network = NetworkReading{QStringLiteral("eth0"), 0, 0};
    PowerReading power;
    std::optional<double> uptime = 100.0;
    bool processesReadable = true;
    std::vector<ProcessTimes> processes;
    QMap<qint32, ProcessDetails> details;
    // Counts readProcessDetails calls, so tests can check that details are fetched only for the
    // processes that are kept.
    int detailReads = 0;

    int processorCount() override { return cores; }
    std::optional<CpuTicks> readCpuTicks() override { return cpu; }
    std::optional<MemoryReading> readMemory() override { return memory; }
    std::optional<DiskReading> readDisk() override { return disk; }
    std::optional<NetworkReading> readNetwork() override { return network; }
    PowerReading readPower() override { return power; }
    std::optional<double> readUptime() override { return uptime; }
    // The list is copied out even when processesReadable is false, so a caller must go by the
    // returned flag, not by the list.
    bool readProcessTimes(std::vector<ProcessTimes> &out) override
    {
        out = processes;
        return processesReadable;
    }
    ProcessDetails readProcessDetails(qint32 pid) override
    {
        ++detailReads;
        // An unknown pid gets a default-constructed ProcessDetails from QMap::value.
        return details.value(pid);
    }

    static ProcessTimes process(qint32 pid, const char *comm, double cpuSeconds, qint64 rss)
    {
        ProcessTimes t;
        t.pid = pid;
        // At most sizeof comm - 1 bytes are copied, so the last byte of comm is never overwritten;
        // a 15-character name fits a 16-byte array exactly.
        const std::size_t n = std::min(std::strlen(comm), sizeof t.comm - 1);
        std::memcpy(t.comm, comm, n);
        // CPU seconds become nanoseconds of user time, so 1.5 s becomes 1'500'000'000.
        t.userNs = quint64(cpuSeconds * 1e9);
        t.residentBytes = rss;
        return t;
    }
    // Fixes total at 100 GiB and sets free to the rest, so setUsedPercent(25) gives 75 GiB free
    // and 25 % used.
    void setUsedPercent(double percent)
    {
        const quint64 total = 100ULL << 30;
        memory =
            MemoryReading{total, quint64(double(total) * (100.0 - percent) / 100.0), 0, 0, 0, 0};
    }
};

/** Fans and sensors in memory; records every write so tests assert on what hardware was told. */
class FakeSensors final : public HardwareSensors
{
public:
    struct Fan
    {
        std::optional<int> actual, target, min, max;
        bool manual = false;
        /** A PWM output with this duty (0..255); nothing for a fan without one. */
        std::optional<int> duty = std::nullopt;
        // RPM targets are allowed by default; tests clear this to model a fan that takes only a
        // duty.
        bool rpmTarget = true;
    };
    bool available = true;
    std::optional<double> temperature;
    QList<Fan> fans;
    bool refuseWrites = false;
    // Makes only the per-fan restore report failure; the restore-all override ignores it.
    bool refuseRestore = false;
    QStringList writes;

    bool isAvailable() const override { return available; }
    std::optional<double> cpuTemperatureCelsius() override
    {
        return available ? temperature : std::nullopt;
    }
    // An unavailable sensor reports zero fans, while the fans list stays as the test set it.
    int fanCount() override { return available ? int(fans.size()) : 0; }
    std::optional<int> fanActualRPM(int i) override
    {
        return valid(i) ? fans[i].actual : std::nullopt;
    }
    std::optional<int> fanTargetRPM(int i) override
    {
        return valid(i) ? fans[i].target : std::nullopt;
    }
    std::optional<int> fanMinimumRPM(int i) override
    {
        return valid(i) ? fans[i].min : std::nullopt;
    }
    std::optional<int> fanMaximumRPM(int i) override
    {
        return valid(i) ? fans[i].max : std::nullopt;
    }
    FanControls fanControls(int i) override
    {
        return valid(i) ? FanControls{fans[i].rpmTarget, fans[i].duty.has_value()} : FanControls{};
    }
    std::optional<int> fanDuty(int i) override { return valid(i) ? fans[i].duty : std::nullopt; }
    bool setFanDuty(int i, int duty) override
    {
        // A write is refused for a bad index, when refuseWrites is set, for a fan without a PWM
        // output, or for a duty outside 1..fullDuty; a refused write is not logged.
        if (!valid(i) || refuseWrites || !fans[i].duty || duty <= 0 || duty > fullDuty)
            return false;
        writes << QStringLiteral("duty %1 %2").arg(i).arg(duty);
        fans[i].duty = duty;
        fans[i].manual = true;
        return true;
    }
    bool setFanTargetRPM(int i, int rpm) override
    {
        if (!valid(i) || refuseWrites || !fans[i].rpmTarget || rpm <= 0)
            return false;
        writes << QStringLiteral("target %1 %2").arg(i).arg(rpm);
        fans[i].target = rpm;
        fans[i].manual = true;
        return true;
    }
    bool restoreAutomaticControl(int i) override
    {
        // Logged before the refusal and index checks, so writes shows every attempt, even a failed
        // one or one with an invalid index.
        writes << QStringLiteral("auto %1").arg(i);
        if (refuseRestore)
            return false;
        if (valid(i))
            fans[i].manual = false;
        return true;
    }
    bool restoreAutomaticControl() override
    {
        // Clears manual on every fan, whether or not the sensors are available.
        writes << QStringLiteral("auto all");
        for (Fan &fan : fans)
            fan.manual = false;
        return true;
    }

private:
    bool valid(int i) const { return available && i >= 0 && i < fans.size(); }
};

/** Holds the tool's completion until the test finishes it. */
class FakeExecutor final : public MemoryReclaimExecutor
{
public:
    // Holds the callback of the run in flight, and is empty when none is pending.
    std::function<void(MemoryReclaimOutcome)> pending;
    int runs = 0;
    /** Runs while the "tool" works, e.g. to change memory figures. */
    std::function<void()> duringRun;

    void reclaimInactiveMemory(std::function<void(MemoryReclaimOutcome)> done) override
    {
        ++runs;
        // Runs synchronously inside the call, before the callback is stored.
        if (duringRun)
            duringRun();
        pending = std::move(done);
    }
    void finish(MemoryReclaimOutcome outcome)
    {
        // The callback is taken out and pending cleared before it is called. A callback that
        // starts another run can then store its new callback without it being wiped; a second
        // finish with nothing pending does nothing.
        auto done = std::move(pending);
        pending = nullptr;
        if (done)
            done(outcome);
    }
    /** The tool ran and the cgroup released nothing, or the tool failed. */
    void finish(bool ran)
    {
        // A run that went through maps to nothingReleased and a failed one to failed, both with a
        // zero figure.
        finish(MemoryReclaimOutcome{
            ran ? MemoryReclaimStatus::nothingReleased : MemoryReclaimStatus::failed, 0});
    }
};

} // namespace norv::test
