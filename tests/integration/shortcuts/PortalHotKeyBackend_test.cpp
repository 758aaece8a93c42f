/*
 * Drives PortalHotKeyBackend against the fake GlobalShortcuts portal on a private bus. A
 * GlobalShortcutManager over an in-memory store binds its enabled shortcuts through the backend,
 * and the fake reports what it received and replays activations. A fake that refuses the session,
 * or a bus that is not connected, must leave the backend unavailable.
 */
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "integration/shortcuts/FakePortalBus.h"
#include "platform/linux/shortcuts/PortalHotKeyBackend.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
namespace mod = norv::shortcut_modifier;

TEST(PortalHotKeyBackendTest, PreferredTriggersUseThePortalsModifierAndKeysymNames)
{
    // Modifier names come before the key name, SHIFT before LOGO and CTRL before ALT here; a key
    // code with no name in the table gives an empty trigger.
    EXPECT_EQ(PortalHotKeyBackend::preferredTrigger(46, mod::command | mod::shift), "SHIFT+LOGO+m");
    EXPECT_EQ(PortalHotKeyBackend::preferredTrigger(1, mod::option | mod::control), "CTRL+ALT+s");
    EXPECT_EQ(PortalHotKeyBackend::preferredTrigger(33, 0), "bracketleft");
    EXPECT_EQ(PortalHotKeyBackend::preferredTrigger(122, mod::command), "LOGO+F1");
    EXPECT_EQ(PortalHotKeyBackend::preferredTrigger(10, mod::command), "");
}

TEST(PortalHotKeyBackendTest, CreatesASessionBindsTheEnabledShortcutsAndRelaysActivations)
{
    test::FakePortalBus portal;
    if (!portal.ready())
        GTEST_SKIP() << "dbus-daemon or the python fake portal could not start";

    PortalHotKeyBackend backend(portal.bus());
    // The spy exists before the manager, so the first binding the manager starts cannot be emitted
    // unwatched.
    QSignalSpy bound(&backend, &PortalHotKeyBackend::shortcutsBound);
    auto store = PreferencesStore::inMemory();
    GlobalShortcutManager manager(*store, backend);
    ASSERT_TRUE(test::processEventsUntil([&] { return bound.count() >= 1; }));
    EXPECT_TRUE(bound[0][0].toBool());
    EXPECT_TRUE(backend.isAvailable());
    EXPECT_EQ(portal.call("Sessions").toStringList(), QStringList{backend.sessionHandle()});
    // Every binding enabled in the fresh in-memory store reaches the fake as id=trigger, eight in
    // all.
    EXPECT_EQ(portal.call("LastBound").toStringList(),
              (QStringList{"toggleApp=ALT+LOGO+n", "openSmartCleaner=ALT+LOGO+c",
                           "startCleanerScan=CTRL+LOGO+c", "openSystemMonitor=ALT+LOGO+m",
                           "toggleMonitorSidebar=CTRL+LOGO+m", "toggleDynamicIsland=ALT+LOGO+i",
                           "toggleIslandExpanded=ALT+LOGO+e", "openDeviceControl=ALT+LOGO+d"}));

    QSignalSpy triggered(&manager, &GlobalShortcutManager::norvShortcutTriggered);
    // The fake emits an activation for this id on the bus, and the manager maps it back to its
    // ShortcutAction.
    portal.call("Activate", {QStringLiteral("openDeviceControl")});
    ASSERT_TRUE(test::processEventsUntil([&] { return triggered.count() >= 1; }));
    EXPECT_EQ(triggered[0][0].value<ShortcutAction>(), ShortcutAction::openDeviceControl);

    // A change sends the whole set again; a disabled action is no longer in it.
    manager.clear(ShortcutAction::toggleApp);
    ASSERT_TRUE(test::processEventsUntil([&] { return bound.count() >= 2; }));
    const QStringList rebound = portal.call("LastBound").toStringList();
    EXPECT_FALSE(rebound.contains("toggleApp=ALT+LOGO+n"));
    EXPECT_EQ(rebound.size(), 7);
    EXPECT_TRUE(rebound.contains("openSystemMonitor=ALT+LOGO+m"));
    // toggleApp is activated first but is no longer bound; because the second trigger recorded is
    // openSystemMonitor, the stale activation produced no signal.
    portal.call("Activate", {QStringLiteral("toggleApp")});
    portal.call("Activate", {QStringLiteral("openSystemMonitor")});
    ASSERT_TRUE(test::processEventsUntil([&] { return triggered.count() >= 2; }));
    EXPECT_EQ(triggered[1][0].value<ShortcutAction>(), ShortcutAction::openSystemMonitor);
}

TEST(PortalHotKeyBackendTest, MissingPortalOrRefusedSessionMakesTheServiceUnavailable)
{
    // The extra argument makes the fake answer the session request with a refusal.
    test::FakePortalBus refusing({QStringLiteral("--refuse-session")});
    if (!refusing.ready())
        GTEST_SKIP() << "dbus-daemon or the python fake portal could not start";
    PortalHotKeyBackend backend(refusing.bus());
    QSignalSpy availability(&backend, &HotKeyBackend::availabilityChanged);
    ASSERT_TRUE(test::processEventsUntil([&] { return availability.count() >= 1; }));
    EXPECT_FALSE(backend.isAvailable());
    EXPECT_EQ(backend.registerHotKey({46, 768, 0, 0, QStringLiteral("toggleApp"), {}}),
              std::nullopt);

    // A connection by a name that was never opened is not connected; the backend must still
    // report, through the same signal, that it is unavailable.
    PortalHotKeyBackend disconnected(QDBusConnection(QStringLiteral("norv-no-such-bus")));
    QSignalSpy gone(&disconnected, &HotKeyBackend::availabilityChanged);
    ASSERT_TRUE(test::processEventsUntil([&] { return gone.count() >= 1; }));
    EXPECT_FALSE(disconnected.isAvailable());
}
