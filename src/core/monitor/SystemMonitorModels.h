#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace norv {

/** Machine-wide CPU load over the last sampling interval; percentages 0-100. */
struct CPUSnapshot
{
    double totalUsage = 0;
    /** User and nice time. */
    double userUsage = 0;
    /** System, interrupt, soft-interrupt and steal time. */
    double systemUsage = 0;
    int coreCount = 0;
    /** The last totalUsage values, oldest first, at most 60. */
    QList<double> history;

    bool operator==(const CPUSnapshot &) const = default;
};

/** Physical memory and swap in bytes. */
struct MemorySnapshot
{
    quint64 totalBytes = 0;
    /** Total minus available. */
    quint64 usedBytes = 0;
    quint64 freeBytes = 0;
    /** Unevictable memory. */
    quint64 wiredBytes = 0;
    /** Memory held compressed in zswap. */
    quint64 compressedBytes = 0;
    quint64 swapUsedBytes = 0;
    /** "Normal", "Warning", "Critical", or an em dash before the first sample. */
    QString pressure = QStringLiteral("\u2014");
    /** The last used-memory percentages, oldest first, at most 60. */
    QList<double> history;

    bool operator==(const MemorySnapshot &) const = default;
};

/** The volume holding the user's home directory. */
struct DiskSnapshot
{
    /** The filesystem label, else the mount point; an em dash before the first sample. */
    QString volumeName = QStringLiteral("\u2014");
    qint64 totalBytes = 0;
    qint64 usedBytes = 0;
    qint64 freeBytes = 0;

    bool operator==(const DiskSnapshot &) const = default;
};

struct TemperatureSnapshot
{
    std::optional<double> cpuCelsius;
    /** Text key explaining a missing cpuCelsius. */
    std::optional<QString> unavailableReasonKey;
    /** Never set by the sampler. */
    std::optional<QString> thermalStateKey;

    bool operator==(const TemperatureSnapshot &) const = default;
};

struct NetworkSnapshot
{
    QString interfaceName = QStringLiteral("\u2014");
    double bytesInPerSec = 0;
    double bytesOutPerSec = 0;

    bool operator==(const NetworkSnapshot &) const = default;
};

struct PowerSnapshot
{
    bool isOnBattery = false;
    std::optional<double> levelPercent;
    /** "2h 5m" style text, absent while unknown. */
    std::optional<QString> timeRemaining;

    bool operator==(const PowerSnapshot &) const = default;
};

/** One process as the process table shows it. */
struct ProcessUsage
{
    qint32 id = 0;
    QString name;
    /** 100 means one full processor. */
    double cpuPercent = 0;
    /** Resident size in bytes. */
    qint64 memoryBytes = 0;
    /** The desktop application id of the process's cgroup scope, absent for other processes. */
    std::optional<QString> bundleIdentifier;
    std::optional<QString> executablePath;

    bool operator==(const ProcessUsage &) const = default;
};

/** Everything the screens show about the machine, as one value. */
struct MonitorDashboard
{
    CPUSnapshot cpu;
    MemorySnapshot memory;
    DiskSnapshot disk;
    TemperatureSnapshot temperature;
    NetworkSnapshot network;
    PowerSnapshot power;
    QList<ProcessUsage> topProcesses;
    /** Seconds since boot. */
    double uptime = 0;

    bool operator==(const MonitorDashboard &) const = default;
};

/** "Normal", "Warning" or "Critical" for a used percentage (strictly above 75 / 90). */
QString memoryPressure(double usedPercent);

/** Minutes of battery left as "2h 5m"; absent below 1 minute. */
std::optional<QString> formatTimeRemaining(qint64 minutes);

} // namespace norv
