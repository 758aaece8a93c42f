/*
 * Derives the island's screen-independent sizes from either a placed NotchLayout or a settings
 * snapshot, then answers size questions for each presentation mode. size() and
 * interactiveFootprint() share plainSize() in every case except the idle pill on a notch, where
 * both build on tuckExcess(). The compactFloating* helpers return the parts of that same pill.
 */
#include "core/island/IslandLayoutMetrics.h"

#include "core/island/NotchLayout.h"
#include "core/settings/DynamicIslandConfiguration.h"

#include <algorithm>

namespace norv {

// Absent optionals fall back to the matching size here, so no later code sees an empty value.
IslandLayoutMetrics::IslandLayoutMetrics(IslandSize compactSize,
                                         std::optional<double> compactPillWidth,
                                         IslandSize expandedSize, bool integratesNotch,
                                         double notchBandHeight,
                                         std::optional<double> expandedBodyHeight,
                                         double topPanelHeight)
    : compactSize(compactSize)
    , compactPillWidth(compactPillWidth.value_or(compactSize.width))
    , expandedSize(expandedSize)
    , integratesNotch(integratesNotch)
    , notchBandHeight(notchBandHeight)
    , expandedBodyHeight(expandedBodyHeight.value_or(expandedSize.height))
    , topPanelHeight(topPanelHeight)
{}

IslandLayoutMetrics IslandLayoutMetrics::fromLayout(const NotchLayout &layout)
{
    return IslandLayoutMetrics(layout.compactSize, layout.compactPillWidth, layout.expandedSize,
                               layout.hasNotch, layout.notchBandHeight, layout.expandedBodyHeight,
                               layout.topPanelHeight);
}

IslandLayoutMetrics IslandLayoutMetrics::preview(const DynamicIslandSettingsSnapshot &settings)
{
    const double width = std::max(180.0, settings.compactWidth);
    // A preview always counts as notched, with a notch band as tall as the compact height, so
    // compactHeight 32 gives a tuck excess of 2. expandedBodyHeight takes expandedHeight alone,
    // not the summed expanded height.
    return IslandLayoutMetrics(IslandSize{width, settings.compactHeight}, std::max(268.0, width),
                               IslandSize{std::min(920.0, settings.expandedWidth),
                                          settings.compactHeight + settings.expandedHeight},
                               true, settings.compactHeight, settings.expandedHeight, 0);
}

IslandLayoutMetrics IslandLayoutMetrics::preview(const DynamicIslandConfiguration &configuration)
{
    return preview(configuration.draftSnapshot());
}

IslandLayoutMetrics IslandLayoutMetrics::runtime(const DynamicIslandConfiguration &configuration)
{
    // The derivation is the same as preview(), but it reads the applied snapshot instead of the
    // draft.
    return preview(configuration.appliedSnapshot());
}

double IslandLayoutMetrics::tuckExcess() const
{
    // Example: a 38-point notch band gives 8, and any band of 30 or less gives 0.
    return std::max(notchBandHeight - compactFloatingNotchTuck, 0.0);
}

IslandSize IslandLayoutMetrics::plainSize(IslandPresentationMode mode) const
{
    IslandSize result = mode == IslandPresentationMode::idle ? compactSize : expandedSize;
    // Example: an expanded size of 400 × 200 becomes 400 × 254 in hover.
    if (usesNookDock(mode))
        result.height += nookDockSpacing + nookDockHeight;
    return result;
}

IslandSize IslandLayoutMetrics::size(IslandPresentationMode mode) const
{
    if (mode == IslandPresentationMode::idle && integratesNotch) {
        // Example: compact width 200, pill width 268 and a tuck excess of 8 give 268 × 42.
        return IslandSize{std::max(compactSize.width, compactPillWidth),
                          tuckExcess() + compactFloatingPillHeight};
    }
    return plainSize(mode);
}

IslandSize IslandLayoutMetrics::cardSize(IslandPresentationMode mode) const
{
    return mode == IslandPresentationMode::idle ? compactSize : expandedSize;
}

IslandSize IslandLayoutMetrics::panelCardSize(IslandPresentationMode mode) const
{
    return cardSize(mode);
}

IslandInteractiveFootprint
IslandLayoutMetrics::interactiveFootprint(IslandPresentationMode mode) const
{
    // Unlike size(), this width is the pill width alone, with no max against compactSize.width.
    if (mode == IslandPresentationMode::idle && integratesNotch)
        return {IslandSize{compactPillWidth, compactFloatingPillHeight}, tuckExcess()};
    return {plainSize(mode), 0};
}

IslandSize IslandLayoutMetrics::compactFloatingPillSize() const
{
    return IslandSize{compactPillWidth, compactFloatingPillHeight};
}

double IslandLayoutMetrics::compactFloatingPillTopInset() const
{
    return integratesNotch ? tuckExcess() : 0;
}

double IslandLayoutMetrics::compactFloatingHostHeight() const
{
    // On a notch this equals the height of size(idle).
    return integratesNotch ? tuckExcess() + compactFloatingPillHeight : compactSize.height;
}

double IslandLayoutMetrics::compactFloatingWindowLift() const
{
    // The lift is capped at 8: a tuck excess of 8 gives min(10, 8) = 8, and one of 3 gives 5.
    return integratesNotch ? std::min(tuckExcess() + 2, 8.0) : 0;
}

double IslandLayoutMetrics::occlusionReserveHeight() const
{
    return integratesNotch ? notchBandHeight : 0;
}

double IslandLayoutMetrics::compactReadableStripHeight() const
{
    // Example: a compact height of 32 under a 38-point band would leave −6, so the floor of 18
    // applies.
    return integratesNotch ? std::max(compactSize.height - notchBandHeight, 18.0)
                           : compactSize.height;
}

double IslandLayoutMetrics::compactContentBottomInset() const
{
    return integratesNotch ? 4 : 6;
}

} // namespace norv
