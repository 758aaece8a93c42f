#pragma once

#include "core/common/ScreenDescription.h"
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

namespace norv {

/**
 * A screen as the island's geometry sees it: the common description plus the frames in Qt global
 * coordinates (logical pixels, y down) and the facts about a camera housing at the top edge. A
 * plain value; pure.
 */
struct IslandScreen
{
    /** Id, name, output, built-in and primary flags, Qt geometry, device pixel ratio. */
    ScreenDescription description;
    /** The whole screen. */
    QRectF frame;
    /** The screen without the desktop's panels (top bar, dock). */
    QRectF visibleFrame;
    /** Height in points of the screen's top rows that content must avoid (a notch); 0 when the
     *  whole top edge is usable. */
    double topSafeAreaInset = 0;
    /** The usable strips left and right of a camera housing, when the screen reports them. */
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;

    /**
     * `screen` with the given top inset and no auxiliary strips. Negative or not-a-number insets
     * count as 0.
     */
    static IslandScreen fromDescription(const ScreenDescription &screen,
                                        double topSafeAreaInset = 0);

    /** Every screen, each with the inset `topInset` reports for it (0 without a function). */
    static QList<IslandScreen>
    fromDescriptions(const QList<ScreenDescription> &screens,
                     const std::function<double(const ScreenDescription &)> &topInset = {});

    friend bool operator==(const IslandScreen &, const IslandScreen &) = default;
};

} // namespace norv
