#pragma once

#include "core/base/EnumNames.h"
#include <QString>

namespace norv {

inline namespace MemoryThresholdUnitNames {
Q_NAMESPACE

/** How the automatic reclaim threshold is expressed. */
enum class MemoryThresholdUnit { percent, gigabytes };
Q_ENUM_NS(MemoryThresholdUnit)
} // namespace MemoryThresholdUnitNames

/** The memory reclaim service's settings, with the unit parsed and the interval usable. */
struct MemoryReclaimSettings
{
    bool reclaimEnabled = true;
    bool autoReclaimEnabled = false;
    /** Minutes between automatic reclaims, at least 1. */
    qint64 intervalMinutes = 15;
    MemoryThresholdUnit thresholdUnit = MemoryThresholdUnit::percent;
    /** Percent of physical memory. */
    double thresholdPercent = 80.0;
    double thresholdGigabytes = 12.0;
    bool notifyOnReclaim = true;

    bool operator==(const MemoryReclaimSettings &) const = default;
};

/** The seven memory reclaim settings as the application configuration holds them. */
struct MemoryReclaimSettingsSnapshot
{
    bool reclaimEnabled = true;
    bool autoReclaimEnabled = false;
    qint64 intervalMinutes = 15;
    /** The stored unit string, unchecked. */
    QString thresholdUnit = QStringLiteral("percent");
    double thresholdPercent = 80.0;
    double thresholdGigabytes = 12.0;
    bool notifyOnReclaim = true;

    /** Copies every field; an interval below 1 becomes 1; the unit is gigabytes only for the
     *  exact string "gigabytes", else percent. */
    MemoryReclaimSettings toReclaimSettings() const;

    bool operator==(const MemoryReclaimSettingsSnapshot &) const = default;
};

} // namespace norv
