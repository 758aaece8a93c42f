/*
 * Runs X11HotKeyBackend against a private Xvfb display, pressing keys with xdotool and watching
 * the signals, and uses a second raw XCB client to hold or probe competing grabs. The fixture
 * skips when Xvfb or xdotool is missing. Hot keys registered directly carry the manager's
 * signature and a chosen number, while the manager tests register the store's bindings and watch
 * norvShortcutTriggered.
 */
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "integration/shortcuts/XvfbServer.h"
#include "platform/linux/shortcuts/X11HotKeyBackend.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace norv;
namespace mod = norv::shortcut_modifier;

namespace {

struct X11HotKeyFixture : ::testing::Test
{
    test::XvfbServer server;

    void SetUp() override
    {
        if (server.display().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (!server.xdotool({QStringLiteral("getmouselocation")}))
            GTEST_SKIP() << "xdotool is not installed";
    }

    // The number serves as the request's number and, as text, as its name; activations echo
    // signature and number back as the signal's first two arguments.
    HotKeyRequest request(quint32 keyCode, quint32 mask, quint32 number)
    {
        return {keyCode, mask, GlobalShortcutManager::kSignature, number, QString::number(number),
                {}};
    }

    /** Presses a key combination (xdotool syntax) and waits until `spy` has `count` entries. */
    bool pressAndWait(const QString &keys, QSignalSpy &spy, int count)
    {
        if (!server.xdotool({QStringLiteral("key"), keys}))
            return false;
        // With count 0 the condition already holds, so the wait ends at once and the call only
        // checks that xdotool ran.
        return test::processEventsUntil([&] { return spy.count() >= count; });
    }
};

/** Another X client holding a grab of its own. */
struct OtherClient
{
    xcb_connection_t *connection;
    explicit OtherClient(const QByteArray &display)
        : connection(xcb_connect(display.constData(), nullptr))
    {}
    ~OtherClient() { xcb_disconnect(connection); }
    // Grabs the first key code mapped to keysym with exactly the given modifier mask on the root
    // window; false when the connection failed, no key code maps to it, or the server answered
    // with an error such as a clash with an existing grab.
    bool grab(xcb_keysym_t keysym, quint16 modifiers)
    {
        if (xcb_connection_has_error(connection))
            return false;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        if (!codes) {
            xcb_key_symbols_free(symbols);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The checked request and xcb_request_check wait for the server's answer, so a clashing
        // grab shows up here as an error rather than later.
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root, modifiers, codes[0],
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // The key-code array and any error reply are heap allocations the caller must free.
        std::free(codes);
        xcb_key_symbols_free(symbols);
        std::free(error);
        return error == nullptr;
    }
};

} // namespace

TEST_F(X11HotKeyFixture, GrabbedCombinationFiresWithAndWithoutLockKeysOnly)
{
    X11HotKeyBackend backend(server.display());
    ASSERT_TRUE(backend.isAvailable());
    QSignalSpy activated(&backend, &HotKeyBackend::activated);
    ASSERT_TRUE(backend.registerHotKey(request(46, mod::command | mod::shift, 0)));
    // (Ctrl+Alt+F1 would switch the server's virtual terminal and never reach a client.)
    ASSERT_TRUE(backend.registerHotKey(request(122, mod::command | mod::option, 5)));

    ASSERT_TRUE(pressAndWait(QStringLiteral("super+shift+m"), activated, 1));
    EXPECT_EQ(activated[0][0].toUInt(), GlobalShortcutManager::kSignature);
    EXPECT_EQ(activated[0][1].toUInt(), 0u);
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+alt+F1"), activated, 2));
    EXPECT_EQ(activated[1][1].toUInt(), 5u);

    // Caps Lock on: the lock variant of the grab still fires.
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+shift+m"), activated, 3));
    // A second press turns Caps Lock off, so the Num Lock check that follows runs with that lock
    // alone.
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+shift+m"), activated, 4));
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));

    // Another modifier set, or the key alone, is not the hot key.
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("super+m")}));
    // These two presses are not waited for; the next wait ends at the fifth activation, and the
    // exact count afterwards shows neither press added one.
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("m")}));
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+shift+m"), activated, 5));
    EXPECT_EQ(activated.count(), 5);
}

