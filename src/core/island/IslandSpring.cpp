/*
 * Evaluates the closed-form step response of an under-damped spring and the time it takes to
 * settle. progressValue() uses both to map linear animation progress onto the spring curve.
 */
#include "core/island/IslandSpring.h"

#include <cmath>
#include <numbers>

namespace norv {

std::optional<IslandSpring> IslandSpring::forAnimationDuration(double seconds)
{
    // The negated comparison also rejects NaN, and infinity is rejected separately.
    if (!(seconds > kMinimumAnimatedDuration) || !std::isfinite(seconds))
        return std::nullopt;
    IslandSpring spring;
    spring.response = seconds;
    return spring;
}

double IslandSpring::value(double seconds) const
{
    if (!(seconds > 0))
        return 0;
    // With the defaults, response 0.32 gives ω ≈ 19.63 and ζ = 0.86, so the damped frequency is
    // about 10.02.
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    const double dampedOmega = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * seconds);
    return 1 - decay * (std::cos(dampedOmega * seconds) +
                        zeta * omega / dampedOmega * std::sin(dampedOmega * seconds));
}

double IslandSpring::settlingDuration() const
{
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    // With response 0.32 this is ln(1 / (0.001 × 0.510)) ≈ 7.58 divided by ζω ≈ 16.89, about 0.45
    // s.
    return std::log(1 / (kSettleTolerance * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
}

double IslandSpring::progressValue(double progress) const
{
    // Returning 1 directly avoids ending on the value at settlingDuration, which is within 0.1 %
    // of 1 but not exactly 1.
    if (progress >= 1)
        return 1;
    return value(progress * settlingDuration());
}

double IslandSpring::overshoot() const
{
    const double zeta = dampingFraction;
    // For ζ = 0.86 this is about 0.005, half a percent past the target.
    return std::exp(-std::numbers::pi * zeta / std::sqrt(1 - zeta * zeta));
}

} // namespace norv
