#pragma once

#include <QString>
#include <QtGlobal>

namespace norv {

/**
 * The raw facts about the machine that the summary is made from, as the system files state them
 * (untrimmed). Empty strings and 0 mean "could not be read". Filled by the platform reader.
 */
struct MachineFacts
{
    // os-release fields.
    QString osName;       ///< NAME
    QString osVersion;    ///< VERSION, for example "22.04.4 LTS (Jammy Jellyfish)"
    QString osVersionId;  ///< VERSION_ID
    QString osCodename;   ///< VERSION_CODENAME
    QString osVariant;    ///< VARIANT, for example "Workstation Edition"
    QString osPrettyName; ///< PRETTY_NAME

    QString kernelRelease; ///< uname release, for example "6.1.0-18-amd64"

    // /proc/cpuinfo, the first value of each key.
    QString cpuModelName; ///< "model name" (x86, some 32-bit ARM kernels)
    QString cpuHardware;  ///< "Hardware" (ARM SoC name)
    QString cpuProcessor; ///< "Processor" (older ARM kernels)

    QString deviceTreeModel; ///< /proc/device-tree/model without its NUL
    QString dmiProductName;  ///< /sys/class/dmi/id/product_name

    quint64 memTotalBytes = 0; ///< MemTotal of /proc/meminfo, in bytes

    QString prettyHostName; ///< PRETTY_HOSTNAME of /etc/machine-info
    QString kernelHostName; ///< uname node name

    friend bool operator==(const MachineFacts &, const MachineFacts &) = default;
};

} // namespace norv
