/*
 * Checks the island panel's geometry and look: the hit rectangle and its margin for each
 * presentation mode, and how a logical rectangle rounds to device pixels. It also checks how
 * IslandChromeStyle derives shape, radius, opacity and tint from settings, metrics and mode, and
 * how it splits its clip shape into merged pixel rows. Each table of cases runs under SCOPED_TRACE
 * with the mode name, so a failure names its case.
 */
#include "core/island/IslandChromeStyle.h"
#include "core/island/IslandPanelPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace norv;

namespace {

/** The notched 14-inch metrics: compact 188 × 59.36, pill 292, expanded 620 × 351.36. */
IslandLayoutMetrics notchedMetrics()
{
    return IslandLayoutMetrics({188, 59.36}, 292, {620, 351.36}, true, 32, 292, 38);
}

IslandLayoutMetrics plainMetrics()
{
    // Passes std::nullopt where notchedMetrics passes 292, false where it passes true, and 0 where
    // it passes 32 and 38; the cases below use it where no dock applies.
    return IslandLayoutMetrics({240, 32}, std::nullopt, {620, 292}, false, 0, std::nullopt, 0);
}

// Total pixel count of the rows, with any overlap counted twice; the capsule test compares it with
// the ideal shape's area.
int area(const QList<QRect> &rows)
{
    int sum = 0;
    for (const QRect &r : rows)
        sum += r.width() * r.height();
    return sum;
}

} // namespace

