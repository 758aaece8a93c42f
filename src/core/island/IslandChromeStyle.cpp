/*
 * Derives the island's chrome from settings, layout metrics and mode. from() sanitises the numeric
 * settings against NaN and range, then picks the shape and radius. topRadius() and bottomRadius()
 * turn the shape and radius into corner radii for a given size. shapeRows() uses those radii to
 * rasterise the clipped outline into horizontal pixel runs.
 */
#include "core/island/IslandChromeStyle.h"

#include <algorithm>
#include <cmath>

namespace norv {

IslandChromeStyle IslandChromeStyle::from(const DynamicIslandSettingsSnapshot &settings,
                                          const IslandLayoutMetrics &metrics,
                                          IslandPresentationMode mode)
{
    IslandChromeStyle style;
    style.background = settings.chromeColor();
    style.accent = settings.accentColor();
    style.foreground = settings.foregroundColor();
    // A NaN opacity counts as fully opaque before clamping to kMinimumOpacity..1.
    const double opacity =
        std::isnan(settings.backgroundOpacity) ? 1.0 : settings.backgroundOpacity;
    style.opacity = std::clamp(opacity, kMinimumOpacity, 1.0);
    const bool idle = mode == IslandPresentationMode::idle;
    // A negative or NaN radius becomes 0 before the mode adjustments. A setting of 16 off the
    // notch while expanded gives 20; 28 on a notch while idle gives 20.
    double radius = std::max(0.0, std::isnan(settings.cornerRadius) ? 0.0 : settings.cornerRadius);
    if (!metrics.integratesNotch && !idle)
        radius += 4;
    if (metrics.integratesNotch && idle)
        radius = std::min(radius, 20.0);
    style.cornerRadius = radius;
    if (metrics.integratesNotch && !idle)
        style.shape = Shape::notchFused;
    else if (idle)
        style.shape = Shape::capsule;
    else
        style.shape = Shape::roundedRect;
    style.liquidGlass = settings.liquidGlassEnabled;
    const double tint =
        std::isnan(settings.liquidGlassTintOpacity) ? 0.04 : settings.liquidGlassTintOpacity;
    // For example, opacity 0.5 and a tint setting of 0.3 give a glass tint of 0.15.
    style.glassTint = std::min(style.opacity * std::clamp(tint, 0.04, 0.82), 0.88);
    return style;
}

double IslandChromeStyle::topRadius(double width, double height) const
{
    // Half the shorter side: the largest radius that still fits, as a capsule uses.
    const double half = std::max(0.0, std::min(width, height) / 2);
    switch (shape) {
    case Shape::notchFused:
        // Notch-fused chrome keeps square top corners where it meets the notch.
        return 0;
    case Shape::capsule:
        return half;
    case Shape::roundedRect:
        return std::min(cornerRadius, half);
    }
    return 0;
}

double IslandChromeStyle::bottomRadius(double width, double height) const
{
    const double half = std::max(0.0, std::min(width, height) / 2);
    return shape == Shape::capsule ? half : std::min(cornerRadius, half);
}

QList<QRect> IslandChromeStyle::shapeRows(const QRectF &rect, qreal ratio) const
{
    QList<QRect> rows;
    // A non-positive ratio is treated as 1.
    const qreal r = ratio > 0 ? ratio : 1.0;
    const int left = static_cast<int>(std::round(rect.left()));
    const int top = static_cast<int>(std::round(rect.top()));
    const int width = std::max(1, static_cast<int>(std::round(rect.width())));
    const int height = std::max(1, static_cast<int>(std::round(rect.height())));
    // Radii are computed at the size in points (pixels divided by ratio), then scaled back to
    // pixels.
    const double topR = topRadius(width / r, height / r) * r;
    const double bottomR = bottomRadius(width / r, height / r) * r;
    // How far a row's ends sit inside the rectangle: a circle's chord at the row's centre line.
    const auto inset = [](double radius, double distanceFromEdge) {
        // For example, radius 10 at a row centre 0.5 from the edge gives dy 9.5 and sqrt(9.75) ≈
        // 3.12, so the inset is ceil(6.88) = 7.
        if (radius <= 0 || distanceFromEdge >= radius)
            return 0;
        const double dy = radius - distanceFromEdge;
        return static_cast<int>(std::ceil(radius - std::sqrt(radius * radius - dy * dy)));
    };
    int runStart = 0;
    int runInset = -1;
    // The loop runs one step past the last row with inset -1, so the final run is always flushed.
    for (int row = 0; row <= height; ++row) {
        int rowInset = -1;
        if (row < height) {
            const double fromTop = row + 0.5;
            const double fromBottom = height - row - 0.5;
            rowInset = std::max(inset(topR, fromTop), inset(bottomR, fromBottom));
            // Capped at half the width; runs left with no width are skipped when flushed.
            rowInset = std::min(rowInset, width / 2);
        }
        // Consecutive rows with the same inset merge into one rectangle.
        if (rowInset != runInset) {
            if (runInset >= 0 && width - 2 * runInset > 0)
                rows.append(
                    QRect(left + runInset, top + runStart, width - 2 * runInset, row - runStart));
            runStart = row;
            runInset = rowInset;
        }
    }
    return rows;
}

} // namespace norv
