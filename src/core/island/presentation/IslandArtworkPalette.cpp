/*
 * Derives the media content's colours from a reduced cover. averageColor() averages the pixels
 * that are opaque enough. from() turns that average, or the accent when there is none, into full
 * and translucent colours plus a wave colour that contrasts with it.
 */
#include "core/island/presentation/IslandArtworkPalette.h"

namespace norv {

std::optional<ColorComponents>
IslandArtworkPalette::averageColor(std::span<const quint32> argbPixels)
{
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    quint64 count = 0;
    for (quint32 pixel : argbPixels) {
        // Alpha is bits 24–31; a pixel with alpha 20 or less is ignored.
        if (int((pixel >> 24) & 0xff) <= kTransparentAlpha)
            continue;
        red += (pixel >> 16) & 0xff;
        green += (pixel >> 8) & 0xff;
        blue += pixel & 0xff;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    // Each sum is divided as an integer before scaling: red sums of 301 over 2 pixels give 150,
    // then 150 / 255 ≈ 0.588.
    return ColorComponents{double(red / count) / 255.0, double(green / count) / 255.0,
                           double(blue / count) / 255.0};
}

IslandRGBA IslandArtworkPalette::contrastingWave(const ColorComponents &color)
{
    const double luminance = 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
    // For example, yellow (1, 1, 0) has luminance 0.886, which gives a black wave.
    if (luminance > 0.55)
        return {0, 0, 0, 0.75};
    return {1, 1, 1, 0.92};
}

IslandArtworkPalette IslandArtworkPalette::from(const std::optional<ColorComponents> &average,
                                                const ColorComponents &accent)
{
    if (average)
        return {IslandRGBA::of(*average), IslandRGBA::of(*average, 0.68),
                contrastingWave(*average)};
    return {IslandRGBA::of(accent), IslandRGBA::of(accent, 0.72), {1, 1, 1, 0.92}};
}

} // namespace norv
