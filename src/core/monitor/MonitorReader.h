#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace norv {

/** Cumulative CPU time of the whole machine in clock ticks (64-bit). */
struct CpuTicks
{
    quint64 user = 0;
    quint64 system = 0;
    quint64 idle = 0;
    quint64 nice = 0;

    bool operator==(const CpuTicks &) const = default;
};

/** Memory figures in bytes, as the kernel states them. */
struct MemoryReading
{
    quint64 totalBytes = 0;
    quint64 availableBytes = 0;
    quint64 unevictableBytes = 0;
    quint64 zswapBytes = 0;
    quint64 swapTotalBytes = 0;
    quint64 swapFreeBytes = 0;
};

struct DiskReading
{
    /** Filesystem label, else the mount point. */
    QString volumeName;
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;
};

/** Byte totals summed over the hardware-backed interfaces. */
struct NetworkReading
{
    /** The last hardware interface in the kernel's order; empty when there is none. */
    QString interfaceName;
    quint64 bytesIn = 0;
    quint64 bytesOut = 0;
};

struct PowerReading
{
    bool isOnBattery = false;
    std::optional<double> levelPercent;
    /** Minutes to empty while discharging; absent while unknown or not discharging. */
    std::optional<qint64> minutesToEmpty;
};

/** One process's cheap figures, read for every process at every enumeration. */
struct ProcessTimes
{
    qint32 pid = 0;
    /** CPU time in nanoseconds. */
    quint64 userNs = 0;
    quint64 systemNs = 0;
    qint64 residentBytes = 0;
    /** The kernel's short name (at most 15 bytes), NUL-terminated. */
    char comm[16] = {};
    /** False when the process vanished between listing and reading its figures. */
    bool readable = true;
};

/** A process's slower facts, read only for the processes a caller keeps. */
struct ProcessDetails
{
    std::optional<QString> executablePath;
    /** Desktop application id from the cgroup scope ("org.gnome.Terminal"). */
    std::optional<QString> appId;
    /** Localized Name= of the application's desktop entry. */
    std::optional<QString> appName;
};

/**
 * Where the monitor's figures come from. Every call may fail (std::nullopt / false) without
 * side effects; the caller keeps its previous figures then. Main thread only; an implementation
 * may keep buffers between calls.
 */
class MonitorReader
{
public:
    virtual ~MonitorReader() = default;

    virtual int processorCount() = 0;
    virtual std::optional<CpuTicks> readCpuTicks() = 0;
    virtual std::optional<MemoryReading> readMemory() = 0;
    virtual std::optional<DiskReading> readDisk() = 0;
    virtual std::optional<NetworkReading> readNetwork() = 0;
    /** Never fails: no power supply reads as mains power with nothing known. */
    virtual PowerReading readPower() = 0;
    virtual std::optional<double> readUptime() = 0;
    /** Replaces `out` with every process (pid > 0) in the kernel's order; false when the
     *  process table cannot be listed. Reuses `out`'s capacity. */
    virtual bool readProcessTimes(std::vector<ProcessTimes> &out) = 0;
    virtual ProcessDetails readProcessDetails(qint32 pid) = 0;
};

} // namespace norv
