#pragma once

#include "core/island/IslandPresentationMode.h"
#include "core/island/data/events/IslandActivity.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace norv {

/** What the island card holds in a presentation mode. */
struct IslandModeContent
{
    enum class Kind { compactPill, nook, deviceCard, notificationCard, activityList };

    Kind kind = Kind::compactPill;
    /** idle on a notch: the pill floats below the notch. */
    bool floatingBelowNotch = false;
    /** Device and notification cards. */
    QString symbol;
    QString title;
    /** Notification card only. */
    QString body;
    /** activityList: the persistent activities in stored order. */
    QList<IslandActivity> rows;

    bool operator==(const IslandModeContent &) const = default;

    /**
     * idle → the compact pill; hover, expanded, music → the nook; mic, camera, headphones → a
     * device card ("audio-input-microphone", "camera-web", "audio-headphones" with their
     * "island.preview.mode.*" titles); notification → "preferences-system-notifications" with the
     * transient `banner`'s title and subtitle when `liveBanner` is set and the banner is a
     * notification, else the fixed preview texts; multiple → one row per persistent activity.
     */
    static IslandModeContent of(IslandPresentationMode mode, const QLocale &locale,
                                bool integratesNotch, const QList<IslandActivity> &persistent,
                                const std::optional<IslandActivity> &banner, bool liveBanner);
};

} // namespace norv
