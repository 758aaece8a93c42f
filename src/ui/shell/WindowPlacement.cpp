/*
 * Saves and restores the main window's geometry and last destination under the two
 * PreferencesStore keys, and keeps a restored window reachable. restoreGeometry first lets Qt
 * apply the stored bytes, then, for a window that is neither maximized nor full-screen, passes its
 * frame and each screen's available area to ontoScreens, which keeps the frame when a big enough
 * corner shows on a screen and otherwise centres it on the primary screen.
 */
#include "ui/shell/WindowPlacement.h"

#include "core/base/EnumNames.h"
#include "core/settings/PreferencesStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace norv::WindowPlacement {

namespace {

/** What must show on a screen for the window to be reachable there: its title bar's corner. */
constexpr int kVisibleWidth = 100;
constexpr int kVisibleHeight = 60;

} // namespace

void saveGeometry(const QWidget &window, PreferencesStore &store)
{
    store.setData(QString::fromLatin1(kGeometryKey), window.saveGeometry());
}

bool restoreGeometry(QWidget &window, const PreferencesStore &store)
{
    const std::optional<QByteArray> stored = store.dataValue(QString::fromLatin1(kGeometryKey));
    if (!stored || !window.restoreGeometry(*stored))
        return false;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Maximized and full-screen windows are left as Qt restored them; without a primary screen
    // there is nowhere to move the window.
    if (!primary || window.isMaximized() || window.isFullScreen())
        return true;
    const QRect frame = window.geometry();
    const QRect placed = ontoScreens(frame, screens, primary->availableGeometry());
    if (placed != frame)
        window.setGeometry(placed);
    return true;
}

void saveDestination(NorvDestination destination, PreferencesStore &store)
{
    store.setString(QString::fromLatin1(kDestinationKey), toString(destination));
}

std::optional<NorvDestination> storedDestination(const PreferencesStore &store)
{
    const std::optional<QString> raw = store.stringValue(QString::fromLatin1(kDestinationKey));
    if (!raw)
        return std::nullopt;
    return enumFromString<NorvDestination>(*raw);
}

QRect ontoScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primary)
{
    for (const QRect &screen : screens) {
        const QRect shown = frame.intersected(screen);
        // The required corner is capped at the frame's own size: an 80 × 40 frame must show all of
        // its 80 × 40.
        if (shown.width() >= std::min(kVisibleWidth, frame.width()) &&
            shown.height() >= std::min(kVisibleHeight, frame.height()))
            return frame;
    }
    // An empty primary area gives no target, so the frame is returned unchanged.
    if (primary.isEmpty())
        return frame;
    // Shrinks only: a 2000 × 1200 frame on a 1920 × 1040 primary becomes 1920 × 1040 centred
    // there, while an 800 × 600 frame keeps its size.
    QRect placed(QPoint(), frame.size().boundedTo(primary.size()));
    placed.moveCenter(primary.center());
    return placed;
}

} // namespace norv::WindowPlacement
