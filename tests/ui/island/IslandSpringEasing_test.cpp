#include "ui/island/IslandSpringEasing.h"

#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <cmath>

using namespace norv;

TEST(IslandSpringEasing, DrivesAnAnimationAlongTheSpring)
{
    const QEasingCurve curve = IslandSpringEasing::curve();
    EXPECT_EQ(curve.type(), QEasingCurve::Custom);
    // The curve is the spring's progress function, whatever the response: only the damping
    // shapes it, the response sets the duration.
    for (const double response : {0.2, 0.32, 0.8}) {
        const IslandSpring spring{response};
        for (const double p : {0.0, 0.05, 0.2, 0.5, 0.7, 0.95, 1.0})
            EXPECT_NEAR(curve.valueForProgress(p), spring.progressValue(p), 1e-12)
                << response << " at " << p;
        EXPECT_EQ(IslandSpringEasing::durationMs(spring),
                  int(std::ceil(spring.settlingDuration() * 1000)));
    }
    EXPECT_EQ(IslandSpringEasing::durationMs(IslandSpring{1e-9}), 1);

    // An animation of 100 → 200 over the spring's duration, put at chosen instants: it starts
    // at 100, overshoots 200 by the spring's overshoot and ends exactly at 200.
    const IslandSpring spring;
    QVariantAnimation animation;
    animation.setStartValue(100.0);
    animation.setEndValue(200.0);
    animation.setDuration(IslandSpringEasing::durationMs(spring));
    animation.setEasingCurve(curve);
    double peak = 0;
    for (int ms = 0; ms <= animation.duration(); ++ms) {
        animation.setCurrentTime(ms);
        peak = std::max(peak, animation.currentValue().toDouble());
    }
    animation.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 100.0);
    EXPECT_NEAR(peak, 200.0 + 100.0 * spring.overshoot(), 0.05);
    animation.setCurrentTime(animation.duration());
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 200.0);
}
