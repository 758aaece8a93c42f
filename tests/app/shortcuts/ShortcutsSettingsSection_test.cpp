/*
 * Drives the shortcuts settings section through its widgets, which it finds by object name, and
 * checks what reaches the manager and the hot-key backend. Most tests use a recording backend, so
 * registrations, presses and held-elsewhere combinations can be set up and inspected. Recording a
 * combination releases every hot key and takes key events typed into any widget. It ends by
 * binding, cancelling, replacing or hiding, and then registers everything again. The last test
 * uses a real X server and a second X client to show a grab held by another program on its row.
 */
#include "core/common/L10n.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "core/shortcuts/KeyCodeTable.h"
#include "integration/shortcuts/XvfbServer.h"
#include "platform/linux/shortcuts/X11HotKeyBackend.h"
#include "support/TestSupport.h"
#include "ui/shortcuts/ShortcutsSettingsSection.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>

using namespace norv;

namespace {

const QLocale kEnglish(QStringLiteral("en_US"));

// Members are built in declaration order, and that order matters: the manager needs the store and
// the backend, and the section needs the manager.
struct SectionFixture : ::testing::Test
{
    // Each test gets a fresh in-memory store, so bindings changed by one test never reach another.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    test::RecordingHotKeyBackend backend;
    GlobalShortcutManager manager{*store, backend};
    ShortcutsSettingsSection section{manager, kEnglish};
    // Keys typed into some other widget of Norv reach the recording too.
    QLineEdit elsewhere;

    // The label is found by its object name, "shortcutCombination." followed by the action's name.
    // The helper assumes the section builds such a label for every action.
    QString combination(ShortcutAction action) const
    {
        return section
            .findChild<QLabel *>(QStringLiteral("shortcutCombination.") + toString(action))
            ->text();
    }
    // The button's object name is the given prefix joined to the action's name, for example
    // "shortcutChange." followed by the name of openSmartCleaner.
    void click(const char *button, ShortcutAction action)
    {
        section.findChild<QPushButton *>(QString::fromLatin1(button) + toString(action))->click();
    }
    QString error() const
    {
        return section.findChild<QLabel *>(QStringLiteral("shortcutError"))->text();
    }
};

/** The row's note on why its combination does nothing; empty when it is hidden. */
QString rowStatus(const ShortcutsSettingsSection &section, ShortcutAction action)
{
    // A hidden label counts as no status even if it still holds text from an earlier state.
    auto *label = section.findChild<QLabel *>(QStringLiteral("shortcutStatus.") + toString(action));
    return label->isHidden() ? QString() : label->text();
}

} // namespace

TEST_F(SectionFixture, RowsShowEachBindingByItsLinuxNames)
{
    EXPECT_EQ(combination(ShortcutAction::toggleApp), "Super+Alt+N");
    EXPECT_EQ(combination(ShortcutAction::startCleanerScan), "Super+Ctrl+C");
    EXPECT_EQ(combination(ShortcutAction::toggleIslandExpanded), "Super+Alt+E");
    // With the default bindings and a backend that refuses nothing, no row carries a status note.
    for (ShortcutAction action : kAllShortcutActions)
        EXPECT_EQ(rowStatus(section, action), "") << toString(action).toStdString();
    EXPECT_FALSE(section.isMonitoring());
    EXPECT_TRUE(section.findChild<QLabel *>(QStringLiteral("shortcutUnavailable"))->isHidden());
}

