#pragma once

#include "core/island/IslandLayoutMetrics.h"

namespace norv {

/** The transparent panel that carries the island. Pure. */
class IslandOverlayLayout
{
public:
    static constexpr double kMinimumCanvasWidth = 240;
    static constexpr double kMaximumCanvasWidth = 920;
    static constexpr double kMinimumCanvasHeight = 56;

    /**
     * The panel's content size for `mode`: the island's size plus 40 in width, kept within
     * 240..920, and plus a margin in height (4 for the idle pill on a notch, 20 otherwise), at
     * least 56.
     */
    static IslandSize canvasSize(const IslandLayoutMetrics &metrics, IslandPresentationMode mode);
};

} // namespace norv
