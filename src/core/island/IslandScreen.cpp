/*
 * Builds IslandScreen values from screen descriptions by copying the Qt geometry into the frames
 * and leaving both auxiliary strips empty.
 */
#include "core/island/IslandScreen.h"

namespace norv {

IslandScreen IslandScreen::fromDescription(const ScreenDescription &screen, double topSafeAreaInset)
{
    IslandScreen result;
    result.description = screen;
    result.frame = QRectF(screen.geometry);
    result.visibleFrame = QRectF(screen.availableGeometry);
    // The comparison is false for NaN, so NaN and negative insets both end up as 0.
    result.topSafeAreaInset = topSafeAreaInset > 0 ? topSafeAreaInset : 0;
    return result;
}

QList<IslandScreen>
IslandScreen::fromDescriptions(const QList<ScreenDescription> &screens,
                               const std::function<double(const ScreenDescription &)> &topInset)
{
    QList<IslandScreen> result;
    result.reserve(screens.size());
    for (const ScreenDescription &screen : screens)
        result.append(fromDescription(screen, topInset ? topInset(screen) : 0));
    return result;
}

} // namespace norv