TEST(IslandPanelPlacement, HitAreaIsTheFootprintWithTheModesMarginCutToThePanel)
{
    struct Case
    {
        IslandLayoutMetrics metrics;
        IslandPresentationMode mode;
        QSizeF bounds;
        QRectF expected;
    };
    // Each expected width is the footprint plus the margin on both sides, centred in the bounds:
    // 292 + 2×10 = 312 at x (332 − 312) / 2 = 10; 620 + 2×18 = 656 at x 2; 620 + 2×10 = 640 at x
    // 10. No height exceeds the bounds, and the 1000-wide footprint in a 920 canvas is cut to the
    // whole canvas.
    const Case cases[] = {
        // Idle pill on a notch: 292 × 34 two points down, margin 10.
        {notchedMetrics(), IslandPresentationMode::idle, {332, 56}, {10, 0, 312, 54}},
        // Expanded with the dock: 620 × 405.36, margin 18.
        {notchedMetrics(), IslandPresentationMode::expanded, {660, 425.36}, {2, 0, 656, 425.36}},
        // A notification card: no dock, margin 10.
        {plainMetrics(), IslandPresentationMode::notification, {660, 312}, {10, 0, 640, 312}},
        // A footprint wider than the canvas keeps to the canvas.
        {IslandLayoutMetrics({240, 32}, std::nullopt, {1000, 292}, false, 0, std::nullopt, 0),
         IslandPresentationMode::hover,
         {920, 366},
         {0, 0, 920, 366}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        const QRectF rect = IslandPanelPlacement::interactiveRect(c.metrics, c.mode, c.bounds);
        EXPECT_NEAR(rect.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(rect.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(rect.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(rect.height(), c.expected.height(), 1e-9);
    }
    // Over every mode, the margin is 18 where usesNookDock holds and 10 otherwise.
    for (IslandPresentationMode mode : kAllIslandPresentationModes)
        EXPECT_EQ(IslandPanelPlacement::hitMargin(mode), usesNookDock(mode) ? 18 : 10);
}

TEST(IslandPanelPlacement, DevicePixelsKeepTheSizeAndNeverGoBelowOne)
{
    // At ratio 1, whole values pass through unchanged, the negative y included; in the next case
    // 30.05 lands on 30.
    EXPECT_EQ(IslandPanelPlacement::toDevicePixels({590, -5, 332, 56}, 1), QRect(590, -5, 332, 56));
    EXPECT_EQ(IslandPanelPlacement::toDevicePixels({590, 30.05, 280, 56}, 1),
              QRect(590, 30, 280, 56));
    // Ratio 2 scales every field (10→20, 0.5→1, 312→624, 54→108), so a fractional logical value
    // can land on a whole device pixel.
    EXPECT_EQ(IslandPanelPlacement::toDevicePixels({10, 0.5, 312, 54}, 2), QRect(20, 1, 624, 108));
    // A negative or zero size is raised to 1 × 1 rather than giving an empty or inverted
    // rectangle.
    EXPECT_EQ(IslandPanelPlacement::toDevicePixels({5, 5, -4, 0}, 1), QRect(5, 5, 1, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN width falls to the floor of 1, and a 1e9 height is held to 65535.
    EXPECT_EQ(IslandPanelPlacement::toDevicePixels({0, 0, nan, 1e9}, 1).size(), QSize(1, 65535));
}

TEST(IslandChromeStyle, FollowsTheSettingsMetricsAndMode)
{
    DynamicIslandSettingsSnapshot settings;
    settings.cornerRadius = 26;
    settings.backgroundOpacity = 0.05;
    settings.liquidGlassTintOpacity = 0.95;
    struct Case
    {
        IslandLayoutMetrics metrics;
        IslandPresentationMode mode;
        IslandChromeStyle::Shape shape;
        double radius;
    };
    const Case cases[] = {
        {notchedMetrics(), IslandPresentationMode::idle, IslandChromeStyle::Shape::capsule, 20},
        {notchedMetrics(), IslandPresentationMode::expanded, IslandChromeStyle::Shape::notchFused,
         26},
        {plainMetrics(), IslandPresentationMode::idle, IslandChromeStyle::Shape::capsule, 26},
        {plainMetrics(), IslandPresentationMode::mic, IslandChromeStyle::Shape::roundedRect, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        const IslandChromeStyle style = IslandChromeStyle::from(settings, c.metrics, c.mode);
        EXPECT_EQ(style.shape, c.shape);
        EXPECT_EQ(style.cornerRadius, c.radius);
        // Opacity 0.05 is raised to 0.12, and the 0.95 tint is held to 0.82 before it is scaled by
        // opacity: 0.12 × 0.82 = 0.0984.
        EXPECT_EQ(style.opacity, 0.12);
        EXPECT_NEAR(style.glassTint, 0.12 * 0.82, 1e-12);
    }
    // An opacity of 3 is clamped to 1, and a tint of 0.01 yields 0.04 rather than the plain
    // product of 0.01.
    settings.backgroundOpacity = 3;
    settings.liquidGlassTintOpacity = 0.01;
    const IslandChromeStyle style =
        IslandChromeStyle::from(settings, plainMetrics(), IslandPresentationMode::idle);
    EXPECT_EQ(style.opacity, 1);
    EXPECT_NEAR(style.glassTint, 0.04, 1e-12);
    // Full opacity with full tint: the tint's own cap, 0.82, below the 0.88 ceiling.
    settings.backgroundOpacity = 1;
    settings.liquidGlassTintOpacity = 1;
    EXPECT_NEAR(
        IslandChromeStyle::from(settings, plainMetrics(), IslandPresentationMode::idle).glassTint,
        0.82, 1e-12);

    IslandChromeStyle fused;
    fused.shape = IslandChromeStyle::Shape::notchFused;
    fused.cornerRadius = 40;
    // A fused shape keeps its top corners square; its bottom radius of 30 is half the 60 height,
    // below the 40 that was set.
    EXPECT_EQ(fused.topRadius(620, 60), 0);
    EXPECT_EQ(fused.bottomRadius(620, 60), 30);
}

TEST(IslandChromeStyle, ShapeRowsTraceTheClipShapeInsideItsRectangle)
{
    IslandChromeStyle capsule;
    capsule.shape = IslandChromeStyle::Shape::capsule;
    const QRect bounds(20, 2, 292, 34);
    const QList<QRect> rows = capsule.shapeRows(bounds, 1);
    ASSERT_FALSE(rows.isEmpty());
    for (const QRect &r : rows)
        EXPECT_TRUE(bounds.contains(r)) << r.x() << "," << r.y();
    // Full width only across the middle; the first and last rows are pulled in by the ends.
    EXPECT_GT(rows.first().left(), bounds.left() + 5);
    EXPECT_GT(rows.last().left(), bounds.left() + 5);
    // A 292 × 34 capsule is a 258 × 34 rectangle plus two half-discs of radius 17, which make one
    // whole disc; the rasterised rows may miss that area by up to 3 %.
    const double ideal = 258 * 34 + M_PI * 17 * 17;
    EXPECT_NEAR(area(rows), ideal, ideal * 0.03);
    // Rows of equal extent are merged: far fewer rectangles than pixel rows.
    EXPECT_LT(rows.size(), 34);

    IslandChromeStyle square;
    square.shape = IslandChromeStyle::Shape::roundedRect;
    square.cornerRadius = 0;
    // A radius of zero leaves one row covering the whole rectangle.
    EXPECT_EQ(square.shapeRows(QRectF(0, 0, 100, 40), 1), QList<QRect>{QRect(0, 0, 100, 40)});

    IslandChromeStyle fused;
    fused.shape = IslandChromeStyle::Shape::notchFused;
    fused.cornerRadius = 20;
    const QList<QRect> fusedRows = fused.shapeRows(QRectF(0, 0, 200, 100), 2);
    EXPECT_EQ(fusedRows.first(), QRect(0, 0, 200, fusedRows.first().height()))
        << "square top corners";
    EXPECT_GT(fusedRows.last().left(), 10) << "bottom corners of 20 points at ratio 2";
}
