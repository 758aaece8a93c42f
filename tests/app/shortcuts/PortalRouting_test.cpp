/*
 * Checks the whole route of a portal hot key: a fake portal on its own bus emits Activate, the
 * portal backend turns it into a shortcut, the manager passes it to the router, and the router
 * both announces the action and acts on it. The test skips when the fake bus cannot start.
 */
#include "core/common/NavigationState.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "integration/shortcuts/FakePortalBus.h"
#include "platform/linux/shortcuts/PortalHotKeyBackend.h"
#include "ui/shortcuts/NorvShortcutRouter.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;

TEST(PortalRoutingTest, ActivatedSignalOfThePortalReachesTheRouter)
{
    test::FakePortalBus portal;
    if (!portal.ready())
        GTEST_SKIP() << "dbus-daemon or the python fake portal could not start";
    PortalHotKeyBackend backend(portal.bus());
    QSignalSpy bound(&backend, &PortalHotKeyBackend::shortcutsBound);
    auto store = PreferencesStore::inMemory();
    GlobalShortcutManager manager(*store, backend);
    NavigationState navigation;
    NorvShortcutRouter router(manager, navigation);
    QSignalSpy handled(&router, &NorvShortcutRouter::handled);
    QMainWindow window;
    window.show();
    // The window is shown once and then hidden, so the final visibility check passes only if
    // handling the action brings it back.
    window.hide();

    // Activate is sent only after the backend has reported binding at least once, so the call
    // cannot arrive before any shortcut exists to match it.
    ASSERT_TRUE(test::processEventsUntil([&] { return bound.count() >= 1; }));
    portal.call("Activate", {QStringLiteral("openSmartCleaner")});
    ASSERT_TRUE(test::processEventsUntil([&] { return handled.count() >= 1; }));
    // handled[0][0] is the first argument of the first emission of handled.
    EXPECT_EQ(handled[0][0].value<ShortcutAction>(), ShortcutAction::openSmartCleaner);
    EXPECT_EQ(navigation.selection(), NorvDestination::smartCleaner);
    EXPECT_TRUE(window.isVisible());
}
