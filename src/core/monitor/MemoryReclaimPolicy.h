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

/** How the system reclaim tool ended. */
enum class MemoryReclaimStatus {
    /** The session's cgroup gave memory back. */
    released,
    /** The tool ran, but the cgroup gave nothing back (no cold cache, pressure, refusal). */
    nothingReleased,
    /** The system has no cgroup v2 hierarchy for the process. */
    noCgroupV2,
    /** No cgroup of the session offers a writable memory.reclaim (before Linux 5.19, or no
     *  memory controller there). */
    noReclaimInterface,
    /** The tool is missing, crashed, refused an unsafe path or could not read its figures. */
    failed,
};

/** What the system reclaim tool reports back. */
struct MemoryReclaimOutcome
{
    MemoryReclaimStatus status = MemoryReclaimStatus::failed;
    /** memory.current of the reclaimed cgroup before minus after; 0 when it grew. */
    qint64 releasedBytes = 0;

    bool operator==(const MemoryReclaimOutcome &) const = default;
};

/** One finished reclaim. */
struct MemoryReclaimResult
{
    /** Used memory that went away, never negative; 0 when the system tool did not run its
     *  reclaim. Cache the kernel drops barely moves this figure, so it is not what the screens
     *  show as released. */
    qint64 reclaimedBytes = 0;
    quint64 usedBeforeBytes = 0;
    quint64 usedAfterBytes = 0;
    bool triggeredByUser = false;
    /** When the reclaim finished. */
    QDateTime timestamp;
    /** What the session's cgroup gave back (memory.current before minus after): the figure
     *  shown as released. Never negative. */
    qint64 releasedBytes = 0;
    MemoryReclaimStatus status = MemoryReclaimStatus::nothingReleased;

    /** The tool ran its reclaim, so releasedBytes is a measurement (possibly 0). */
    bool ran() const
    {
        return status == MemoryReclaimStatus::released ||
               status == MemoryReclaimStatus::nothingReleased;
    }
    /** The text key explaining why nothing could be reclaimed; empty when the tool ran. */
    QString unavailableReasonKey() const;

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