TEST_F(SectionFixture, RecordingReleasesEveryHotKeySoABoundCombinationIsReportedAsAConflict)
{
    // One hot key per action is registered before recording starts. registeredNumbers later lists
    // them as 0 to 7.
    ASSERT_EQ(backend.registered.size(), 8);
    click("shortcutChange.", ShortcutAction::openSmartCleaner);
    ASSERT_EQ(section.recording(), ShortcutAction::openSmartCleaner);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("shortcutRecording"))->text(),
              L10n::tr("shortcut.recording", kEnglish) + ": " +
                  L10n::tr("shortcut.openSmartCleaner", kEnglish));
    // Nothing is grabbed: toggleApp's own combination reaches the recorder, not toggleApp.
    EXPECT_TRUE(backend.registered.isEmpty());
    // 45 with mask 0x900 is toggleApp's default Super+Alt+N, as the case table below pairs them.
    // press reports false because no grab is left to fire.
    EXPECT_FALSE(backend.press(45, 0x900));

    // Meta maps to Super, so this is Super+Alt+N. toggleApp already holds it, so the recorder
    // reports a conflict instead of binding it.
    QTest::keyClick(&elsewhere, Qt::Key_N, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(error(), L10n::format(L10n::tr("shortcut.conflict", kEnglish),
                                    {L10n::tr("shortcut.toggleApp", kEnglish)}));
    EXPECT_TRUE(error().contains(L10n::tr("shortcut.toggleApp", kEnglish)));
    EXPECT_EQ(section.recording(), ShortcutAction::openSmartCleaner);
    EXPECT_TRUE(section.isMonitoring());
    EXPECT_TRUE(backend.registered.isEmpty());
    // A conflicting combination changes nothing; openSmartCleaner keeps its default.
    EXPECT_EQ(manager.binding(ShortcutAction::openSmartCleaner),
              ShortcutBinding::defaultFor(ShortcutAction::openSmartCleaner));
    // The recorder swallowed the key, so the line edit received no "n".
    EXPECT_TRUE(elsewhere.text().isEmpty());

    // The error stays while recording goes on, and a free combination then succeeds.
    QTest::keyClick(&elsewhere, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Alt+J is stored as key code 38 with mask 0x1800. That mask is Alt's 0x800 plus Ctrl's
    // 0x1000, both taken from the case table below.
    EXPECT_EQ(manager.binding(ShortcutAction::openSmartCleaner),
              (ShortcutBinding{ShortcutAction::openSmartCleaner, 38, 0x1800, true}));
    EXPECT_TRUE(error().isEmpty());
    EXPECT_FALSE(section.recording());
    EXPECT_FALSE(section.isMonitoring());
    // The row writes Alt before Ctrl, whatever order the modifiers were pressed in.
    EXPECT_EQ(combination(ShortcutAction::openSmartCleaner), "Alt+Ctrl+J");
    // Recording over, every hot key is back, the new one included.
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 4, 5, 6, 7}));
    // With the new binding registered, pressing its code and mask now fires.
    EXPECT_TRUE(backend.press(38, 0x1800));
}

