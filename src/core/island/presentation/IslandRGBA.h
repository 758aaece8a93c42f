#pragma once

#include "core/settings/ColorComponents.h"

namespace norv {

/** An sRGB colour with opacity, each component 0 to 1. */
struct IslandRGBA
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr IslandRGBA of(const ColorComponents &color, double alpha = 1)
    {
        return {color.red, color.green, color.blue, alpha};
    }

    bool operator==(const IslandRGBA &) const = default;
};

} // namespace norv