TEST_F(X11HotKeyFixture, UnregisteredHotKeyNoLongerFiresAndIsFreeForOthers)
{
    X11HotKeyBackend backend(server.display());
    QSignalSpy activated(&backend, &HotKeyBackend::activated);
    const auto handle = backend.registerHotKey(request(8, mod::command | mod::shift, 1));
    ASSERT_TRUE(handle);
    // The same combination is not handed out twice; that is no other program's doing.
    EXPECT_EQ(backend.registerHotKey(request(8, mod::command | mod::shift, 2)), std::nullopt);
    EXPECT_EQ(backend.lastRefusal(), HotKeyRefusal::other);
    // The other client's grab at the end checks that the server-side grab is gone as well.
    backend.unregisterHotKey(*handle);
    ASSERT_TRUE(backend.registerHotKey(request(40, mod::command | mod::shift, 7)));
    // The first press must not fire; the count of exactly one after the second shows only hot key
    // 7 did.
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+shift+c"), activated, 0));
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+shift+k"), activated, 1));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][1].toUInt(), 7u);

    OtherClient other(server.display());
    // xModifiers turns the shortcut mask into the X modifier mask the backend grabs with, so the
    // other client asks for the same combination.
    EXPECT_TRUE(other.grab('c', X11HotKeyBackend::xModifiers(mod::command | mod::shift)));
}

TEST_F(X11HotKeyFixture, GrabHeldByAnotherClientLeavesOnlyThatActionUnregistered)
{
    OtherClient other(server.display());
    ASSERT_TRUE(other.grab('i', X11HotKeyBackend::xModifiers(mod::command | mod::option)));
    // Held only in its Num Lock variant: still refused as a whole, nothing half-grabbed.
    ASSERT_TRUE(
        other.grab('d', X11HotKeyBackend::xModifiers(mod::command | mod::option) | XCB_MOD_MASK_2));

    // The grabs are taken before the backend exists, so the manager's first registrations run into
    // them.
    X11HotKeyBackend backend(server.display());
    auto store = PreferencesStore::inMemory();
    GlobalShortcutManager manager(*store, backend);
    EXPECT_FALSE(manager.isRegistered(ShortcutAction::toggleDynamicIsland));
    EXPECT_FALSE(manager.isRegistered(ShortcutAction::openDeviceControl));
    // The server's BadAccess answer is told apart from other refusals, per action.
    EXPECT_EQ(manager.hotKeyState(ShortcutAction::toggleDynamicIsland),
              GlobalShortcutManager::HotKeyState::heldByAnotherProgram);
    EXPECT_EQ(manager.hotKeyState(ShortcutAction::openDeviceControl),
              GlobalShortcutManager::HotKeyState::heldByAnotherProgram);
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::toggleApp));
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::toggleIslandExpanded));
    // A refusal leaves the stored binding enabled; only its registration state changes.
    EXPECT_TRUE(manager.binding(ShortcutAction::toggleDynamicIsland).isEnabled);
    // Half of the Num Lock variants were taken before the refusal; all were given back.
    EXPECT_TRUE(other.grab('d', X11HotKeyBackend::xModifiers(mod::command | mod::option)));

    QSignalSpy triggered(&manager, &GlobalShortcutManager::norvShortcutTriggered);
    ASSERT_TRUE(pressAndWait(QStringLiteral("super+alt+e"), triggered, 1));
    EXPECT_EQ(triggered[0][0].value<ShortcutAction>(), ShortcutAction::toggleIslandExpanded);

    // Once the other client lets go, a re-registration picks the combination up.
    xcb_disconnect(other.connection);
    // Closing the other client's connection makes the server drop its grabs; a fresh connection is
    // assigned so the destructor disconnects a live one.
    other.connection = xcb_connect(server.display().constData(), nullptr);
    // Updating with the unchanged binding makes the manager register it again.
    manager.update(manager.binding(ShortcutAction::toggleDynamicIsland));
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::toggleDynamicIsland));
    EXPECT_EQ(manager.hotKeyState(ShortcutAction::toggleDynamicIsland),
              GlobalShortcutManager::HotKeyState::active);
}

TEST_F(X11HotKeyFixture, KeyOutsideTheTableRegistersNothing)
{
    X11HotKeyBackend backend(server.display());
    // Neither key code has an entry in the backend's table, so both are refused, and the refusal
    // is classed as other rather than as a clash.
    EXPECT_EQ(backend.registerHotKey(request(10, mod::command, 0)), std::nullopt);
    EXPECT_EQ(backend.registerHotKey(request(200, 0, 0)), std::nullopt);
    EXPECT_EQ(backend.lastRefusal(), HotKeyRefusal::other);
}

TEST(X11HotKeyBackendTest, UnreachableDisplayIsUnavailableAndRegistersNothing)
{
    // Nothing listens on this display, so the backend is unavailable from construction and refuses
    // the request below.
    X11HotKeyBackend backend(":4242");
    EXPECT_FALSE(backend.isAvailable());
    EXPECT_EQ(backend.registerHotKey({46, 768, 0, 0, {}, {}}), std::nullopt);
}
