#pragma once

#include "core/island/presentation/IslandRGBA.h"
#include "core/settings/ColorComponents.h"

#include <QtGlobal>

#include <optional>
#include <span>

namespace norv {

/** The colours the media content takes from the album artwork. */
struct IslandArtworkPalette
{
    IslandRGBA primary;
    IslandRGBA secondary;
    IslandRGBA wave;

    /** Pixels of this alpha (0…255) or less do not count toward the average. */
    static constexpr int kTransparentAlpha = 20;
    /** The side of the reduced cover the average is taken over. */
    static constexpr int kSampleSide = 8;

    bool operator==(const IslandArtworkPalette &) const = default;

    /**
     * The average of non-premultiplied 0xAARRGGBB pixels (the cover reduced to 8 × 8): red,
     * green and blue summed over the pixels whose alpha is above 20, each sum divided by their
     * count (integer division) and then by 255. None when no pixel counts.
     */
    static std::optional<ColorComponents> averageColor(std::span<const quint32> argbPixels);

    /** Black at 0.75 over a colour of luminance (0.299 R + 0.587 G + 0.114 B) above 0.55, else
     *  white at 0.92. */
    static IslandRGBA contrastingWave(const ColorComponents &color);

    /**
     * With an average colour: it at 1 and at 0.68, and its contrasting wave. Without: the accent
     * at 1 and at 0.72, and white at 0.92.
     */
    static IslandArtworkPalette from(const std::optional<ColorComponents> &average,
                                     const ColorComponents &accent);
};

} // namespace norv
