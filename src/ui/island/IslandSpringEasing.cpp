/*
 * Exposes the island spring as a custom Qt easing curve and converts its settling time into
 * milliseconds.
 */
#include "ui/island/IslandSpringEasing.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace norv {

qreal IslandSpringEasing::valueForProgress(qreal progress)
{
    // A function-static default spring is built once, because a custom curve type takes a plain
    // function with no state.
    static const IslandSpring spring;
    return spring.progressValue(progress);
}

QEasingCurve IslandSpringEasing::curve()
{
    QEasingCurve curve;
    curve.setCustomType(&IslandSpringEasing::valueForProgress);
    return curve;
}

int IslandSpringEasing::durationMs(const IslandSpring &spring)
{
    const double ms = std::ceil(spring.settlingDuration() * 1000);
    // The negated test also catches NaN; for example, 0.3 s gives 300 ms.
    if (!(ms >= 1))
        return 1;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

} // namespace norv
