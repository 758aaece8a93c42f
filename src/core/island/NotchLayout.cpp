/*
 * Computes where and how large the island is on one screen. notchGeometry reads the camera housing
 * from the top safe-area inset and the two auxiliary strips; detect turns that and the applied
 * settings into a NotchLayout. The list overload first picks a screen through NorvDisplayResolver
 * and then calls the single-screen detect.
 */
#include "core/island/NotchLayout.h"

#include "core/common/NorvDisplayResolver.h"

#include <algorithm>

namespace norv {

NotchLayout::NotchGeometry NotchLayout::notchGeometry(const IslandScreen &screen)
{
    const double inset = screen.topSafeAreaInset;
    // Written as !(inset > 0), so a zero, negative or not-a-number inset all count as no notch.
    if (!(inset > 0))
        return NotchGeometry{false, QRectF(), screen.visibleFrame.center().x()};

    const QRectF &frame = screen.frame;
    // For example, a frame 1512 wide gives 0.14 × 1512 = 211.68, which stays inside [180, 260]; a
    // frame 2000 wide gives 280, which is capped to 260.
    double width = std::max(std::min(0.14 * frame.width(), 260.0), 180.0);
    double centerX = frame.center().x();
    const auto &left = screen.auxiliaryTopLeftArea;
    const auto &right = screen.auxiliaryTopRightArea;
    // The strips only set the width when they leave a real gap between them; overlapping or
    // touching strips keep the fallback width.
    if (left && right && !left->isEmpty() && !right->isEmpty() && right->left() > left->right()) {
        width = right->left() - left->right();
        centerX = (left->right() + right->left()) / 2;
    }
    return NotchGeometry{true, QRectF(centerX - width / 2, frame.top(), width, inset), centerX};
}

NotchLayout NotchLayout::detect(const IslandScreen &screen,
                                const DynamicIslandSettingsSnapshot &applied,
                                std::optional<double> verticalOffset)
{
    const double offset = verticalOffset.value_or(applied.verticalOffset);
    const NotchGeometry notch = notchGeometry(screen);
    const QRectF &frame = screen.frame;
    const QRectF &visible = screen.visibleFrame;
    // The menu-bar band is never counted below kMinimumTopPanel. A visible frame starting 30 below
    // the screen's top gives 30; starting 10 below gives 22.
    const double panelBand = std::max(kMinimumTopPanel, visible.top() - frame.top());

    NotchLayout layout;
    layout.screen = screen;
    layout.screenFrame = frame;
    layout.visibleFrame = visible;
    layout.hasNotch = notch.hasNotch;
    layout.notchFrame = notch.notchFrame;
    layout.islandCenterX = notch.centerX;
    layout.expandedBodyHeight = applied.expandedHeight;
    // Never wider than the visible frame minus 24, which leaves 12 on each side.
    const double expandedWidth = std::min(visible.width() - 24, applied.expandedWidth);

    if (notch.hasNotch) {
        const double inset = screen.topSafeAreaInset;
        // With a band of 30, readable = 21.6; with the minimum band of 22, 0.72 × 22 = 15.84,
        // which is raised to 20.
        const double readable = std::max(20.0, 0.72 * panelBand);
        layout.compactSize = IslandSize{std::max(1.0, notch.notchFrame.width()), inset + readable};
        layout.compactPillWidth =
            std::min(visible.width() - 40,
                     std::max({268.0, notch.notchFrame.width() + 104, applied.compactWidth}));
        layout.expandedSize = IslandSize{expandedWidth, readable + inset + applied.expandedHeight};
        layout.notchBandHeight = inset;
        layout.topAnchorY = frame.top();
        layout.topPanelHeight = panelBand;
    } else {
        const double compactWidth = std::max(applied.compactWidth, 210.0);
        layout.compactSize = IslandSize{compactWidth, applied.compactHeight};
        layout.compactPillWidth = compactWidth;
        layout.expandedSize = IslandSize{expandedWidth, applied.expandedHeight};
        layout.notchBandHeight = 0;
        // A positive offset moves the island up.
        layout.topAnchorY = visible.top() + 0.15 * panelBand - offset;
        layout.topPanelHeight = 0;
    }
    return layout;
}

std::optional<NotchLayout> NotchLayout::detect(const QList<IslandScreen> &screens,
                                               const DynamicIslandSettingsSnapshot &applied,
                                               std::optional<double> verticalOffset)
{
    QList<ScreenDescription> descriptions;
    descriptions.reserve(screens.size());
    for (const IslandScreen &screen : screens)
        descriptions.append(screen.description);
    const std::optional<qsizetype> index = NorvDisplayResolver::resolvedScreenIndex(
        applied.displayMode, applied.displayID, true, descriptions);
    // When the resolver picks no screen, there is no layout.
    if (!index)
        return std::nullopt;
    return detect(screens.at(*index), applied, verticalOffset);
}

} // namespace norv
