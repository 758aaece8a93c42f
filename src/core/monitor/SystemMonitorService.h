#pragma once

#include "core/base/ScopedTimer.h"
#include "core/base/TimerScheduler.h"
#include "core/monitor/MonitorReader.h"
#include "core/monitor/SystemMonitorModels.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace norv {

class HardwareSensors;

/**
 * The single source of live machine figures. Each refresh() reads CPU, memory, the home volume,
 * network, power, temperature, uptime and (every second sample) the busiest processes, and
 * publishes them as one MonitorDashboard value. Main thread only.
 */
class SystemMonitorService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(double updateInterval READ updateInterval WRITE setUpdateInterval)

public:
    /** Called after every sample with its memory figures (the reclaim threshold test). */
    using SampleHandler = std::function<void(const MemorySnapshot &)>;

    static constexpr int historyLimit = 60;
    static constexpr int dashboardProcessLimit = 10;

    /**
     * Reads the processor count and takes the first sample at once, so memory, disk, network,
     * power and temperature are known immediately (CPU figures need a second reading).
     * The collaborators must outlive the service.
     */
    SystemMonitorService(MonitorReader &reader, HardwareSensors &smc, TimerScheduler &scheduler,
                         SampleHandler afterSample = {}, QObject *parent = nullptr);
    ~SystemMonitorService() override;

    MonitorDashboard dashboard() const { return m_dashboard; }
    bool isRunning() const { return m_timer.isActive(); }

    /** Seconds between samples; takes effect at the next start(). A value of 0 or less samples
     *  every 2 s rather than spinning. */
    double updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(double seconds);

    /** (Re)starts the repeating sample timer; the first sample comes one period later. */
    void start();
    /** Drops the timer; the dashboard keeps its values. */
    void stop();
    /** Takes one complete sample now. */
    void refresh();

    /**
     * Every process, busiest first (CPU descending, then resident size descending, stable),
     * cut to `limit`. CPU percentages are measured against the previous reading of the same
     * process by any caller; readings less than 0.05 s apart show 0.
     */
    QList<ProcessUsage> readTopProcesses(int limit);

    MemorySnapshot memorySnapshotForReclaim() const { return m_dashboard.memory; }

    /** How many per-process CPU time entries are held (pruned to the live processes). */
    std::size_t trackedProcessCount() const { return m_lastProcessTimes.size(); }

signals:
    void dashboardChanged();
    void runningChanged();

private:
    struct ProcessTimeEntry
    {
        quint64 totalNs = 0;
        double at = 0;
        quint32 generation = 0;
    };

    CPUSnapshot sampleCpu();
    MemorySnapshot sampleMemory();
    DiskSnapshot sampleDisk();
    NetworkSnapshot sampleNetwork();
    PowerSnapshot samplePower();
    double processCpuPercent(const ProcessTimes &times, double now);
    /** Appends to the ring and returns the history as a list of exactly its values. */
    static QList<double> appendCapped(std::deque<double> &history, double value);

    MonitorReader &m_reader;
    HardwareSensors &m_smc;
    TimerScheduler &m_scheduler;
    SampleHandler m_afterSample;
    int m_processorCount = 1;

    MonitorDashboard m_dashboard;
    double m_updateInterval = 2.0;
    ScopedTimer m_timer;
    std::optional<CpuTicks> m_lastCpuTicks;
    // Plain rings: a QList fed at the end and trimmed at the front keeps growing its capacity.
    std::deque<double> m_cpuHistory;
    std::deque<double> m_memHistory;
    std::optional<std::pair<quint64, quint64>> m_lastNetworkBytes;
    std::optional<double> m_lastNetworkTime;
    std::unordered_map<qint32, ProcessTimeEntry> m_lastProcessTimes;
    quint32 m_processGeneration = 0;
    std::vector<ProcessTimes> m_processBuffer;
    std::vector<std::pair<double, std::size_t>> m_processOrder;
    quint64 m_processRefreshTick = 0;
};

} // namespace norv
