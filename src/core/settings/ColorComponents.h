#pragma once

namespace norv {

/** An RGB colour of the island, each component 0 to 1. Not clamped. */
struct ColorComponents
{
    double red = 0;
    double green = 0;
    double blue = 0;

    bool operator==(const ColorComponents &) const = default;
};

} // namespace norv