TEST_F(SectionFixture, CombinationsNeedSuperAltOrCtrlAndTheRestAreRecorded)
{
    struct Case
    {
        ShortcutAction action;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keyCode; // 0xffff: refused, recording goes on
        quint32 mask;
        const char *label;
    };
    // Shift and Keypad do not count as modifiers that make a combination, but Shift is kept in the
    // mask once Super is there. Super+Shift gives 0x300, which is Super's 0x100 plus Shift's
    // 0x200. For Ctrl+F5, Keypad is dropped, leaving Ctrl's 0x1000. Key_Exclam is recorded as the
    // "1" key it sits on.
    const Case cases[] = {
        {ShortcutAction::openDeviceControl, Qt::Key_Q, Qt::NoModifier, 0xffff, 0, "Q"},
        {ShortcutAction::toggleApp, Qt::Key_Escape, Qt::NoModifier, 0xffff, 0, "Escape"},
        {ShortcutAction::toggleApp, Qt::Key_Q, Qt::ShiftModifier, 0xffff, 0, "Shift+Q"},
        {ShortcutAction::toggleApp, Qt::Key_F5, Qt::KeypadModifier, 0xffff, 0, "F5"},
        {ShortcutAction::toggleDynamicIsland, Qt::Key_Exclam, Qt::ShiftModifier | Qt::MetaModifier,
         18, 0x300, "Super+Shift+1"},
        {ShortcutAction::startCleanerScan, Qt::Key_F5, Qt::KeypadModifier | Qt::ControlModifier, 96,
         0x1000, "Ctrl+F5"},
        {ShortcutAction::toggleMonitorSidebar, Qt::Key_Escape, Qt::AltModifier, 53, 0x800,
         "Alt+Escape"},
        // An action's own combination is no conflict with itself.
        {ShortcutAction::toggleApp, Qt::Key_N, Qt::MetaModifier | Qt::AltModifier, 45, 0x900,
         "Super+Alt+N"},
    };
    // Every case runs against the same manager, so bindings from successful cases stay in place
    // for the cases after them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ShortcutBinding before = manager.binding(c.action);
        click("shortcutChange.", c.action);
        // A modifier pressed on its own is not a combination yet.
        QTest::keyPress(&elsewhere, Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_EQ(section.recording(), c.action);
        QTest::keyClick(&elsewhere, Qt::Key(c.key), c.modifiers);
        // A refused combination leaves recording running with every hot key released. Cancelling
        // restores all eight, so the next case starts as the first did.
        if (c.keyCode == 0xffff) {
            EXPECT_EQ(error(), L10n::tr("shortcut.needsModifier", kEnglish));
            EXPECT_EQ(manager.binding(c.action), before);
            EXPECT_EQ(section.recording(), c.action);
            EXPECT_TRUE(backend.registered.isEmpty());
            section.cancelRecording();
            EXPECT_EQ(backend.registered.size(), 8);
            continue;
        }
        EXPECT_EQ(manager.binding(c.action), (ShortcutBinding{c.action, c.keyCode, c.mask, true}));
        EXPECT_EQ(combination(c.action), c.label);
        EXPECT_TRUE(error().isEmpty());
        EXPECT_FALSE(section.isMonitoring());
        // A successful recording ends at once and leaves the new binding grabbed.
        EXPECT_TRUE(manager.isRegistered(c.action));
    }
    // No key typed during any recording reached the line edit.
    EXPECT_TRUE(elsewhere.text().isEmpty());
    // Once recording ended, keys go where they were typed again.
    QTest::keyClick(&elsewhere, Qt::Key_Q);
    EXPECT_EQ(elsewhere.text(), "q");
}

TEST_F(SectionFixture, ClearLeavesTheActionWithoutAKeyAndRecordingGivesItOneAgain)
{
    // Clearing keeps the action in the list but disables its binding. Its row shows the "none"
    // text with no status note.
    click("shortcutClear.", ShortcutAction::toggleApp);
    EXPECT_EQ(combination(ShortcutAction::toggleApp), L10n::tr("shortcut.none", kEnglish));
    EXPECT_EQ(rowStatus(section, ShortcutAction::toggleApp), "");
    EXPECT_FALSE(manager.binding(ShortcutAction::toggleApp).isEnabled);
    // toggleApp's registration slot, number 0, now holds no request.
    EXPECT_EQ(backend.requestFor(0), std::nullopt);

    // Its old combination is free: another action may take it.
    click("shortcutChange.", ShortcutAction::openSystemMonitor);
    QTest::keyClick(&elsewhere, Qt::Key_N, Qt::MetaModifier | Qt::AltModifier);
    // openSystemMonitor takes Super+Alt+N without a conflict, because the cleared toggleApp no
    // longer counts as holding it.
    EXPECT_EQ(combination(ShortcutAction::openSystemMonitor), "Super+Alt+N");
    // openSystemMonitor's slot, number 3, now requests key code 45, the N key.
    EXPECT_EQ(backend.requestFor(3)->keyCode, 45u);

    click("shortcutChange.", ShortcutAction::toggleApp);
    // Super+Alt+Y records as key code 16 with mask 0x900 and is registered again.
    QTest::keyClick(&elsewhere, Qt::Key_Y, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
              (ShortcutBinding{ShortcutAction::toggleApp, 16, 0x900, true}));
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::toggleApp));
}

