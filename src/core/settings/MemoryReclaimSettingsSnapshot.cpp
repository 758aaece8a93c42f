/*
 * Turns the raw memory reclaim snapshot into service settings. Flags and thresholds are copied
 * unchanged, the interval is raised to at least one minute (0 and -5 both give 1), and only
 * "gigabytes" selects the gigabyte unit.
 */
#include "core/settings/MemoryReclaimSettingsSnapshot.h"

#include <algorithm>

namespace norv {

MemoryReclaimSettings MemoryReclaimSettingsSnapshot::toReclaimSettings() const
{
    MemoryReclaimSettings settings;
    settings.reclaimEnabled = reclaimEnabled;
    settings.autoReclaimEnabled = autoReclaimEnabled;
    settings.intervalMinutes = std::max<qint64>(intervalMinutes, 1);
    settings.thresholdUnit = thresholdUnit == QLatin1String("gigabytes")
                                 ? MemoryThresholdUnit::gigabytes
                                 : MemoryThresholdUnit::percent;
    settings.thresholdPercent = thresholdPercent;
    settings.thresholdGigabytes = thresholdGigabytes;
    settings.notifyOnReclaim = notifyOnReclaim;
    return settings;
}

} // namespace norv
