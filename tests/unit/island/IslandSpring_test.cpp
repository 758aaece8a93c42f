/*
 * Tests the spring built from an animation duration, both as a function of time and of normalised
 * progress. It also tests IslandAnimationPolicy, which combines a settings snapshot with an
 * optional reduce-motion source to give the panel duration, the hover delays and an optional
 * spring. The policy signals when the effective reduce-motion value changes.
 */
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandSpring.h"

#include "unit/island/IslandTestFakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace norv;

TEST(IslandSpring, StartsAtRestOvershootsAsTheDampingImpliesAndSettlesWithinATenthPercent)
{
    for (double response : {0.1, 0.32, 0.8}) {
        SCOPED_TRACE(response);
        // Every response gives damping 0.86, no blend, and a value held at 0 at and before time
        // zero.
        const IslandSpring spring = *IslandSpring::forAnimationDuration(response);
        EXPECT_DOUBLE_EQ(spring.dampingFraction, 0.86);
        EXPECT_DOUBLE_EQ(spring.blendDuration, 0);
        EXPECT_DOUBLE_EQ(spring.value(0), 0);
        EXPECT_DOUBLE_EQ(spring.value(-1), 0);
        // Starts with no velocity: a small step moves it by far less than linearly.
        EXPECT_LT(spring.value(response / 1000), 0.001 / 1000 * 50);

        // ζ = 0.86 puts the peak 0.502 % above the target, half a damped period in.
        const double expectedOvershoot =
            std::exp(-std::numbers::pi * 0.86 / std::sqrt(1 - 0.86 * 0.86));
        EXPECT_NEAR(expectedOvershoot, 0.00502, 0.00001);
        double peak = 0;
        double peakAt = 0;
        const double end = spring.settlingDuration();
        // Sampling 100001 points across the settling duration finds the peak; the time tolerance
        // of end / 50000 is two sample steps.
        for (int i = 0; i <= 100000; ++i) {
            const double t = end * i / 100000;
            if (spring.value(t) > peak) {
                peak = spring.value(t);
                peakAt = t;
            }
        }
        EXPECT_NEAR(peak - 1, expectedOvershoot, 1e-7);
        // The peak sits at π / ω_d, where ω_d = (2π / response)·√(1 − ζ²); for 0.32 s that is
        // about 10.0 rad/s, which puts the peak near 0.314 s.
        const double dampedOmega = 2 * std::numbers::pi / response * std::sqrt(1 - 0.86 * 0.86);
        EXPECT_NEAR(peakAt, std::numbers::pi / dampedOmega, end / 50000);

        // After settlingDuration, every sample over the next four settling durations stays within
        // 0.001 of the target.
        for (int i = 0; i <= 2000; ++i) {
            const double t = end + end * 4 * i / 2000;
            ASSERT_LT(std::abs(spring.value(t) - 1), 0.001) << "at " << t;
        }
    }
    // 0.32 s response: settled after 0.449 s.
    EXPECT_NEAR(IslandSpring::forAnimationDuration(0.32)->settlingDuration(), 0.448922, 1e-5);
}

TEST(IslandSpring, ProgressCurveIsTheSameForEveryResponseAndEndsExactlyAtOne)
{
    const IslandSpring fast = *IslandSpring::forAnimationDuration(0.1);
    const IslandSpring slow = *IslandSpring::forAnimationDuration(0.9);
    for (double p : {0.0, 0.05, 0.2, 0.35, 0.5, 0.8, 0.99}) {
        SCOPED_TRACE(p);
        // Progress is normalised, so the curves for 0.1 s and 0.9 s responses coincide at every
        // sampled point.
        EXPECT_NEAR(fast.progressValue(p), slow.progressValue(p), 1e-12);
    }
    EXPECT_DOUBLE_EQ(fast.progressValue(0), 0);
    EXPECT_DOUBLE_EQ(fast.progressValue(1), 1);
    // Progress past 1 is clamped to the end value.
    EXPECT_DOUBLE_EQ(fast.progressValue(1.5), 1);
}

TEST(IslandAnimationPolicy, ValuesWithAndWithoutReduceMotion)
{
    struct Case
    {
        const char *name;
        double animationDuration;
        double hoverDelay;
        std::optional<bool> reduce;
        double panel;
        double expand;
        double collapse;
        std::optional<double> spring;
    };
    // The collapse delay is 0.65 × the hover delay (0.18 → 0.117, 0.4 → 0.26). Reduce motion
    // forces a 0.01 s panel, 0.05 s for both delays and no spring. A duration of 0.02 s or less
    // gives no spring, while 0.021 s does. A missing answer counts as motion allowed.
    const Case cases[] = {
        {"defaults", 0.32, 0.18, false, 0.32, 0.18, 0.117, 0.32},
        {"no answer is motion allowed", 0.32, 0.4, std::nullopt, 0.32, 0.4, 0.26, 0.32},
        {"reduce motion", 0.32, 0.4, true, 0.01, 0.05, 0.05, std::nullopt},
        {"0.02 s is not animated", 0.02, 0.4, false, 0.02, 0.4, 0.26, std::nullopt},
        {"just above 0.02 s is", 0.021, 0.4, false, 0.021, 0.4, 0.26, 0.021},
        {"zero", 0, 0, false, 0, 0, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DynamicIslandSettingsSnapshot settings;
        settings.animationDuration = c.animationDuration;
        settings.hoverDelaySeconds = c.hoverDelay;
        test::FakeReduceMotionSource source;
        source.set(c.reduce);
        // The lambda captures settings by reference and returns the values set just above.
        IslandAnimationPolicy policy([&] { return settings; }, &source);
        EXPECT_DOUBLE_EQ(policy.panelDuration(), c.panel);
        EXPECT_DOUBLE_EQ(policy.hoverExpandDelay(), c.expand);
        EXPECT_DOUBLE_EQ(policy.hoverCollapseDelay(), c.collapse);
        const std::optional<IslandSpring> spring = policy.viewAnimation();
        // Presence must match before the response is compared, so a missing spring fails the test
        // instead of being dereferenced.
        ASSERT_EQ(spring.has_value(), c.spring.has_value());
        if (spring) {
            EXPECT_DOUBLE_EQ(spring->response, *c.spring);
        }
    }
}

TEST(IslandAnimationPolicy, FollowsItsSourceAndSignalsRealChangesOnly)
{
    DynamicIslandSettingsSnapshot settings;
    IslandAnimationPolicy policy([&] { return settings; });
    QSignalSpy spy(&policy, &IslandAnimationPolicy::reduceMotionChanged);
    EXPECT_FALSE(policy.reduceMotion());

    auto source = std::make_unique<test::FakeReduceMotionSource>();
    source->set(true);
    policy.setReduceMotionSource(source.get());
    EXPECT_TRUE(policy.reduceMotion());
    source->set(true);
    source->set(std::nullopt);
    EXPECT_FALSE(policy.reduceMotion());
    source->set(false);
    // Two real changes so far: false → true when the source is attached, and true → false on
    // std::nullopt; the repeated true and the later false changed nothing.
    EXPECT_EQ(spy.count(), 2);

    source->set(true);
    EXPECT_EQ(spy.count(), 3);
    // A source that goes away is no answer: motion allowed again.
    source.reset();
    EXPECT_FALSE(policy.reduceMotion());
    EXPECT_EQ(spy.count(), 4);
}
