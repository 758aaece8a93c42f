#pragma once

#include "core/common/MachineFacts.h"

#include <QString>
#include <QtGlobal>

namespace norv {

/**
 * What the overview, settings and diagnostics screens say about the machine. A value compared
 * field by field. Built from MachineFacts by from(); the platform layer reads the facts.
 */
struct MachineSummary
{
    /** Pretty host name, else "Linux". */
    QString hostName;
    /** Pretty host name, else the kernel host name. */
    QString deviceName;
    /** os-release NAME and VERSION_ID, for example "Debian GNU/Linux 12". */
    QString osVersionString;
    /** The release's code name ("Bookworm", "Jammy Jellyfish"), else PRETTY_NAME, else "Linux". */
    QString osMarketingName;
    /** The processor's name, else the model identifier. */
    QString chipName;
    /** The model as the firmware names it (DMI product name, else the device-tree model). */
    QString modelName;
    quint64 physicalMemoryBytes = 0;
    /** Processor architecture of this build: "x86_64", "ARM64 (aarch64)" or the compiler's. */
    QString architecture;

    /** physicalMemoryBytes in GiB (divided by 2^30). */
    double physicalMemoryGB() const { return double(physicalMemoryBytes) / double(1ull << 30); }

    /** The summary of the given facts. Pure. */
    static MachineSummary from(const MachineFacts &facts);

    /** DMI product name, else device-tree model (trimmed), else "Linux". */
    static QString modelIdentifier(const MachineFacts &facts);
    /** The architecture label of this build. */
    static QString buildArchitecture();

    /** The text used when the machine does not name itself (same in every language: a name). */
    static QString fallbackName() { return QStringLiteral("Linux"); }

    friend bool operator==(const MachineSummary &, const MachineSummary &) = default;
};

} // namespace norv
