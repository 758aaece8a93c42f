#pragma once

#include "core/monitor/SystemMonitorModels.h"
#include "core/settings/MemoryReclaimSettingsSnapshot.h"

#include <QDateTime>

#include <array>
#include <optional>

namespace norv {

/** Both units, in the order the screen's picker lists them. */
inline constexpr std::array kAllMemoryThresholdUnits{MemoryThresholdUnit::percent,
                                                     MemoryThresholdUnit::gigabytes};
/** "percent" or "gigabytes". */
QString toString(MemoryThresholdUnit unit);
/** Nothing for any text but the two raw values. */
std::optional<MemoryThresholdUnit> memoryThresholdUnitFromString(const QString &raw);

/** One finished reclaim. */
struct MemoryReclaimResult
{
    /** Used memory that went away, never negative; 0 when the system tool failed. */
    qint64 reclaimedBytes = 0;
    quint64 usedBeforeBytes = 0;
    quint64 usedAfterBytes = 0;
    bool triggeredByUser = false;
    /** When the reclaim finished. */
    QDateTime timestamp;

    bool operator==(const MemoryReclaimResult &) const = default;
};

/** The threshold decisions; pure functions. */
class MemoryReclaimPolicy
{
public:
    /** Used memory at or above the threshold of the chosen unit (percent of the total, or GiB). */
    static bool overThreshold(const MemoryReclaimSettings &settings, const MemorySnapshot &memory);
    /** Reclaim allowed, automatic reclaim allowed and over threshold. */
    static bool shouldReclaim(const MemoryReclaimSettings &settings, const MemorySnapshot &memory);
    /** Reclaim allowed and over threshold (the screen's over-threshold note). */
    static bool isOverThreshold(const MemoryReclaimSettings &settings,
                                const MemorySnapshot &memory);
};

} // namespace norv
