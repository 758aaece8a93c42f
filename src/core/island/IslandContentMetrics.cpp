/*
 * Sizes the island's content area from the layout metrics: the width comes from the compact or
 * expanded width by mode, and the height from the expanded body height, each with a floor.
 */
#include "core/island/IslandContentMetrics.h"

#include <algorithm>

namespace norv {

IslandContentMetrics IslandContentMetrics::forMode(const IslandLayoutMetrics &metrics,
                                                   IslandPresentationMode mode)
{
    const double widthBase = mode == IslandPresentationMode::idle ? metrics.compactSize.width
                                                                  : metrics.expandedSize.width;
    const double heightBase = metrics.expandedBodyHeight - 18;
    // For example, an expanded width of 400 gives 368, and a body height of 200 gives 182, or 176
    // when usesNookDock(mode); the floors are 220 and 120.
    return IslandContentMetrics{std::max(widthBase - 32, 220.0),
                                usesNookDock(mode) ? std::max(heightBase - 6, 120.0)
                                                   : std::max(heightBase, 120.0)};
}

} // namespace norv
