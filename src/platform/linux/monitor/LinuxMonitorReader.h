#pragma once

#include "core/monitor/MonitorReader.h"
#include "platform/linux/common/XdgDesktopEntries.h"

#include <QHash>
#include <QString>

namespace norv {

/**
 * The monitor's figures from /proc and /sys below a root directory ("/" on the live system, a
 * captured tree in tests). The process table is read with one openat per file on a directory
 * descriptor of <root>/proc and plain reads into stack buffers; after the first enumeration a
 * sample allocates nothing.
 */
class LinuxMonitorReader final : public MonitorReader
{
public:
    /** `homeDir` is the path (on the live file system) whose volume the disk figures describe;
     *  `language` picks the localized Name[..] of desktop entries ("ru", "en"); `applications`
     *  says where they are (by default the process's XDG directories below `root`, and
     *  Flatpak's exported applications). */
    explicit LinuxMonitorReader(const QString &root = QStringLiteral("/"),
                                const QString &homeDir = QString(),
                                const QString &language = QString(),
                                std::optional<XdgEnvironment> applications = std::nullopt);
    ~LinuxMonitorReader() override;
    LinuxMonitorReader(const LinuxMonitorReader &) = delete;
    LinuxMonitorReader &operator=(const LinuxMonitorReader &) = delete;

    void setLanguage(const QString &language)
    {
        m_language = language;
        m_appNames.clear();
    }

    int processorCount() override;
    std::optional<CpuTicks> readCpuTicks() override;
    std::optional<MemoryReading> readMemory() override;
    std::optional<DiskReading> readDisk() override;
    std::optional<NetworkReading> readNetwork() override;
    PowerReading readPower() override;
    std::optional<double> readUptime() override;
    bool readProcessTimes(std::vector<ProcessTimes> &out) override;
    ProcessDetails readProcessDetails(qint32 pid) override;

    /** The desktop application id in a cgroup path's "app-[<launcher>-]<id>-<n>.scope" or
     *  "app-[<launcher>-]<id>[@<n>].service" unit; empty for anything else. */
    static QString appIdFromCgroupPath(QByteArrayView path);

private:
    std::optional<QString> desktopAppName(const QString &appId);
    QString volumeLabelForSource(const QString &source);

    QString m_root;
    QString m_homeDir;
    QString m_language;
    XdgDesktopEntries m_applications;
    int m_rootFd = -1;
    int m_procFd = -1;
    long m_ticksPerSecond = 100;
    qint64 m_pageSize = 4096;
    QHash<QString, std::optional<QString>> m_appNames;
    /** Filesystem labels by mount source; a label only changes with a remount. */
    QHash<QString, QString> m_labels;
};

} // namespace norv
