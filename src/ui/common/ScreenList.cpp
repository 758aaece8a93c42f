#include "ui/common/ScreenList.h"

#include <QGuiApplication>
#include <QScreen>

namespace norv {

namespace {
QList<ScreenDescription> describeAll(const QList<QScreen *> &connected)
{
    QList<ScreenDescription> screens;
    screens.reserve(connected.size());
    for (const QScreen *screen : connected)
        screens.append(ScreenList::describe(*screen));
    return screens;
}
} // namespace

ScreenDescription ScreenList::describe(const QScreen &screen)
{
    // QScreen::name() is the output (connector) name on xcb and Wayland, e.g. "eDP-1".
    return describeScreen(screen.name(), screen.model(),
                          &screen == QGuiApplication::primaryScreen(), screen.geometry(),
                          screen.availableGeometry(), screen.devicePixelRatio());
}

QList<ScreenDescription> ScreenList::current()
{
    return describeAll(QGuiApplication::screens());
}

QList<ScreenListEntry> ScreenList::available()
{
    return NorvDisplayResolver::availableScreens(current());
}

QScreen *ScreenList::resolvedScreen(IslandDisplayMode mode, std::optional<quint32> displayID,
                                    bool fallbackBuiltIn)
{
    // One snapshot of the list, so the index still points at the screen it was computed for.
    const QList<QScreen *> connected = QGuiApplication::screens();
    const auto index = NorvDisplayResolver::resolvedScreenIndex(mode, displayID, fallbackBuiltIn,
                                                                describeAll(connected));
    return index ? connected.at(*index) : nullptr;
}

} // namespace norv
