#pragma once

#include "core/settings/ColorComponents.h"

#include <QString>
#include <QtGlobal>

namespace norv {

/** The pill's focus timer: a ring of the elapsed fraction and the remaining time. */
struct IslandFocusCompactCapsule
{
    qint64 remainingSeconds = 0;
    qint64 totalSeconds = 0;
    /** Orange, the focus timer's colour. */
    ColorComponents accent = kOrange;

    static constexpr ColorComponents kOrange{1.0, 0.584, 0.0};
    /** Width of the ring's arc in points. */
    static constexpr double kRingWidth = 3;

    bool operator==(const IslandFocusCompactCapsule &) const = default;

    /** (total − remaining) ÷ total within 0…1 when total is above 0, else 0. */
    double progress() const;
    /** remaining ÷ 60 and remaining mod 60 as "%02d:%02d" ("02:05" for 125 s). */
    QString timeText() const;

    /** The session total the pill uses: `sessionTotal` when above 0, else max(60, minutes × 60). */
    static qint64 sessionTotal(qint64 sessionTotalSeconds, qint64 durationMinutes);
};

} // namespace norv
