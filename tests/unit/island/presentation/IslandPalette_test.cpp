/*
 * Checks how IslandArtworkPalette turns cover pixels into colours. averageColor averages the ARGB
 * pixels whose alpha is above 20, using integer sums, and gives nullopt when no pixel counts. from
 * builds primary, secondary and wave colours from that average or, when it is absent, from an
 * accent. contrastingWave picks a dark or a light wave from the colour's luminance.
 */
#include "core/island/presentation/IslandArtworkPalette.h"

#include <gtest/gtest.h>

#include <array>

using namespace norv;

namespace {

// Fills all 64 entries with one ARGB value, so each test can then overwrite single pixels.
std::array<quint32, 64> solid(quint32 argb)
{
    std::array<quint32, 64> pixels;
    pixels.fill(argb);
    return pixels;
}

} // namespace

TEST(IslandArtworkPalette, AverageOfASolidCoverIsItsColour)
{
    const auto average = IslandArtworkPalette::averageColor(solid(0xff336699));
    ASSERT_TRUE(average);
    EXPECT_DOUBLE_EQ(average->red, 0x33 / 255.0);
    EXPECT_DOUBLE_EQ(average->green, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(average->blue, 0x99 / 255.0);
}

TEST(IslandArtworkPalette, NearlyTransparentPixelsDoNotCountAndSumsDivideWholly)
{
    auto pixels = solid(0x14ffffff);   // alpha 20: skipped
    pixels[0] = 0x15000000 | 0x0a0000; // alpha 21: counted
    pixels[1] = 0xff000000 | 0x0b0000;
    const auto average = IslandArtworkPalette::averageColor(pixels);
    ASSERT_TRUE(average);
    // (10 + 11) / 2 = 10 in integer division.
    EXPECT_DOUBLE_EQ(average->red, 10 / 255.0);
    EXPECT_DOUBLE_EQ(average->green, 0);
}

TEST(IslandArtworkPalette, TransparentCoverFallsBackToTheAccent)
{
    const ColorComponents accent{0.55, 0.45, 1.0};
    // Every pixel has alpha 20, which is below the counted range, so there is no average and from
    // must use the accent; the secondary alpha here is 0.72, against 0.68 for an artwork average.
    const auto average = IslandArtworkPalette::averageColor(solid(0x14ff0000));
    EXPECT_EQ(average, std::nullopt);
    EXPECT_EQ(IslandArtworkPalette::averageColor({}), std::nullopt);
    const IslandArtworkPalette palette = IslandArtworkPalette::from(average, accent);
    EXPECT_EQ(palette.primary, (IslandRGBA{0.55, 0.45, 1.0, 1}));
    EXPECT_EQ(palette.secondary, (IslandRGBA{0.55, 0.45, 1.0, 0.72}));
    EXPECT_EQ(palette.wave, (IslandRGBA{1, 1, 1, 0.92}));
}

TEST(IslandArtworkPalette, WaveContrastsAroundTheLuminanceEdge)
{
    // The dark wave is drawn at 0.75 opacity and the light one at 0.92.
    const IslandRGBA black{0, 0, 0, 0.75};
    const IslandRGBA white{1, 1, 1, 0.92};
    // A grey of exactly 0.55 luminance is not above the edge.
    EXPECT_EQ(IslandArtworkPalette::contrastingWave({0.55, 0.55, 0.55}), white);
    EXPECT_EQ(IslandArtworkPalette::contrastingWave({0.551, 0.551, 0.551}), black);
    // The trailing figures are luminances: blue weighs 0.114 and green 0.587, so red weighs 0.886
    // minus 0.587, that is 0.299.
    EXPECT_EQ(IslandArtworkPalette::contrastingWave({1, 1, 0}), black); // 0.886
    EXPECT_EQ(IslandArtworkPalette::contrastingWave({0, 0, 1}), white); // 0.114
    EXPECT_EQ(IslandArtworkPalette::contrastingWave({0, 1, 0}), black); // 0.587

    const ColorComponents yellow{1, 1, 0};
    const IslandArtworkPalette palette = IslandArtworkPalette::from(yellow, {0, 0, 1});
    EXPECT_EQ(palette.primary, (IslandRGBA{1, 1, 0, 1}));
    EXPECT_EQ(palette.secondary, (IslandRGBA{1, 1, 0, 0.68}));
    EXPECT_EQ(palette.wave, black);
}