TEST_F(SectionFixture, KeysOfANonLatinLayoutRecordByTheirPlace)
{
    // A Russian layout: Qt names the M key "Ь" and the "." key "Ю" unless Control is held; the
    // X key code (Linux input code + 8) still says which key it is.
    struct Case
    {
        int key;
        quint32 scanCode;
        quint32 keyCode; // 0xffff: nothing recorded
    };
    const Case cases[] = {
        {0x42c, 50 + 8, 46},     // Ь on the M key
        {0x42e, 52 + 8, 47},     // Ю on the "." key
        {0x401, 41 + 8, 50},     // Ё on the "`" key
        {0x42c, 0, 0xffff},      // no scan code: refused as before
        {0x42c, 200 + 8, 0xffff} // a key outside the typing block
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        click("shortcutChange.", ShortcutAction::toggleApp);
        // The event is built by hand so it carries a native scan code. The mask comes out as
        // Super+Shift, 0x300. For example, scan code 58, which is evdev 50 plus 8, records key
        // code 46.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::MetaModifier | Qt::ShiftModifier, c.scanCode,
                        0, 0, QString(QChar(c.key)));
        // Sent straight to the line edit. The recorder must catch it there, as it does for typed
        // keys.
        QApplication::sendEvent(&elsewhere, &press);
        // With no scan code, or one the table does not map, the key is refused as unsupported. The
        // cancel button then ends the recording before the next case starts.
        if (c.keyCode == 0xffff) {
            EXPECT_EQ(error(), L10n::tr("shortcut.unsupportedKey", kEnglish));
            section.findChild<QPushButton *>(QStringLiteral("shortcutCancel"))->click();
            continue;
        }
        EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
                  (ShortcutBinding{ShortcutAction::toggleApp, c.keyCode, 0x300, true}));
    }
    // Every place maps to a key the table knows, which is what gets grabbed.
    for (quint32 evdev = 0; evdev < 256; ++evdev) {
        // keyCodeForEvdevCode gives an empty optional for codes it cannot place, such as 200, and
        // those are skipped.
        if (const auto keyCode = KeyCodeTable::keyCodeForEvdevCode(evdev)) {
            EXPECT_NE(KeyCodeTable::forKeyCode(*keyCode), nullptr) << evdev;
        }
    }
}

TEST_F(SectionFixture, StartingAnotherRecordingReplacesTheFirst)
{
    // The second click ends the first recording. toggleApp keeps its default and only
    // toggleMonitorSidebar is recorded.
    click("shortcutChange.", ShortcutAction::toggleApp);
    click("shortcutChange.", ShortcutAction::toggleMonitorSidebar);
    EXPECT_EQ(section.recording(), ShortcutAction::toggleMonitorSidebar);
    QTest::keyClick(&elsewhere, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z records as key code 6.
    EXPECT_EQ(manager.binding(ShortcutAction::toggleMonitorSidebar).keyCode, 6u);
    EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
              ShortcutBinding::defaultFor(ShortcutAction::toggleApp));
    // No second filter survived the replacement to record this key again.
    QTest::keyClick(&elsewhere, Qt::Key_X);
    EXPECT_EQ(elsewhere.text(), "x");
}

TEST_F(SectionFixture, CancelAndUnsupportedKeysLeaveTheBindingAlone)
{
    click("shortcutChange.", ShortcutAction::toggleApp);
    // A media key cannot be recorded. The error is shown and recording keeps waiting for another
    // key.
    QTest::keyClick(&elsewhere, Qt::Key_MediaPlay);
    EXPECT_EQ(error(), L10n::tr("shortcut.unsupportedKey", kEnglish));
    EXPECT_TRUE(section.isMonitoring());
    // Cancelling through the button ends recording and leaves the binding unchanged.
    section.findChild<QPushButton *>(QStringLiteral("shortcutCancel"))->click();
    EXPECT_FALSE(section.recording());
    EXPECT_FALSE(section.isMonitoring());
    EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
              ShortcutBinding::defaultFor(ShortcutAction::toggleApp));
}

