#pragma once

#include "core/island/data/events/IslandActivity.h"
#include "core/monitor/SystemMonitorModels.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QString>

#include <optional>

namespace norv {

/**
 * Everything the compact island's choices read, as plain values copied from the services:
 * the settings in force, the now-playing state, the activity store, the nook's focus timer, the
 * monitor dashboard and the clock's texts. Filled by the island view on every change, so the
 * choices themselves stay pure and are tested without drawing.
 */
struct IslandCompactInput
{
    DynamicIslandSettingsSnapshot settings;

    /** NowPlayingMonitor::isPlaying(). */
    bool isPlaying = false;
    /** NowPlayingMonitor::title(). */
    std::optional<QString> title;
    /** A persistent activity of kind media is in the activity store. */
    bool hasMediaActivity = false;

    /** DynamicIslandStateManager::dominantCompactActivity(true). */
    std::optional<IslandActivity> dominantActivity;

    /** The nook store's focus timer. */
    bool focusRunning = false;
    std::optional<qint64> focusRemainingSeconds;
    qint64 focusSessionTotalSeconds = 0;
    qint64 focusDurationMinutes = 25;

    MonitorDashboard dashboard;
    /** IslandClock's texts. */
    QString timeString;
    QString dateString;

    /** The metrics integrate a notch (the pill then floats below it). */
    bool integratesNotch = false;

    bool operator==(const IslandCompactInput &) const = default;
};

} // namespace norv
