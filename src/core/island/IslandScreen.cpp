#include "core/island/IslandScreen.h"

namespace norv {

IslandScreen IslandScreen::fromDescription(const ScreenDescription &screen,
                                           const QRect &primaryGeometry, double topSafeAreaInset)
{
    IslandScreen result;
    result.description = screen;
    result.frame = IslandRect::fromQt(QRectF(screen.geometry), primaryGeometry);
    result.visibleFrame = IslandRect::fromQt(QRectF(screen.availableGeometry), primaryGeometry);
    result.topSafeAreaInset = topSafeAreaInset > 0 ? topSafeAreaInset : 0;
    return result;
}

QList<IslandScreen>
IslandScreen::fromDescriptions(const QList<ScreenDescription> &screens,
                               const std::function<double(const ScreenDescription &)> &topInset)
{
    QRect primaryGeometry;
    if (!screens.isEmpty())
        primaryGeometry = screens.first().geometry;
    for (const ScreenDescription &screen : screens) {
        if (screen.primary) {
            primaryGeometry = screen.geometry;
            break;
        }
    }
    QList<IslandScreen> result;
    result.reserve(screens.size());
    for (const ScreenDescription &screen : screens)
        result.append(fromDescription(screen, primaryGeometry, topInset ? topInset(screen) : 0));
    return result;
}

} // namespace norv
