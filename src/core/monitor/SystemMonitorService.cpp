/*
 * Samples machine figures from a MonitorReader and hardware sensors into one MonitorDashboard
 * value. refresh builds the next value from a copy of the current one, so any part whose read
 * fails keeps its previous figures, and it emits dashboardChanged only when the result differs.
 * CPU, network and per-process CPU rates come from differences against state kept since the
 * previous reading: tick counters, byte totals with their time, and a per-pid map pruned by a
 * generation counter. start and stop own the repeating timer and signal only real changes of
 * running state.
 */
#include "core/monitor/SystemMonitorService.h"

#include "core/monitor/HardwareSensors.h"
#include "core/monitor/ProcessNameResolver.h"

#include <QPointer>

#include <algorithm>

namespace norv {

SystemMonitorService::SystemMonitorService(MonitorReader &reader, HardwareSensors &smc,
                                           TimerScheduler &scheduler, SampleHandler afterSample,
                                           QObject *parent)
    : QObject(parent)
    , m_reader(reader)
    , m_smc(smc)
    , m_scheduler(scheduler)
    , m_afterSample(std::move(afterSample))
{
    // A reader reporting 0 or less still yields 1, which keeps the per-process cap (processorCount
    // × 100) above zero.
    m_processorCount = std::max(1, m_reader.processorCount());
    m_dashboard.cpu.coreCount = m_processorCount;
    // This first sample stores the CPU and network baselines and moves the process tick to 1, so
    // the process list is first read on the next sample.
    refresh();
}

SystemMonitorService::~SystemMonitorService() = default;

void SystemMonitorService::setUpdateInterval(double seconds)
{
    m_updateInterval = seconds;
}

void SystemMonitorService::start()
{
    const bool wasRunning = isRunning();
    // The old timer goes before the new one is made, so a restart never leaves two timers firing;
    // wasRunning is read first so a restart emits no runningChanged.
    m_timer.reset();
    // A guard object lets a tick that outlives the service do nothing.
    QPointer<SystemMonitorService> self(this);
    m_timer =
        ScopedTimer::repeating(m_scheduler, m_updateInterval > 0 ? m_updateInterval : 2.0, [self] {
            if (self)
                self->refresh();
        });
    if (!wasRunning)
        emit runningChanged();
}

void SystemMonitorService::stop()
{
    // Stopping an idle service emits nothing, so runningChanged marks only real transitions.
    if (!m_timer.isActive())
        return;
    m_timer.reset();
    emit runningChanged();
}

void SystemMonitorService::refresh()
{
    // Every refresh counts, whoever calls it; processes are read on even ticks and keep the
    // previous list in between.
    ++m_processRefreshTick;
    MonitorDashboard next = m_dashboard;
    next.cpu = sampleCpu();
    next.memory = sampleMemory();
    next.disk = sampleDisk();
    next.network = sampleNetwork();
    next.power = samplePower();
    // A failed process listing yields an empty list here, replacing the previous one.
    if (m_processRefreshTick % 2 == 0)
        next.topProcesses = readTopProcesses(dashboardProcessLimit);

    // Rebuilt each sample so a sensor that returns clears the earlier reason key.
    next.temperature = TemperatureSnapshot{};
    next.temperature.cpuCelsius = m_smc.cpuTemperatureCelsius();
    if (!next.temperature.cpuCelsius)
        next.temperature.unavailableReasonKey = QStringLiteral("temp.reason.noCpuSensor");

    if (const auto uptime = m_reader.readUptime())
        next.uptime = *uptime;

    if (!(next == m_dashboard)) {
        m_dashboard = std::move(next);
        emit dashboardChanged();
    }
    // Called after every sample, changed or not, with the dashboard's memory figures.
    if (m_afterSample)
        m_afterSample(m_dashboard.memory);
}

QList<double> SystemMonitorService::appendCapped(std::deque<double> &history, double value)
{
    history.push_back(value);
    // Trims the front until at most historyLimit (60) values remain, oldest first.
    while (history.size() > std::size_t(historyLimit))
        history.pop_front();
    return QList<double>(history.begin(), history.end());
}

CPUSnapshot SystemMonitorService::sampleCpu()
{
    const auto ticks = m_reader.readCpuTicks();
    // The tick baseline and history stay untouched, so the next successful reading measures across
    // the failed interval too.
    if (!ticks)
        return m_dashboard.cpu;

    CPUSnapshot cpu;
    // The first reading has no baseline: every usage stays 0, and that 0 still enters the history.
    if (m_lastCpuTicks) {
        const CpuTicks &prev = *m_lastCpuTicks;
        // A counter that went backwards (a reset or a wrapped counter) makes the whole interval
        // meaningless; it counts as an idle interval rather than an absurd one.
        const bool backwards = ticks->user < prev.user || ticks->system < prev.system ||
                               ticks->idle < prev.idle || ticks->nice < prev.nice;
        if (!backwards) {
            const double dUser = double(ticks->user - prev.user);
            const double dSystem = double(ticks->system - prev.system);
            const double dIdle = double(ticks->idle - prev.idle);
            const double dNice = double(ticks->nice - prev.nice);
            const double total = dUser + dSystem + dIdle + dNice;
            if (total > 0) {
                // Example: deltas user 60, system 20, idle 100, nice 20 give total 200, so
                // totalUsage 50, userUsage 40, systemUsage 10.
                cpu.totalUsage = (dUser + dSystem + dNice) / total * 100.0;
                cpu.userUsage = (dUser + dNice) / total * 100.0;
                cpu.systemUsage = dSystem / total * 100.0;
            }
        }
    }
    // Stored even after a backwards step, so the next interval measures from the new counters.
    m_lastCpuTicks = *ticks;
    cpu.coreCount = m_processorCount;
    cpu.history = appendCapped(m_cpuHistory, cpu.totalUsage);
    return cpu;
}

MemorySnapshot SystemMonitorService::sampleMemory()
{
    const auto reading = m_reader.readMemory();
    if (!reading)
        return m_dashboard.memory;

    MemorySnapshot memory;
    memory.totalBytes = reading->totalBytes;
    // Available above total clamps used to 0 instead of wrapping the unsigned subtraction.
    memory.usedBytes = reading->totalBytes > reading->availableBytes
                           ? reading->totalBytes - reading->availableBytes
                           : 0;
    memory.freeBytes =
        memory.totalBytes > memory.usedBytes ? memory.totalBytes - memory.usedBytes : 0;
    memory.wiredBytes = reading->unevictableBytes;
    memory.compressedBytes = reading->zswapBytes;
    memory.swapUsedBytes = reading->swapTotalBytes > reading->swapFreeBytes
                               ? reading->swapTotalBytes - reading->swapFreeBytes
                               : 0;
    // Example: 16 GiB total and 4 GiB available give 75 %, which is still Normal since Warning
    // needs strictly more than 75.
    const double percent =
        memory.totalBytes == 0 ? 0.0 : double(memory.usedBytes) / double(memory.totalBytes) * 100.0;
    memory.history = appendCapped(m_memHistory, percent);
    memory.pressure = memoryPressure(percent);
    return memory;
}

DiskSnapshot SystemMonitorService::sampleDisk()
{
    const auto reading = m_reader.readDisk();
    if (!reading)
        return m_dashboard.disk;
    DiskSnapshot disk;
    disk.volumeName = reading->volumeName;
    disk.totalBytes = reading->totalBytes;
    disk.freeBytes = reading->availableBytes;
    disk.usedBytes = reading->totalBytes - reading->availableBytes;
    return disk;
}

NetworkSnapshot SystemMonitorService::sampleNetwork()
{
    const auto reading = m_reader.readNetwork();
    if (!reading)
        return m_dashboard.network;

    NetworkSnapshot network;
    network.interfaceName =
        reading->interfaceName.isEmpty() ? QStringLiteral("\u2014") : reading->interfaceName;
    // The scheduler's count divided by 1000 serves as seconds here and in readTopProcesses, so
    // both rates share one clock.
    const double now = double(m_scheduler.monotonicNow().count()) / 1000.0;
    // A rate needs a previous total and a strictly later time; the first reading shows 0 B/s.
    // Example: 1,000,000 to 1,500,000 bytes in over 2 s gives 250,000 B/s.
    if (m_lastNetworkBytes && m_lastNetworkTime && now - *m_lastNetworkTime > 0) {
        const double seconds = now - *m_lastNetworkTime;
        // Totals shrink when an interface disappears or a driver resets its counters; that
        // interval shows no traffic instead of a wrapped, absurd rate.
        if (reading->bytesIn >= m_lastNetworkBytes->first)
            network.bytesInPerSec = double(reading->bytesIn - m_lastNetworkBytes->first) / seconds;
        if (reading->bytesOut >= m_lastNetworkBytes->second)
            network.bytesOutPerSec =
                double(reading->bytesOut - m_lastNetworkBytes->second) / seconds;
    }
    // Stored even when a total shrank, so the next interval measures from the new totals.
    m_lastNetworkBytes = std::make_pair(reading->bytesIn, reading->bytesOut);
    m_lastNetworkTime = now;
    return network;
}

PowerSnapshot SystemMonitorService::samplePower()
{
    // readPower cannot fail, so power is replaced on every sample.
    const PowerReading reading = m_reader.readPower();
    PowerSnapshot power;
    power.isOnBattery = reading.isOnBattery;
    power.levelPercent = reading.levelPercent;
    if (reading.minutesToEmpty)
        power.timeRemaining = formatTimeRemaining(*reading.minutesToEmpty);
    return power;
}

double SystemMonitorService::processCpuPercent(const ProcessTimes &times, double now)
{
    const quint64 total = times.userNs + times.systemNs;
    // A pid seen for the first time gets a zeroed entry and reports 0 %.
    auto [it, inserted] = m_lastProcessTimes.try_emplace(times.pid);
    ProcessTimeEntry &entry = it->second;
    double percent = 0;
    if (!inserted) {
        const double elapsed = now - entry.at;
        // A total below the previous one is a new process that reused the identifier.
        if (elapsed > 0.05 && total >= entry.totalNs) {
            // Example: 0.5e9 ns more over 1 s gives 50 %; the cap is one full processor per core,
            // 400 on four.
            percent = double(total - entry.totalNs) / (elapsed * 1e9) * 100.0;
            if (percent <= 0)
                percent = 0;
            percent = std::min(double(m_processorCount) * 100.0, percent);
        }
    }
    entry.totalNs = total;
    entry.at = now;
    // Marks the entry as seen in this enumeration so the pruning below keeps it.
    entry.generation = m_processGeneration;
    return percent;
}

QList<ProcessUsage> SystemMonitorService::readTopProcesses(int limit)
{
    QList<ProcessUsage> result;
    // On failure the generation is not bumped and no entry is pruned.
    if (!m_reader.readProcessTimes(m_processBuffer))
        return result;

    const double now = double(m_scheduler.monotonicNow().count()) / 1000.0;
    // Bumped before the percentages so every pid listed now carries the new generation.
    ++m_processGeneration;
    m_processOrder.clear();
    m_processOrder.reserve(m_processBuffer.size());
    for (std::size_t i = 0; i < m_processBuffer.size(); ++i)
        m_processOrder.emplace_back(processCpuPercent(m_processBuffer[i], now), i);

    // Entries of processes that are gone would otherwise accumulate for the life of the process.
    std::erase_if(m_lastProcessTimes, [this](const auto &item) {
        return item.second.generation != m_processGeneration;
    });

    // A limit of 0 or less still refreshes and prunes the baselines, returning nothing.
    if (limit <= 0)
        return result;
    const std::size_t keep = std::min<std::size_t>(std::size_t(limit), m_processOrder.size());
    // Equal CPU sorts larger resident size first; stable_sort keeps the kernel's order for full
    // ties.
    const auto busier = [this](const std::pair<double, std::size_t> &a,
                               const std::pair<double, std::size_t> &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return m_processBuffer[a.second].residentBytes > m_processBuffer[b.second].residentBytes;
    };
    std::stable_sort(m_processOrder.begin(), m_processOrder.end(), busier);

    result.reserve(qsizetype(keep));
    for (std::size_t k = 0; k < keep; ++k) {
        const ProcessTimes &times = m_processBuffer[m_processOrder[k].second];
        // Slower details are read only for the at most `limit` kept processes.
        const ProcessDetails details = m_reader.readProcessDetails(times.pid);
        ProcessUsage usage;
        usage.id = times.pid;
        usage.cpuPercent = m_processOrder[k].first;
        usage.memoryBytes = times.residentBytes;
        usage.bundleIdentifier = details.appId;
        usage.executablePath = details.executablePath;
        usage.name = ProcessNameResolver::displayName(
            details.appName, details.appId, details.executablePath, QString::fromUtf8(times.comm));
        result.append(std::move(usage));
    }
    return result;
}

} // namespace norv
