#pragma once

#include "core/island/IslandSpring.h"

#include <QEasingCurve>

namespace norv {

/**
 * The island's spring as a QEasingCurve for QVariantAnimation/QPropertyAnimation. The curve
 * maps progress 0..1 over the spring's settling duration, so an animation using it must last
 * durationMs(spring). The curve's shape depends only on the damping fraction, which for the
 * island is always IslandSpring::kIslandDampingFraction; the response sets the duration only.
 */
class IslandSpringEasing
{
public:
    /** A custom-type curve: 0 at 0, its 0.5 % overshoot at 70 % of the way, exactly 1 at 1. */
    static QEasingCurve curve();

    /** How long an animation with this spring runs, in whole milliseconds (at least 1). */
    static int durationMs(const IslandSpring &spring);

    /** The curve's function. */
    static qreal valueForProgress(qreal progress);
};

} // namespace norv
