#include "core/island/IslandRect.h"

namespace norv {

IslandRect IslandRect::fromQt(const QRectF &rect, const QRect &primaryGeometry)
{
    // QRect::bottom() is one pixel short of the edge, so the edge is spelt out.
    const double primaryBottom = double(primaryGeometry.y()) + primaryGeometry.height();
    return IslandRect{rect.x() - primaryGeometry.x(), primaryBottom - (rect.y() + rect.height()),
                      rect.width(), rect.height()};
}

QRectF IslandRect::toQt(const QRect &primaryGeometry) const
{
    const double primaryBottom = double(primaryGeometry.y()) + primaryGeometry.height();
    return QRectF(x + primaryGeometry.x(), primaryBottom - maxY(), width, height);
}

} // namespace norv
