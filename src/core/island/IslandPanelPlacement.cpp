#include "core/island/IslandPanelPlacement.h"

#include "core/island/IslandOverlayLayout.h"

#include <algorithm>
#include <cmath>

namespace norv {

double IslandPanelPlacement::hitMargin(IslandPresentationMode mode)
{
    return usesNookDock(mode) ? 18 : 10;
}

double IslandPanelPlacement::lift(const IslandLayoutMetrics &metrics, IslandPresentationMode mode)
{
    return 1 + (mode == IslandPresentationMode::idle ? metrics.compactFloatingWindowLift() : 0);
}

double IslandPanelPlacement::anchorTop(const NotchLayout &layout)
{
    return layout.hasNotch ? layout.screenFrame.top() : layout.topAnchorY;
}

QRectF IslandPanelPlacement::panelFrame(const NotchLayout &layout, IslandPresentationMode mode)
{
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::fromLayout(layout);
    const IslandSize canvas = IslandOverlayLayout::canvasSize(metrics, mode);
    const double width = atLeastOne(canvas.width);
    const double height = atLeastOne(canvas.height);
    const double top = anchorTop(layout) - lift(metrics, mode);
    return QRectF(std::floor(layout.screenFrame.center().x() - width / 2), top, width, height);
}

QRectF IslandPanelPlacement::interactiveRect(const IslandLayoutMetrics &metrics,
                                             IslandPresentationMode mode, const QSizeF &bounds)
{
    const IslandInteractiveFootprint footprint = metrics.interactiveFootprint(mode);
    const double margin = hitMargin(mode);
    const double width = std::max(footprint.size.width, 0.0) + 2 * margin;
    const double height = std::max(footprint.size.height, 0.0) + 2 * margin;
    const QRectF rect(std::max(0.0, (bounds.width() - width) / 2),
                      std::max(0.0, footprint.topInset - margin), width, height);
    // The window cannot take input outside itself; a footprint wider than the widest canvas
    // (expanded widths near the 920-point cap) would otherwise claim pixels it does not have.
    return rect.intersected(QRectF(QPointF(0, 0), bounds));
}

QRectF IslandPanelPlacement::chromeRect(const QSizeF &chromeSize, const QSizeF &bounds)
{
    const double width = atLeastOne(chromeSize.width());
    const double height = atLeastOne(chromeSize.height());
    return QRectF((bounds.width() - width) / 2, 0, width, height);
}

QRect IslandPanelPlacement::toDevicePixels(const QRectF &rect, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The position snaps to the pixel grid and the size rounds up, so a frame keeps its size
    // wherever a fractional anchor puts it.
    const double left = std::floor(rect.x() * ratio);
    const double top = std::floor(rect.y() * ratio);
    const double right = left + std::ceil(atLeastOne(rect.width()) * ratio - 1e-9);
    const double bottom = top + std::ceil(atLeastOne(rect.height()) * ratio - 1e-9);
    // xcb carries sizes as unsigned 16-bit and positions as signed 16-bit.
    const auto clampPos = [](double v) {
        return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
    };
    const auto clampLen = [](double v) { return static_cast<int>(std::clamp(v, 1.0, 65535.0)); };
    return QRect(clampPos(left), clampPos(top), clampLen(right - left), clampLen(bottom - top));
}

double IslandPanelPlacement::atLeastOne(double length)
{
    return std::isnan(length) ? 1.0 : std::max(length, 1.0);
}

} // namespace norv
