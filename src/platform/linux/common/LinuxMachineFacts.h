#pragma once

#include "core/common/MachineFacts.h"
#include "core/common/MachineSummary.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace norv {

/**
 * Reads the machine's facts from the files Linux keeps them in, under a root directory so tests
 * run on captured trees. Missing or unreadable files leave their facts empty; nothing fails.
 * Any thread (it only reads files).
 */
class LinuxMachineFacts
{
public:
    /** What the kernel says about itself (uname). */
    struct KernelIdentity
    {
        QString hostName; ///< node name
        QString release;  ///< for example "6.1.0-18-amd64"
    };

    /** uname() of the running kernel. */
    static KernelIdentity unameIdentity();

    /**
     * Reads etc/os-release (else usr/lib/os-release), proc/cpuinfo, sys/class/dmi/id/product_name,
     * proc/device-tree/model (else sys/firmware/devicetree/base/model), proc/meminfo and
     * etc/machine-info under `root`; host name and kernel release come from `kernel`.
     */
    static MachineFacts read(const QString &root = QStringLiteral("/"),
                             const KernelIdentity &kernel = unameIdentity());

    /** The summary of this machine. */
    static MachineSummary currentSummary();

    /**
     * The assignments of an os-release style file (KEY=value, values optionally quoted with
     * shell escapes, '#' comments). Later assignments win.
     */
    static QHash<QString, QString> parseEnvironmentFile(const QByteArray &content);
    /** The "key : value" pairs of /proc/cpuinfo, each key with its first value. */
    static QHash<QString, QString> parseCpuInfo(const QByteArray &content);
    /** MemTotal of /proc/meminfo in bytes; 0 when absent. */
    static quint64 parseMemTotalBytes(const QByteArray &content);
};

} // namespace norv
