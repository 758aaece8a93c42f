/*
 * Turns the island's target size for a mode into the size of the transparent canvas that holds it.
 */
#include "core/island/IslandOverlayLayout.h"

#include <algorithm>

namespace norv {

IslandSize IslandOverlayLayout::canvasSize(const IslandLayoutMetrics &metrics,
                                           IslandPresentationMode mode)
{
    const IslandSize island = metrics.size(mode);
    // Example: an idle notch pill of 268 × 42 gives a canvas of 308 × max(56, 46) = 308 × 56.
    const double margin =
        (mode == IslandPresentationMode::idle && metrics.integratesNotch) ? 4 : 20;
    return IslandSize{
        std::min(kMaximumCanvasWidth, std::max(kMinimumCanvasWidth, island.width + 40)),
        std::max(kMinimumCanvasHeight, island.height + margin)};
}

} // namespace norv
