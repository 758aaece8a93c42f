/*
 * Checks the shortcut tables against each other: each ShortcutAction's raw name, hot-key number,
 * localization key and default combination; the text KeyCodeFormatter gives for key codes and
 * modifier masks; and the two-way lookups of KeyCodeTable. The formatter and table tests pin down
 * the modifier bits the others rely on: command 0x100, shift 0x200, option 0x800 and control
 * 0x1000. By those bits 0x900 is Super+Alt and 0x1100 is Super+Ctrl.
 */
#include "core/shortcuts/KeyCodeFormatter.h"
#include "core/shortcuts/KeyCodeTable.h"
#include "core/shortcuts/ShortcutAction.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace norv;
namespace mod = norv::shortcut_modifier;

TEST(ShortcutActionTest, ActionsCarryTheirRawValuesKeysAndDefaultCombinations)
{
    struct Case
    {
        ShortcutAction action;
        const char *raw;
        quint32 keyCode;
        quint32 modifiers;
        const char *shown;
    };
    // Rows must follow the order of kAllShortcutActions, because each row's index is checked as
    // that action's hot-key number.
    const Case cases[] = {
        {ShortcutAction::toggleApp, "toggleApp", 45, 0x900, "Super+Alt+N"},
        {ShortcutAction::openSmartCleaner, "openSmartCleaner", 8, 0x900, "Super+Alt+C"},
        {ShortcutAction::startCleanerScan, "startCleanerScan", 8, 0x1100, "Super+Ctrl+C"},
        {ShortcutAction::openSystemMonitor, "openSystemMonitor", 46, 0x900, "Super+Alt+M"},
        {ShortcutAction::toggleMonitorSidebar, "toggleMonitorSidebar", 46, 0x1100, "Super+Ctrl+M"},
        {ShortcutAction::toggleDynamicIsland, "toggleDynamicIsland", 34, 0x900, "Super+Alt+I"},
        {ShortcutAction::toggleIslandExpanded, "toggleIslandExpanded", 14, 0x900, "Super+Alt+E"},
        {ShortcutAction::openDeviceControl, "openDeviceControl", 2, 0x900, "Super+Alt+D"},
    };
    // ASSERT rather than EXPECT, so a size mismatch stops the test before the loop indexes past
    // the end of kAllShortcutActions.
    ASSERT_EQ(std::size(cases), kAllShortcutActions.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(kAllShortcutActions[i], c.action);
        // Hot-key numbers are positions in kAllShortcutActions, so for example toggleApp is 0 and
        // openDeviceControl is 7.
        EXPECT_EQ(hotKeyNumber(c.action), i);
        EXPECT_EQ(shortcutActionForHotKeyNumber(quint32(i)), c.action);
        EXPECT_EQ(toString(c.action), c.raw);
        EXPECT_EQ(enumFromString<ShortcutAction>(c.raw), c.action);
        EXPECT_EQ(localizationKey(c.action), QStringLiteral("shortcut.") + c.raw);
        EXPECT_EQ(defaultKeyCode(c.action), c.keyCode);
        EXPECT_EQ(defaultModifiers(c.action), c.modifiers);
        // The label comes from the key table and modifier bits, not from the action, so a wrong
        // default code shows up here as a wrong letter.
        EXPECT_EQ(KeyCodeFormatter::linuxLabel(c.keyCode, c.modifiers), c.shown);
    }
    // Eight actions take numbers 0 to 7, so 8 is the first number with no action.
    EXPECT_EQ(shortcutActionForHotKeyNumber(8), std::nullopt);
    // Lookup by raw name is case-sensitive, and an empty name matches nothing.
    EXPECT_EQ(enumFromString<ShortcutAction>("ToggleApp"), std::nullopt);
    EXPECT_EQ(enumFromString<ShortcutAction>(""), std::nullopt);
}

