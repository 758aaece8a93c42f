#pragma once

#include <optional>

namespace norv {

/**
 * The under-damped spring that animates the island's size: a unit step response with natural
 * angular frequency ω = 2π / response and damping fraction ζ (below 1). value(0) is 0, the
 * value overshoots 1 by exp(−πζ / √(1 − ζ²)) and then rings towards 1. Pure; any thread.
 */
struct IslandSpring
{
    /** The damping fraction the island uses. */
    static constexpr double kIslandDampingFraction = 0.86;
    /** Animation durations at or below this many seconds are not animated. */
    static constexpr double kMinimumAnimatedDuration = 0.02;
    /** The spring is over once its amplitude stays below this share of the distance. */
    static constexpr double kSettleTolerance = 0.001;

    /** Seconds per undamped oscillation; must be positive. */
    double response = 0.32;
    /** 0 < dampingFraction < 1. */
    double dampingFraction = kIslandDampingFraction;
    /** Kept at 0: a new target does not blend with a running animation's velocity. */
    double blendDuration = 0;

    /**
     * The island's spring for an animation duration in seconds: none when the duration is at
     * or below 0.02 s (or not a number), so the change is applied without animation.
     */
    static std::optional<IslandSpring> forAnimationDuration(double seconds);

    /** The displacement towards the target at `seconds` after the start: 0 at 0, 1 at rest.
     *  Times before 0 give 0. */
    double value(double seconds) const;

    /**
     * Seconds until the envelope of the oscillation, e^(−ζωt) / √(1 − ζ²), falls below
     * kSettleTolerance: from then on |value − 1| < 0.1 %. The animation runs this long.
     */
    double settlingDuration() const;

    /** value(progress × settlingDuration()) for progress 0..1, exactly 1 at progress 1 and
     *  beyond; the same curve for every response, since only ζ shapes it. */
    double progressValue(double progress) const;

    /** The peak overshoot above 1 that ζ implies: exp(−πζ / √(1 − ζ²)). */
    double overshoot() const;
};

} // namespace norv
