/*
 * Computes the focus pill's ring fraction and countdown text from its remaining and total seconds.
 * It also gives the total to use when no session total is known.
 */
#include "core/island/presentation/IslandFocusCompactCapsule.h"

#include "core/island/data/nook/IslandNookStore.h"

#include <algorithm>

namespace norv {

double IslandFocusCompactCapsule::progress() const
{
    // A zero total would divide by zero. For 1500 s total with 300 s remaining, progress is 0.8;
    // an overrun clamps to 1.
    if (totalSeconds <= 0)
        return 0;
    const double fraction = double(totalSeconds - remainingSeconds) / double(totalSeconds);
    return std::clamp(fraction, 0.0, 1.0);
}

QString IslandFocusCompactCapsule::timeText() const
{
    // A negative remainder would print "-1:-5"; the countdown never goes below 0 on screen.
    const qint64 remaining = std::max<qint64>(remainingSeconds, 0);
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(remaining / 60),
                             static_cast<long long>(remaining % 60));
}

qint64 IslandFocusCompactCapsule::sessionTotal(qint64 sessionTotalSeconds, qint64 durationMinutes)
{
    if (sessionTotalSeconds > 0)
        return sessionTotalSeconds;
    // Falls back to the configured duration, at least 60 s: 0 minutes gives 60, 25 minutes gives
    // 1500.
    return std::max<qint64>(60, IslandNookStore::secondsForMinutes(durationMinutes));
}

} // namespace norv