TEST(ShortcutActionTest, DefaultsAreDistinctHoldSuperAndStayOffDesktopAndApplicationKeys)
{
    // Stock bindings of GNOME, KDE Plasma, browsers, Electron and IDEs on Linux, as labels;
    // also the first defaults, which took DevTools and IDE settings keys.
    const QSet<QString> taken = {
        // GNOME Shell, Mutter and the settings daemon
        "Super+A", "Super+D", "Super+E", "Super+H", "Super+L", "Super+M", "Super+N", "Super+P",
        "Super+S", "Super+V", "Super+Space", "Super+Tab", "Super+Up", "Super+Down", "Super+Left",
        "Super+Right", "Super+Shift+Space", "Super+Shift+Up", "Super+Shift+Left", "Super+Alt+S",
        "Super+Alt+8", "Super+Alt+=", "Super+Alt+-", "Super+Alt+Page Up", "Super+Alt+Page Down",
        "Super+Escape", "Super+Shift+Escape", "Super+Ctrl+D", "Alt+Ctrl+T", "Alt+Ctrl+Delete",
        // KDE Plasma and KWin
        "Super+G", "Super+Q", "Super+T", "Super+W", "Super+.", "Super+Shift+S", "Super+Shift+R",
        "Super+Alt+K", "Super+Alt+L", "Super+Alt+P", "Super+Alt+R", "Super+Alt+Up", "Super+Ctrl+A",
        "Super+Ctrl+I", "Super+Ctrl+U", "Super+Ctrl+X", "Super+Ctrl+R", "Super+Ctrl+Escape",
        "Super+Ctrl+Left", "Super+Ctrl+Right", "Alt+Ctrl+Escape",
        // Browsers, Electron and IDEs
        "Shift+Ctrl+I", "Shift+Ctrl+J", "Shift+Ctrl+C", "Shift+Ctrl+M", "Shift+Ctrl+K",
        "Shift+Ctrl+N", "Shift+Ctrl+P", "Shift+Ctrl+T", "Alt+Ctrl+S", "Alt+Ctrl+L", "Alt+Ctrl+O",
        "Shift+Alt+F", "Shift+Alt+Insert",
        // The first defaults
        "Super+Shift+M", "Super+Shift+C", "Super+Alt+S", "Super+Shift+K"};
    QSet<QString> seen;
    for (ShortcutAction action : kAllShortcutActions) {
        const QString label =
            KeyCodeFormatter::linuxLabel(defaultKeyCode(action), defaultModifiers(action));
        SCOPED_TRACE(label.toStdString());
        // Every default must hold the command bit, which is shown as Super.
        EXPECT_TRUE(defaultModifiers(action) & mod::command);
        // Shift with Alt or Ctrl switches the keyboard layout on many systems.
        EXPECT_FALSE(defaultModifiers(action) & mod::shift);
        // A default key outside the table would only get a "#n" label.
        EXPECT_NE(KeyCodeTable::forKeyCode(defaultKeyCode(action)), nullptr);
        // Labels are compared rather than raw values, so the taken list can be written as the
        // desktop shows it.
        EXPECT_FALSE(taken.contains(label));
        EXPECT_FALSE(seen.contains(label));
        seen.insert(label);
        // Each default must have moved away from the first default for that action.
        EXPECT_NE(label, KeyCodeFormatter::linuxLabel(firstDefaultKeyCode(action),
                                                      firstDefaultModifiers(action)));
    }
}

// key() names only a fixed handful of codes. Every other code gets "#" and its number, even codes
// the table knows, such as 53, which linuxLabel shows as Escape.
TEST(KeyCodeFormatterTest, KeyNamesTheSevenDefaultKeysAndNumbersEveryOtherCode)
{
    const std::pair<quint32, const char *> cases[] = {
        {0, "A"},
        {1, "S"},
        {2, "D"},
        {8, "C"},
        {34, "I"},
        {40, "K"},
        {46, "M"},
        {12, "#12"},
        {3, "#3"},
        {53, "#53"},
        {4294967295u, "#4294967295"},
    };
    // 4294967295 is the quint32 maximum, so the "#n" form must print the full unsigned value.
    for (const auto &[code, text] : cases)
        EXPECT_EQ(KeyCodeFormatter::key(code), text) << code;
}

TEST(KeyCodeFormatterTest, ModifiersAreShownInFixedOrderAndOtherBitsIgnored)
{
    // Symbols always come out as command, shift, option, control, whatever order the bits are
    // given in. For example, 0x1300 gives ⌘⇧⌃.
    const std::pair<quint32, const char *> cases[] = {
        {0, ""},
        {0x1300, "⌘⇧⌃"},
        {0x1B00, "⌘⇧⌥⌃"},
        {mod::control | mod::option, "⌥⌃"},
        {0x1 | 0x400 | 0x2000 | 0x80000000u, ""},
        {0x400 | mod::shift, "⇧"},
    };
    for (const auto &[mask, text] : cases)
        EXPECT_EQ(KeyCodeFormatter::modifiers(mask), QString::fromUtf8(text)) << mask;
}

TEST(KeyCodeFormatterTest, EventFlagsAndQtModifiersConvertByPhysicalKey)
{
    // Event flags map one bit each: 0x100000 to command, 0x20000 to shift, 0x80000 to option and
    // 0x40000 to control.
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x100000)), mod::command);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x20000)), mod::shift);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x80000)), mod::option);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x40000)), mod::control);
    // Caps Lock (0x10000), numeric pad (0x200000) and device-dependent bits are dropped.
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x1E0000 | 0x10000 | 0x200000 | 0xFF)),
              mod::all);

    // Qt Meta maps to command, so Meta+Shift gives 0x100 + 0x200 = 768. Alt+Control gives option
    // plus control, 0x800 + 0x1000 = 6144.
    EXPECT_EQ(KeyCodeFormatter::modifierMask(Qt::MetaModifier | Qt::ShiftModifier), 768u);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(Qt::AltModifier | Qt::ControlModifier), 6144u);
    // Keypad and group-switch flags carry no modifier bit.
    EXPECT_EQ(KeyCodeFormatter::modifierMask(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(Qt::NoModifier), 0u);
}

