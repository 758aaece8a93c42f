#pragma once

#include "core/island/IslandPresentationMode.h"
#include "core/island/IslandSize.h"

#include <optional>

namespace norv {

class DynamicIslandConfiguration;
struct DynamicIslandSettingsSnapshot;
struct NotchLayout;

/** The part of the canvas that takes the pointer: its size and its distance from the top. */
struct IslandInteractiveFootprint
{
    IslandSize size;
    double topInset = 0;

    friend bool operator==(const IslandInteractiveFootprint &,
                           const IslandInteractiveFootprint &) = default;
};

/**
 * The screen-independent sizes the island's views and panel work from, in points, with the
 * sizes derived from them. A value compared field by field; pure.
 *
 * "Tuck excess" below is max(notchBandHeight − 30, 0): how far a notch reaches below the part
 * of it the floating pill tucks under.
 */
struct IslandLayoutMetrics
{
    static constexpr double nookDockHeight = 42;
    static constexpr double nookDockSpacing = 12;
    static constexpr double compactFloatingPillHeight = 34;
    static constexpr double compactFloatingNotchTuck = 30;
    static constexpr double compactFloatingTopSeam = 0;
    static constexpr double compactFloatingBottomInset = 0;

    IslandSize compactSize;
    double compactPillWidth = 0;
    IslandSize expandedSize;
    /** The island is fused with a notch. */
    bool integratesNotch = false;
    double notchBandHeight = 0;
    double expandedBodyHeight = 0;
    double topPanelHeight = 0;

    IslandLayoutMetrics() = default;
    /** An absent compactPillWidth is compactSize.width; an absent expandedBodyHeight is
     *  expandedSize.height. */
    IslandLayoutMetrics(IslandSize compactSize, std::optional<double> compactPillWidth,
                        IslandSize expandedSize, bool integratesNotch, double notchBandHeight,
                        std::optional<double> expandedBodyHeight, double topPanelHeight);

    /** The metrics of a placed island: its sizes, integratesNotch = hasNotch. */
    static IslandLayoutMetrics fromLayout(const NotchLayout &layout);
    /**
     * Metrics without a screen, modelling a notched screen whose notch band is compactHeight
     * tall: compact (max(180, compactWidth), compactHeight), pill max(268, that width),
     * expanded (min(920, expandedWidth), compactHeight + expandedHeight).
     */
    static IslandLayoutMetrics preview(const DynamicIslandSettingsSnapshot &settings);
    /** preview() of the configuration's draft. */
    static IslandLayoutMetrics preview(const DynamicIslandConfiguration &configuration);
    /** preview() of the configuration's applied snapshot. */
    static IslandLayoutMetrics runtime(const DynamicIslandConfiguration &configuration);

    /**
     * The island's target size in `mode`. Idle on a notch: the floating pill around it,
     * (max(compact width, pill width), tuck excess + 34). Otherwise compactSize for idle and
     * expandedSize for the rest, 54 taller in the nook-dock modes.
     */
    IslandSize size(IslandPresentationMode mode) const;
    /** compactSize for idle, expandedSize otherwise, without the dock. */
    IslandSize cardSize(IslandPresentationMode mode) const;
    /** The same as cardSize(). */
    IslandSize panelCardSize(IslandPresentationMode mode) const;
    /** The area that reacts to the pointer: idle on a notch the floating pill, (pill width,
     *  34) below the tuck excess; otherwise size() without the notch case, at the top. */
    IslandInteractiveFootprint interactiveFootprint(IslandPresentationMode mode) const;

    double tuckExcess() const;
    IslandSize compactFloatingPillSize() const;
    double compactFloatingPillTopInset() const;
    double compactFloatingHostHeight() const;
    double compactFloatingWindowLift() const;
    double occlusionReserveHeight() const;
    double compactReadableStripHeight() const;
    double compactContentBottomInset() const;

    friend bool operator==(const IslandLayoutMetrics &, const IslandLayoutMetrics &) = default;

private:
    IslandSize plainSize(IslandPresentationMode mode) const;
};

} // namespace norv
