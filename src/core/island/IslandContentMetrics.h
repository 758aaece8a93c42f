#pragma once

#include "core/island/IslandLayoutMetrics.h"

namespace norv {

/** The body size the nook panels get, in points. A value compared field by field. */
struct IslandContentMetrics
{
    double bodyWidth = 420;
    double bodyHeight = 240;

    /**
     * For `mode`: width max((compact width when idle, else expanded width) − 32, 220); height
     * from expandedBodyHeight − 18, 6 less in the nook-dock modes, at least 120.
     */
    static IslandContentMetrics forMode(const IslandLayoutMetrics &metrics,
                                        IslandPresentationMode mode);

    friend bool operator==(const IslandContentMetrics &, const IslandContentMetrics &) = default;
};

} // namespace norv
