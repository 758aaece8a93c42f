/*
 * Tests the shortcuts settings section, the widget that shows each action's key combination and
 * records a new one from the keyboard. Each test builds an in-memory preferences store, a
 * recording hot-key backend, a GlobalShortcutManager over both and the section over the manager.
 * Tests reach widgets by object name: a prefix such as "shortcutChange." joined with the action's
 * string form. Clicking a row's change button starts recording. Keys sent to an unrelated line
 * edit then reach the section, which either stores the binding, or shows an error and keeps
 * recording. Cancel and reset buttons end a recording or restore a default.
 */
#include "core/common/L10n.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "core/shortcuts/KeyCodeTable.h"
#include "ui/shortcuts/ShortcutsSettingsSection.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

// Every expected label is translated with this same locale, so the comparisons hold whatever the
// machine's locale is.
const QLocale kEnglish(QStringLiteral("en_US"));

// Members initialise in declaration order, so the store exists before the manager and the manager
// before the section that holds it; destruction runs in reverse, removing the section first.
struct SectionFixture : ::testing::Test
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    test::RecordingHotKeyBackend backend;
    GlobalShortcutManager manager{*store, backend};
    ShortcutsSettingsSection section{manager, kEnglish};
    // Keys typed into some other widget of Norv reach the recording too.
    QLineEdit elsewhere;

    // Rows are found by the object name "shortcutCombination." followed by the action's string
    // form, so a renamed row changes what this helper finds.
    QString combination(ShortcutAction action) const
    {
        return section
            .findChild<QLabel *>(QStringLiteral("shortcutCombination.") + toString(action))
            ->text();
    }
    // The prefix selects the button kind, "shortcutChange." or "shortcutReset.", and the action
    // names the row.
    void click(const char *button, ShortcutAction action)
    {
        section.findChild<QPushButton *>(QString::fromLatin1(button) + toString(action))->click();
    }
    // The section has one error label shared by all rows, not one per row.
    QString error() const
    {
        return section.findChild<QLabel *>(QStringLiteral("shortcutError"))->text();
    }
};

} // namespace

// A fresh section shows the default of each row, is not listening for keys, and hides the
// unavailable note while the backend is left as constructed.
TEST_F(SectionFixture, RowsShowEachBindingByItsLinuxNames)
{
    EXPECT_EQ(combination(ShortcutAction::toggleApp), "Super+Shift+M");
    EXPECT_EQ(combination(ShortcutAction::startCleanerScan), "Super+Alt+S");
    EXPECT_EQ(combination(ShortcutAction::toggleIslandExpanded), "Shift+Ctrl+I");
    EXPECT_FALSE(section.isMonitoring());
    EXPECT_TRUE(section.findChild<QLabel *>(QStringLiteral("shortcutUnavailable"))->isHidden());
}

