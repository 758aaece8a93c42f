#pragma once

#include "core/island/IslandLayoutMetrics.h"
#include "core/settings/ColorComponents.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QList>
#include <QRect>
#include <QRectF>

namespace norv {

/**
 * How the island's chrome looks for a settings snapshot, metrics and mode: its colours, opacity,
 * corner radius, clip shape and glass tint. Pure.
 *
 * - Opacity is backgroundOpacity kept within 0.12..1.
 * - Corner radius is the cornerRadius setting, 4 more when the island is not on a notch and the
 *   mode is not idle.
 * - Shape: fused with the notch (square top corners) on a notch outside idle; a capsule when
 *   idle; a rounded rectangle otherwise. On a notch in idle the radius is limited to 20.
 * - Glass tint: min(opacity × clamp(liquidGlassTintOpacity, 0.04, 0.82), 0.88).
 */
struct IslandChromeStyle
{
    enum class Shape { notchFused, capsule, roundedRect };

    ColorComponents background;
    ColorComponents accent;
    ColorComponents foreground;
    double opacity = 1;
    double cornerRadius = 20;
    Shape shape = Shape::capsule;
    bool liquidGlass = false;
    double glassTint = 0;

    static constexpr double kMinimumOpacity = 0.12;
    static constexpr double kHairlineOpacity = 0.1;
    static constexpr double kHairlineWidth = 0.8;

    static IslandChromeStyle from(const DynamicIslandSettingsSnapshot &settings,
                                  const IslandLayoutMetrics &metrics, IslandPresentationMode mode);

    /** Radius of the two top corners of a chrome `width` × `height`. */
    double topRadius(double width, double height) const;
    /** Radius of the two bottom corners. */
    double bottomRadius(double width, double height) const;

    /**
     * The clip shape of a chrome occupying `rect` (window-local device pixels) as horizontal
     * runs, rows of equal extent merged: what a window's bounding shape is set to where there is
     * no compositor. `ratio` scales the radii given in points.
     */
    QList<QRect> shapeRows(const QRectF &rect, qreal ratio) const;
};

} // namespace norv