TEST_F(SectionFixture, ResetRestoresTheDefaultAtOnceInTheRow)
{
    // Changed through the manager rather than the UI. The row still updates, showing key 12 with
    // Super's 0x100 as "Super+Q".
    manager.update({ShortcutAction::openDeviceControl, 12, 0x100, true});
    EXPECT_EQ(combination(ShortcutAction::openDeviceControl), "Super+Q");
    click("shortcutReset.", ShortcutAction::openDeviceControl);
    EXPECT_EQ(manager.binding(ShortcutAction::openDeviceControl),
              ShortcutBinding::defaultFor(ShortcutAction::openDeviceControl));
    EXPECT_EQ(combination(ShortcutAction::openDeviceControl), "Super+Alt+D");
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::openDeviceControl));

    // A cleared action comes back to its default too.
    click("shortcutClear.", ShortcutAction::openDeviceControl);
    // Reset also works from the cleared state, registering the default again.
    click("shortcutReset.", ShortcutAction::openDeviceControl);
    EXPECT_EQ(combination(ShortcutAction::openDeviceControl), "Super+Alt+D");
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::openDeviceControl));
}

TEST_F(SectionFixture, HidingTheSectionEndsARecordingAndGivesTheHotKeysBack)
{
    // The section is shown first so that hide() takes it from visible to hidden.
    section.show();
    click("shortcutChange.", ShortcutAction::toggleApp);
    EXPECT_TRUE(backend.registered.isEmpty());
    // Hiding works like cancelling: recording stops and all eight hot keys are registered again.
    section.hide();
    EXPECT_FALSE(section.recording());
    EXPECT_FALSE(section.isMonitoring());
    EXPECT_EQ(backend.registered.size(), 8);
}

TEST(ShortcutsSectionStatusTest, ARowSaysWhenAnotherProgramHoldsItsCombination)
{
    auto store = PreferencesStore::inMemory();
    test::RecordingHotKeyBackend backend;
    // The backend is told to report the pair {2, 0x900} as held elsewhere. Only
    // openDeviceControl's row shows that note.
    backend.heldElsewhere.insert({2, 0x900});
    GlobalShortcutManager manager(*store, backend);
    ShortcutsSettingsSection section(manager, kEnglish);
    EXPECT_EQ(rowStatus(section, ShortcutAction::openDeviceControl),
              L10n::tr("shortcut.heldElsewhere", kEnglish));
    for (ShortcutAction action : kAllShortcutActions) {
        if (action != ShortcutAction::openDeviceControl) {
            EXPECT_EQ(rowStatus(section, action), "") << toString(action).toStdString();
        }
    }

    // A binding an earlier version stored without a modifier says why it does nothing.
    manager.update({ShortcutAction::toggleApp, 12, 0, true});
    EXPECT_EQ(rowStatus(section, ShortcutAction::toggleApp),
              L10n::tr("shortcut.needsModifier", kEnglish));

    // Moved to a free combination, the row is clean again.
    section.startRecording(ShortcutAction::openDeviceControl);
    EXPECT_EQ(rowStatus(section, ShortcutAction::openDeviceControl), "");
    // Super+Alt+F is sent to the section itself, which records it as well.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F, Qt::MetaModifier | Qt::AltModifier);
    QApplication::sendEvent(&section, &press);
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::openDeviceControl));
    EXPECT_EQ(rowStatus(section, ShortcutAction::openDeviceControl), "");
}

