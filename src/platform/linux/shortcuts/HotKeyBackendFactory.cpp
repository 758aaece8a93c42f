/*
 * Chooses the global-shortcut backend from the session's environment and logs the choice. A
 * Wayland session always gets the portal backend, even when DISPLAY is also set; the portal's
 * presence is only checked later, asynchronously, by that backend. Otherwise an X11 backend is
 * tried on DISPLAY and kept only if it connected. Every other case ends in
 * UnavailableHotKeyBackend.
 */
#include "platform/linux/shortcuts/HotKeyBackendFactory.h"

#include "core/base/NorvLogger.h"
#include "core/shortcuts/UnavailableHotKeyBackend.h"
#include "platform/linux/shortcuts/PortalHotKeyBackend.h"
#include "platform/linux/shortcuts/X11HotKeyBackend.h"

namespace norv {

std::unique_ptr<HotKeyBackend> createHotKeyBackend(const QProcessEnvironment &environment)
{
    // Either variable is enough; WAYLAND_DISPLAY covers sessions where XDG_SESSION_TYPE is unset.
    const bool wayland =
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (wayland) {
        qCInfo(NorvLogger::log(NorvLogCategory::app),
               "Global shortcuts: Wayland session, using the desktop portal");
        return std::make_unique<PortalHotKeyBackend>();
    }
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (!display.isEmpty()) {
        auto x11 = std::make_unique<X11HotKeyBackend>(display.toLocal8Bit());
        // isAvailable is false when xcb_connect failed, so a DISPLAY naming an unreachable server
        // falls through to the warning below.
        if (x11->isAvailable()) {
            qCInfo(NorvLogger::log(NorvLogCategory::app), "Global shortcuts: X11 key grabs on %s",
                   qUtf8Printable(display));
            return x11;
        }
    }
    qCWarning(NorvLogger::log(NorvLogCategory::app),
              "Global shortcuts: neither an X11 display nor the desktop portal is available; "
              "no shortcut works in this session");
    return std::make_unique<UnavailableHotKeyBackend>();
}

} // namespace norv
