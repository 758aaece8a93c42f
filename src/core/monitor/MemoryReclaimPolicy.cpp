/*
 * Turns a memory sample and the reclaim settings into the over-threshold decisions, and maps a
 * finished reclaim's status to the text key that explains why nothing ran. overThreshold does the
 * unit comparison; shouldReclaim and isOverThreshold only add the enable flags on top of it.
 */
#include "core/monitor/MemoryReclaimPolicy.h"

namespace norv {

bool MemoryReclaimPolicy::overThreshold(const MemoryReclaimSettings &settings,
                                        const MemorySnapshot &memory)
{
    if (settings.thresholdUnit == MemoryThresholdUnit::gigabytes)
        return double(memory.usedBytes) / double(1ULL << 30) >= settings.thresholdGigabytes;
    // A total of 0 reads as 0 %, so a positive percent threshold is then never reached.
    const double percent =
        memory.totalBytes == 0 ? 0.0 : double(memory.usedBytes) / double(memory.totalBytes) * 100.0;
    return percent >= settings.thresholdPercent;
}

bool MemoryReclaimPolicy::shouldReclaim(const MemoryReclaimSettings &settings,
                                        const MemorySnapshot &memory)
{
    return settings.reclaimEnabled && settings.autoReclaimEnabled &&
           overThreshold(settings, memory);
}

bool MemoryReclaimPolicy::isOverThreshold(const MemoryReclaimSettings &settings,
                                          const MemorySnapshot &memory)
{
    return settings.reclaimEnabled && overThreshold(settings, memory);
}

QString MemoryReclaimResult::unavailableReasonKey() const
{
    switch (status) {
    case MemoryReclaimStatus::released:
    case MemoryReclaimStatus::nothingReleased:
        return {};
    case MemoryReclaimStatus::noCgroupV2:
        return QStringLiteral("memory.reclaim.unavailable.cgroupV2");
    case MemoryReclaimStatus::noReclaimInterface:
        return QStringLiteral("memory.reclaim.unavailable.interface");
    case MemoryReclaimStatus::failed:
        return QStringLiteral("memory.reclaim.failed");
    }
    // Only a status outside the listed enumerators gets here, and it reads as a failure.
    return QStringLiteral("memory.reclaim.failed");
}

} // namespace norv