TEST(ShortcutsSectionStatusTest, AGrabAnotherXClientHoldsIsShownOnItsRow)
{
    test::XvfbServer server;
    if (server.display().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    // A second connection to the same Xvfb display, acting as the other program.
    xcb_connection_t *other = xcb_connect(server.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_setup_t *setup = xcb_get_setup(other);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // The keyboard mapping lets the test find which key codes carry the 'd' and 'n' keysyms on
    // this server.
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        other,
        xcb_get_keyboard_mapping(other, setup->min_keycode,
                                 setup->max_keycode - setup->min_keycode + 1),
        nullptr);
    ASSERT_NE(mapping, nullptr);
    // Only the first keysym of each key code is compared. When nothing matches it returns 0, which
    // the asserts below reject.
    auto keycodeOf = [&](xcb_keysym_t keysym) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int code = setup->min_keycode; code <= setup->max_keycode; ++code) {
            if (syms[(code - setup->min_keycode) * mapping->keysyms_per_keycode] == keysym)
                return xcb_keycode_t(code);
        }
        return xcb_keycode_t(0);
    };
    const xcb_keycode_t dKey = keycodeOf('d');
    const xcb_keycode_t nKey = keycodeOf('n');
    // The reply was allocated by xcb and is released once both lookups are done.
    std::free(mapping);
    ASSERT_NE(dKey, 0);
    ASSERT_NE(nKey, 0);
    // Each request waits for the server's answer, so every step below is settled in order.
    auto otherGrabs = [&](xcb_keycode_t key, quint16 modifiers) {
        xcb_generic_error_t *error = xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, modifiers, key, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    };
    auto otherReleases = [&](xcb_keycode_t key, quint16 modifiers) {
        xcb_generic_error_t *error =
            xcb_request_check(other, xcb_ungrab_key_checked(other, key, root, modifiers));
        std::free(error);
        return error == nullptr;
    };

    // The other client holds Super+Alt+D (openDeviceControl's default) first, in its Caps Lock
    // variant only: the server answers that one of Norv's four grabs with BadAccess.
    const quint16 superAlt = X11HotKeyBackend::xModifiers(0x900);
    // Adding the Lock bit takes only the Caps Lock variant of Super+Alt+D.
    ASSERT_TRUE(otherGrabs(dKey, superAlt | XCB_MOD_MASK_LOCK));

    X11HotKeyBackend backend(server.display());
    ASSERT_TRUE(backend.isAvailable());
    auto store = PreferencesStore::inMemory();
    GlobalShortcutManager manager(*store, backend);
    ShortcutsSettingsSection section(manager, kEnglish);
    // One refused grab is enough for the manager to treat the whole binding as unregistered and
    // held by another program.
    EXPECT_FALSE(manager.isRegistered(ShortcutAction::openDeviceControl));
    EXPECT_EQ(manager.hotKeyState(ShortcutAction::openDeviceControl),
              GlobalShortcutManager::HotKeyState::heldByAnotherProgram);
    EXPECT_EQ(rowStatus(section, ShortcutAction::openDeviceControl),
              L10n::tr("shortcut.heldElsewhere", kEnglish));
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::toggleApp));
    EXPECT_EQ(rowStatus(section, ShortcutAction::toggleApp), "");
    // Norv holds Super+Alt+N: another client cannot have it.
    EXPECT_FALSE(otherGrabs(nKey, superAlt));

    // While recording, Norv holds no grab at all: Super+Alt+N is free for anyone.
    section.startRecording(ShortcutAction::openSmartCleaner);
    // The other client can take Super+Alt+N during recording. It lets go again so that cancelling
    // can grab it back.
    EXPECT_TRUE(otherGrabs(nKey, superAlt));
    ASSERT_TRUE(otherReleases(nKey, superAlt));
    section.cancelRecording();
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::toggleApp));
    // Cancelling registers everything again, but the other client still holds D's Caps Lock
    // variant, so that row keeps its note.
    EXPECT_EQ(rowStatus(section, ShortcutAction::openDeviceControl),
              L10n::tr("shortcut.heldElsewhere", kEnglish));

    // Once the other client lets go, the next registration takes the combination.
    ASSERT_TRUE(otherReleases(dKey, superAlt | XCB_MOD_MASK_LOCK));
    // reset registers the default again, and this time every grab succeeds.
    manager.reset(ShortcutAction::openDeviceControl);
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::openDeviceControl));
    EXPECT_EQ(rowStatus(section, ShortcutAction::openDeviceControl), "");
    xcb_disconnect(other);
}
