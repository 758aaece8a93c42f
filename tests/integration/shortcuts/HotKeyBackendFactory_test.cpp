/*
 * Checks that createHotKeyBackend picks the portal, X11 or unavailable backend from nothing but
 * the session variables it is given, using a private Xvfb display wherever a reachable X server is
 * needed.
 */
#include "core/shortcuts/UnavailableHotKeyBackend.h"
#include "integration/shortcuts/XvfbServer.h"
#include "platform/linux/shortcuts/HotKeyBackendFactory.h"
#include "platform/linux/shortcuts/PortalHotKeyBackend.h"
#include "platform/linux/shortcuts/X11HotKeyBackend.h"

#include <gtest/gtest.h>

#include <functional>

using namespace norv;

TEST(HotKeyBackendFactory, ChoosesTheServiceBySession)
{
    test::XvfbServer server;
    // The X11 case needs a display that answers, so the whole test is skipped without Xvfb.
    if (server.display().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const QString display = QString::fromLatin1(server.display());

    struct Case
    {
        const char *name;
        QStringList variables;
        std::function<bool(HotKeyBackend *)> expected;
    };
    // Each check casts to one concrete backend; a non-null result converts to true.
    const auto portal = [](HotKeyBackend *b) { return dynamic_cast<PortalHotKeyBackend *>(b); };
    const auto x11 = [](HotKeyBackend *b) { return dynamic_cast<X11HotKeyBackend *>(b); };
    const auto none = [](HotKeyBackend *b) { return dynamic_cast<UnavailableHotKeyBackend *>(b); };
    const Case cases[] = {
        // An X grab under XWayland sees keys only while an X window has the focus.
        {"wayland session with XWayland",
         {"XDG_SESSION_TYPE=wayland", "DISPLAY=" + display},
         portal},
        {"wayland display alone", {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=" + display}, portal},
        {"x11 session", {"XDG_SESSION_TYPE=x11", "DISPLAY=" + display}, x11},
        {"display that does not answer", {"DISPLAY=:4095"}, none},
        {"no display at all", {}, none},
    };
    for (const Case &c : cases) {
        // The environment starts empty, so the host's own session variables cannot sway the
        // choice; each entry is split at its first '=' into name and value.
        QProcessEnvironment environment;
        for (const QString &variable : c.variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        const std::unique_ptr<HotKeyBackend> backend = createHotKeyBackend(environment);
        ASSERT_NE(backend, nullptr) << c.name;
        EXPECT_TRUE(c.expected(backend.get())) << c.name;
    }
}
