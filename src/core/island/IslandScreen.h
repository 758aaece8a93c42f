#pragma once

#include "core/common/ScreenDescription.h"
#include "core/island/IslandRect.h"

#include <QList>

#include <functional>
#include <optional>

namespace norv {

/**
 * A screen as the island's geometry sees it: the common description plus the frames in island
 * coordinates (see IslandRect) and the facts about a camera housing at the top edge. A plain
 * value; pure.
 */
struct IslandScreen
{
    /** Id, name, output, built-in and primary flags, Qt geometry, device pixel ratio. */
    ScreenDescription description;
    /** The whole screen. */
    IslandRect frame;
    /** The screen without the desktop's panels (top bar, dock). */
    IslandRect visibleFrame;
    /** Height in points of the screen's top rows that content must avoid (a notch); 0 when the
     *  whole top edge is usable. */
    double topSafeAreaInset = 0;
    /** The usable strips left and right of a camera housing, when the screen reports them. */
    std::optional<IslandRect> auxiliaryTopLeftArea;
    std::optional<IslandRect> auxiliaryTopRightArea;

    /**
     * `screen` in island coordinates relative to `primaryGeometry` (the primary screen's Qt
     * geometry), with the given top inset and no auxiliary strips. Negative or not-a-number
     * insets count as 0.
     */
    static IslandScreen fromDescription(const ScreenDescription &screen,
                                        const QRect &primaryGeometry, double topSafeAreaInset = 0);

    /**
     * Every screen converted against the primary one (the first when none is marked primary),
     * each with the inset `topInset` reports for it (0 without a function).
     */
    static QList<IslandScreen>
    fromDescriptions(const QList<ScreenDescription> &screens,
                     const std::function<double(const ScreenDescription &)> &topInset = {});

    friend bool operator==(const IslandScreen &, const IslandScreen &) = default;
};

} // namespace norv