TEST_F(SectionFixture, ConflictShowsTheTextKeepsRecordingAndChangesNothing)
{
    // Clicking change starts recording for this row only, which the recording label then names.
    click("shortcutChange.", ShortcutAction::openSmartCleaner);
    ASSERT_EQ(section.recording(), ShortcutAction::openSmartCleaner);
    // The recording label joins the translated "recording" text and the action's title with ": ".
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("shortcutRecording"))->text(),
              L10n::tr("shortcut.recording", kEnglish) + ": " +
                  L10n::tr("shortcut.openSmartCleaner", kEnglish));
    // Super+Shift+M is already toggleApp's default, as the first test shows, so this press must be
    // refused as a conflict.
    QTest::keyClick(&elsewhere, Qt::Key_M, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(error(), L10n::tr("shortcut.conflict", kEnglish));
    EXPECT_EQ(section.recording(), ShortcutAction::openSmartCleaner);
    EXPECT_TRUE(section.isMonitoring());
    // A refused combination leaves the stored binding at its default, and the key is swallowed
    // rather than typed into the line edit.
    EXPECT_EQ(manager.binding(ShortcutAction::openSmartCleaner),
              ShortcutBinding::defaultFor(ShortcutAction::openSmartCleaner));
    EXPECT_TRUE(elsewhere.text().isEmpty());

    // The error stays while recording goes on, and a free combination then succeeds.
    QTest::keyClick(&elsewhere, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Alt+J is not bound to any action, so it is stored with these exact values and ends the
    // recording. The row's label lists Alt before Ctrl whatever order the modifiers were given in.
    EXPECT_EQ(manager.binding(ShortcutAction::openSmartCleaner),
              (ShortcutBinding{ShortcutAction::openSmartCleaner, 38, 0x1800, true}));
    // Success clears the conflict message left from the first press.
    EXPECT_TRUE(error().isEmpty());
    EXPECT_FALSE(section.recording());
    EXPECT_FALSE(section.isMonitoring());
    EXPECT_EQ(combination(ShortcutAction::openSmartCleaner), "Alt+Ctrl+J");
}

// Recording needs no modifier: a bare letter and Escape become bindings too, so Escape does not
// cancel a recording.
TEST_F(SectionFixture, AnyKeyIsRecordedWithOrWithoutModifiersEscapeIncluded)
{
    struct Case
    {
        ShortcutAction action;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keyCode;
        quint32 mask;
        const char *label;
    };
    // The third row sends "!" with Shift held, yet the label reads Super+Shift+1: the combination
    // follows the key that was pressed, not the symbol it typed. The F5 row holds only the keypad
    // modifier and still gets mask 0.
    const Case cases[] = {
        {ShortcutAction::openDeviceControl, Qt::Key_Q, Qt::NoModifier, 12, 0, "Q"},
        {ShortcutAction::toggleApp, Qt::Key_Escape, Qt::NoModifier, 53, 0, "Escape"},
        {ShortcutAction::toggleDynamicIsland, Qt::Key_Exclam, Qt::ShiftModifier | Qt::MetaModifier,
         18, 0x300, "Super+Shift+1"},
        {ShortcutAction::startCleanerScan, Qt::Key_F5, Qt::KeypadModifier, 96, 0, "F5"},
    };
    // Each pass starts its own recording for a different action, so one binding cannot hide a
    // failure in another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        click("shortcutChange.", c.action);
        // A modifier pressed on its own is not a combination yet.
        QTest::keyPress(&elsewhere, Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_EQ(section.recording(), c.action);
        QTest::keyClick(&elsewhere, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(manager.binding(c.action), (ShortcutBinding{c.action, c.keyCode, c.mask, true}));
        EXPECT_EQ(combination(c.action), c.label);
        EXPECT_FALSE(section.isMonitoring());
    }
    // No key pressed during any recording reached the line edit.
    EXPECT_TRUE(elsewhere.text().isEmpty());
    // Once recording ended, keys go where they were typed again.
    QTest::keyClick(&elsewhere, Qt::Key_Q);
    EXPECT_EQ(elsewhere.text(), "q");
}

// The key values are Qt's codes for Cyrillic letters, which do not name a Latin key, so only the
// scan code can identify the key.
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
        // The event is built directly so that it carries a native scan code. Its text is the
        // letter itself, as a non-Latin layout would type it.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::MetaModifier | Qt::ShiftModifier, c.scanCode,
                        0, 0, QString(QChar(c.key)));
        QApplication::sendEvent(&elsewhere, &press);
        // A refused key shows the unsupported message; cancelling ends that recording before the
        // next case starts a new one.
        if (c.keyCode == 0xffff) {
            EXPECT_EQ(error(), L10n::tr("shortcut.unsupportedKey", kEnglish));
            section.findChild<QPushButton *>(QStringLiteral("shortcutCancel"))->click();
            continue;
        }
        // Every case holds Super+Shift, so only the key code changes between the stored bindings.
        EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
                  (ShortcutBinding{ShortcutAction::toggleApp, c.keyCode, 0x300, true}));
    }
    // Every place maps to a key the table knows, which is what gets grabbed.
    for (quint32 evdev = 0; evdev < 256; ++evdev) {
        // The loop covers every code from 0 to 255; any code that maps to a key code must find an
        // entry in the table, or the combination could not be grabbed.
        if (const auto keyCode = KeyCodeTable::keyCodeForEvdevCode(evdev))
            EXPECT_NE(KeyCodeTable::forKeyCode(*keyCode), nullptr) << evdev;
    }
}

