#pragma once

namespace norv {

/** A width and height in points. */
struct IslandSize
{
    double width = 0;
    double height = 0;

    friend bool operator==(const IslandSize &, const IslandSize &) = default;
};

} // namespace norv