TEST(KeyCodeFormatterTest, LinuxLabelsNameModifiersAndKeysFromTheTable)
{
    struct Case
    {
        quint32 keyCode;
        quint32 mask;
        const char *label;
    };
    // linuxLabel orders the names Super, Shift, Alt, Ctrl. It uses the table's label for the key
    // and falls back to "#n" for codes the table lacks, such as 10.
    const Case cases[] = {
        {46, 768, "Super+Shift+M"},      {1, 6144, "Alt+Ctrl+S"},
        {2, 4352, "Super+Ctrl+D"},       {53, 0, "Escape"},
        {122, mod::control, "Ctrl+F1"},  {33, mod::shift, "Shift+["},
        {10, mod::command, "Super+#10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyCodeFormatter::linuxLabel(c.keyCode, c.mask), c.label) << c.label;
}

TEST(KeyCodeTableTest, EveryEntryMapsBothWaysAndNothingIsListedTwice)
{
    QSet<quint32> codes;
    QSet<quint32> keysyms;
    QSet<int> qtKeys;
    // Key codes, keysyms and Qt keys must each be unique across the table; otherwise a lookup from
    // one side could land on a different entry.
    for (const KeyCodeTable::Entry &entry : KeyCodeTable::entries()) {
        SCOPED_TRACE(entry.label);
        EXPECT_FALSE(codes.contains(entry.keyCode));
        EXPECT_FALSE(keysyms.contains(entry.keysym));
        EXPECT_FALSE(qtKeys.contains(entry.qtKey));
        codes.insert(entry.keyCode);
        keysyms.insert(entry.keysym);
        qtKeys.insert(entry.qtKey);
        // The lookups return pointers into the table itself, so the test compares addresses, not
        // copies.
        ASSERT_EQ(KeyCodeTable::forKeyCode(entry.keyCode), &entry);
        ASSERT_EQ(KeyCodeTable::forKeysym(entry.keysym), &entry);
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(entry.qtKey), entry.keyCode);
        // No table key may count as a modifier, or it could never be recorded on its own.
        EXPECT_FALSE(KeyCodeTable::isModifierKey(entry.qtKey));
    }
    // 26 letters, 10 digits, F1 to F20, 11 punctuation keys and the editing/navigation keys.
    EXPECT_EQ(codes.size(), 26 + 10 + 20 + 11 + 15);
}

TEST(KeyCodeTableTest, KnownKeysMapToTheirKeysymsAndUnknownCodesToNothing)
{
    // Letters and digits map to their lowercase ASCII keysyms, such as 0 to 'a'. Function and
    // editing keys map to values in the 0xff00 range.
    const std::pair<quint32, quint32> known[] = {
        {0, 'a'},     {46, 'm'},    {29, '0'}, {18, '1'}, {122, 0xffbe}, {111, 0xffc9},
        {53, 0xff1b}, {36, 0xff0d}, {27, '-'}, {30, ']'}, {50, '`'},     {126, 0xff52},
    };
    for (const auto &[code, keysym] : known) {
        const KeyCodeTable::Entry *entry = KeyCodeTable::forKeyCode(code);
        ASSERT_NE(entry, nullptr) << code;
        EXPECT_EQ(entry->keysym, keysym) << code;
    }
    for (quint32 unknown : {10u, 52u, 54u, 63u, 127u, 1000u})
        EXPECT_EQ(KeyCodeTable::forKeyCode(unknown), nullptr) << unknown;
    // An uppercase keysym still finds the letter key: 'M' gives code 46, whose own keysym is 'm'.
    EXPECT_EQ(KeyCodeTable::forKeysym('M')->keyCode, 46u);
    EXPECT_EQ(KeyCodeTable::forKeysym(0xffe1), nullptr); // Shift_L is not a key of its own
}

TEST(KeyCodeTableTest, ShiftedSymbolsRecordAsTheKeyThatTypesThem)
{
    // A shifted symbol records as the code of the key that types it. '!' gives 18, the '1' key,
    // and ')' gives 29, the '0' key. Backtab records as code 48.
    const std::pair<int, quint32> cases[] = {
        {Qt::Key_Exclam, 18},     {Qt::Key_ParenRight, 29}, {Qt::Key_Underscore, 27},
        {Qt::Key_Plus, 24},       {Qt::Key_BraceLeft, 33},  {Qt::Key_Question, 44},
        {Qt::Key_AsciiTilde, 50}, {Qt::Key_Backtab, 48},    {Qt::Key_M, 46},
    };
    for (const auto &[qtKey, code] : cases)
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(qtKey), code) << qtKey;
    // A modifier key pressed alone yields no key code, so recording can wait for a real key.
    for (int key :
         {int(Qt::Key_Shift), int(Qt::Key_Meta), int(Qt::Key_Super_L), int(Qt::Key_CapsLock)}) {
        EXPECT_TRUE(KeyCodeTable::isModifierKey(key));
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(key), std::nullopt);
    }
    // A key outside the table yields nullopt even though it is not a modifier.
    EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(Qt::Key_MediaPlay), std::nullopt);
}