// A second click on change moves the recording to the new row instead of running two recordings.
TEST_F(SectionFixture, StartingAnotherRecordingReplacesTheFirst)
{
    click("shortcutChange.", ShortcutAction::toggleApp);
    click("shortcutChange.", ShortcutAction::toggleMonitorSidebar);
    EXPECT_EQ(section.recording(), ShortcutAction::toggleMonitorSidebar);
    QTest::keyClick(&elsewhere, Qt::Key_Z, Qt::ControlModifier);
    // The pressed key goes to the second action only; the first keeps its default.
    EXPECT_EQ(manager.binding(ShortcutAction::toggleMonitorSidebar).keyCode, 6u);
    EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
              ShortcutBinding::defaultFor(ShortcutAction::toggleApp));
    // No second filter survived the replacement to record this key again.
    QTest::keyClick(&elsewhere, Qt::Key_X);
    // The lowercase "x" shows the key went to the line edit, so recording has fully ended.
    EXPECT_EQ(elsewhere.text(), "x");
}

// An unsupported key shows an error but keeps the section listening; only cancel stops it, and the
// binding never changes.
TEST_F(SectionFixture, CancelAndUnsupportedKeysLeaveTheBindingAlone)
{
    click("shortcutChange.", ShortcutAction::toggleApp);
    QTest::keyClick(&elsewhere, Qt::Key_MediaPlay);
    EXPECT_EQ(error(), L10n::tr("shortcut.unsupportedKey", kEnglish));
    EXPECT_TRUE(section.isMonitoring());
    section.findChild<QPushButton *>(QStringLiteral("shortcutCancel"))->click();
    EXPECT_FALSE(section.recording());
    EXPECT_FALSE(section.isMonitoring());
    EXPECT_EQ(manager.binding(ShortcutAction::toggleApp),
              ShortcutBinding::defaultFor(ShortcutAction::toggleApp));
}

// The row follows a change made directly through the manager, which is why it already reads "Q"
// before reset.
TEST_F(SectionFixture, ResetRestoresTheDefaultAtOnceInTheRow)
{
    manager.update({ShortcutAction::openDeviceControl, 12, 0, false});
    EXPECT_EQ(combination(ShortcutAction::openDeviceControl), "Q");
    click("shortcutReset.", ShortcutAction::openDeviceControl);
    EXPECT_EQ(manager.binding(ShortcutAction::openDeviceControl),
              ShortcutBinding::defaultFor(ShortcutAction::openDeviceControl));
    EXPECT_EQ(combination(ShortcutAction::openDeviceControl), "Super+Shift+K");
    // After a reset the default is stored and registered with the backend again.
    EXPECT_TRUE(manager.isRegistered(ShortcutAction::openDeviceControl));
}

// availability must be cleared before the manager and section are built, so the section can show
// the note as it is constructed.
TEST(ShortcutsSectionStatusTest, SaysPlainlyWhenNoHotKeyServiceExists)
{
    auto store = PreferencesStore::inMemory();
    test::RecordingHotKeyBackend backend;
    backend.available = false;
    GlobalShortcutManager manager(*store, backend);
    ShortcutsSettingsSection section(manager, kEnglish);
    auto *note = section.findChild<QLabel *>(QStringLiteral("shortcutUnavailable"));
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), L10n::tr("shortcut.unavailable", kEnglish));
}
