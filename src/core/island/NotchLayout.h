#pragma once

#include <QRectF>

#include "core/island/IslandScreen.h"
#include "core/island/IslandSize.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QList>

#include <optional>

namespace norv {

/**
 * Where and how large the island is on one screen, in Qt global coordinates (logical pixels, y
 * down). A value compared field by field; detect() is pure.
 */
struct NotchLayout
{
    /** The screen the island is placed on. */
    IslandScreen screen;
    QRectF screenFrame;
    QRectF visibleFrame;
    /** The screen has a camera housing at its top edge (a positive top safe-area inset). */
    bool hasNotch = false;
    /** The housing's rectangle; all zero without a notch. */
    QRectF notchFrame;
    IslandSize compactSize;
    /** Width of the compact pill shown around or below the notch. */
    double compactPillWidth = 0;
    /** The expanded island without the nook dock. */
    IslandSize expandedSize;
    /** Height of the band the notch occupies; 0 without a notch. */
    double notchBandHeight = 0;
    double expandedBodyHeight = 0;
    /** x of the island's vertical centre line. */
    double islandCenterX = 0;
    /** y of the island's top edge. */
    double topAnchorY = 0;
    /** Height of the top panel band; 0 without a notch. */
    double topPanelHeight = 0;

    /** Notch facts of one screen. */
    struct NotchGeometry
    {
        bool hasNotch = false;
        QRectF notchFrame;
        double centerX = 0;
    };

    /**
     * The housing of `screen`: without a top inset none, centred on the visible frame. With
     * one, the width between the two auxiliary strips when both are present, have an area and
     * leave a gap, else clamp(0.14 × frame width, 180, 260) centred on the frame; its height
     * is the inset, its top the screen's top edge.
     */
    static NotchGeometry notchGeometry(const IslandScreen &screen);

    /**
     * The layout of the island on `screen` under the applied settings. `verticalOffset`
     * replaces the applied one when given; a notched screen ignores it (the island hangs from
     * the top edge), elsewhere a positive offset moves the island up.
     */
    static NotchLayout detect(const IslandScreen &screen,
                              const DynamicIslandSettingsSnapshot &applied,
                              std::optional<double> verticalOffset = std::nullopt);

    /**
     * The layout on the screen the applied displayMode and displayID choose among `screens`
     * (the built-in screen as fallback for an unknown id); none when there is no screen.
     */
    static std::optional<NotchLayout> detect(const QList<IslandScreen> &screens,
                                             const DynamicIslandSettingsSnapshot &applied,
                                             std::optional<double> verticalOffset = std::nullopt);

    /** The smallest menu-bar band counted, in points. */
    static constexpr double kMinimumTopPanel = 22;

    friend bool operator==(const NotchLayout &, const NotchLayout &) = default;
};

} // namespace norv
