#pragma once

#include <QRect>
#include <QRectF>

namespace norv {

/**
 * A rectangle in the island's screen coordinates: points, origin at the bottom-left corner of
 * the primary screen, y growing upwards, so (x, y) is the bottom-left corner and maxY() the top
 * edge. Qt's global coordinates (top-left origin, y down) convert through fromQt()/toQt().
 */
struct IslandRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midY() const { return y + height / 2; }
    /** No area: a strip like this cannot bound anything. */
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    /** `rect` in Qt global coordinates, measured against the primary screen's Qt geometry. */
    static IslandRect fromQt(const QRectF &rect, const QRect &primaryGeometry);
    /** The inverse of fromQt(). */
    QRectF toQt(const QRect &primaryGeometry) const;

    friend bool operator==(const IslandRect &, const IslandRect &) = default;
};

} // namespace norv
