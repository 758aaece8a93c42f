#pragma once

#include "core/island/IslandLayoutMetrics.h"
#include "core/island/NotchLayout.h"
#include <QRectF>

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace norv {

/**
 * Where the island's panel goes and which part of it takes the pointer. Pure.
 *
 * The panel is the transparent canvas of IslandOverlayLayout::canvasSize() for the mode, centred
 * on the screen's mid x (floored) and hanging from an anchor: the screen's top edge on a notched
 * screen, NotchLayout::topAnchorY elsewhere (below the desktop's top panel, moved by the vertical
 * offset), raised by the lift (1 point, plus compactFloatingWindowLift for the idle pill). The
 * top is always computed from the anchor, never from the previous frame, so repeated mode changes
 * cannot walk the panel upwards.
 *
 * Every rectangle is in Qt's orientation (origin at the top left, y down), in logical pixels.
 */
class IslandPanelPlacement
{
public:
    /** Points of pointer slack around the interactive footprint: 18 for hover, expanded and
     *  music, 10 for every other mode. */
    static double hitMargin(IslandPresentationMode mode);
    /** 1, plus compactFloatingWindowLift when idle. */
    static double lift(const IslandLayoutMetrics &metrics, IslandPresentationMode mode);
    /** The y the panel hangs from before the lift, in Qt global coordinates. */
    static double anchorTop(const NotchLayout &layout);
    /** The panel's frame in Qt global coordinates (logical pixels). */
    static QRectF panelFrame(const NotchLayout &layout, IslandPresentationMode mode);

    /**
     * The hit area in a panel of `bounds` (window-local points): the mode's interactive
     * footprint widened by the hit margin on every side, centred, its top at the footprint's
     * top inset minus the margin (not above 0), and cut to the panel's bounds.
     */
    static QRectF interactiveRect(const IslandLayoutMetrics &metrics, IslandPresentationMode mode,
                                  const QSizeF &bounds);
    /** Where the chrome of `chromeSize` is drawn in a panel of `bounds`: centred, at the top. */
    static QRectF chromeRect(const QSizeF &chromeSize, const QSizeF &bounds);

    /** `rect` scaled by `devicePixelRatio`: position floored, size rounded up, each side at
     *  least 1 pixel.
     *  Lengths the layout lets go negative on very narrow screens end here as 1. */
    static QRect toDevicePixels(const QRectF &rect, qreal devicePixelRatio);
    /** A length made safe for the window system: not-a-number and anything below 1 give 1. */
    static double atLeastOne(double length);
};

} // namespace norv
