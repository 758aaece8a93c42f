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
    const Case cases[] = {
        {ShortcutAction::toggleApp, "toggleApp", 46, 768, "⌘⇧M"},
        {ShortcutAction::openSmartCleaner, "openSmartCleaner", 8, 768, "⌘⇧C"},
        {ShortcutAction::startCleanerScan, "startCleanerScan", 1, 2304, "⌘⌥S"},
        {ShortcutAction::openSystemMonitor, "openSystemMonitor", 46, 768, "⌘⇧M"},
        {ShortcutAction::toggleMonitorSidebar, "toggleMonitorSidebar", 1, 6144, "⌥⌃S"},
        {ShortcutAction::toggleDynamicIsland, "toggleDynamicIsland", 2, 4352, "⌘⌃D"},
        {ShortcutAction::toggleIslandExpanded, "toggleIslandExpanded", 34, 4608, "⇧⌃I"},
        {ShortcutAction::openDeviceControl, "openDeviceControl", 40, 768, "⌘⇧K"},
    };
    ASSERT_EQ(std::size(cases), kAllShortcutActions.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(kAllShortcutActions[i], c.action);
        EXPECT_EQ(hotKeyNumber(c.action), i);
        EXPECT_EQ(shortcutActionForHotKeyNumber(quint32(i)), c.action);
        EXPECT_EQ(toString(c.action), c.raw);
        EXPECT_EQ(shortcutActionFromString(c.raw), c.action);
        EXPECT_EQ(localizationKey(c.action), QStringLiteral("shortcut.") + c.raw);
        EXPECT_EQ(defaultKeyCode(c.action), c.keyCode);
        EXPECT_EQ(defaultModifiers(c.action), c.modifiers);
        EXPECT_EQ(KeyCodeFormatter::modifiers(c.modifiers) + KeyCodeFormatter::key(c.keyCode),
                  QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(shortcutActionForHotKeyNumber(8), std::nullopt);
    EXPECT_EQ(shortcutActionFromString("ToggleApp"), std::nullopt);
    EXPECT_EQ(shortcutActionFromString(""), std::nullopt);
}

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
    for (const auto &[code, text] : cases)
        EXPECT_EQ(KeyCodeFormatter::key(code), text) << code;
}

TEST(KeyCodeFormatterTest, ModifiersAreShownInFixedOrderAndOtherBitsIgnored)
{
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
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x100000)), mod::command);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x20000)), mod::shift);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x80000)), mod::option);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x40000)), mod::control);
    // Caps Lock (0x10000), numeric pad (0x200000) and device-dependent bits are dropped.
    EXPECT_EQ(KeyCodeFormatter::modifierMask(quint64(0x1E0000 | 0x10000 | 0x200000 | 0xFF)),
              mod::all);

    EXPECT_EQ(KeyCodeFormatter::modifierMask(Qt::MetaModifier | Qt::ShiftModifier), 768u);
    EXPECT_EQ(KeyCodeFormatter::modifierMask(Qt::AltModifier | Qt::ControlModifier), 6144u);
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
    for (const KeyCodeTable::Entry &entry : KeyCodeTable::entries()) {
        SCOPED_TRACE(entry.label);
        EXPECT_FALSE(codes.contains(entry.keyCode));
        EXPECT_FALSE(keysyms.contains(entry.keysym));
        EXPECT_FALSE(qtKeys.contains(entry.qtKey));
        codes.insert(entry.keyCode);
        keysyms.insert(entry.keysym);
        qtKeys.insert(entry.qtKey);
        ASSERT_EQ(KeyCodeTable::forKeyCode(entry.keyCode), &entry);
        ASSERT_EQ(KeyCodeTable::forKeysym(entry.keysym), &entry);
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(entry.qtKey), entry.keyCode);
        EXPECT_FALSE(KeyCodeTable::isModifierKey(entry.qtKey));
    }
    // 26 letters, 10 digits, F1 to F20, 11 punctuation keys and the editing/navigation keys.
    EXPECT_EQ(codes.size(), 26 + 10 + 20 + 11 + 15);
}

TEST(KeyCodeTableTest, KnownKeysMapToTheirKeysymsAndUnknownCodesToNothing)
{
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
    EXPECT_EQ(KeyCodeTable::forKeysym('M')->keyCode, 46u);
    EXPECT_EQ(KeyCodeTable::forKeysym(0xffe1), nullptr); // Shift_L is not a key of its own
}

TEST(KeyCodeTableTest, ShiftedSymbolsRecordAsTheKeyThatTypesThem)
{
    const std::pair<int, quint32> cases[] = {
        {Qt::Key_Exclam, 18},     {Qt::Key_ParenRight, 29}, {Qt::Key_Underscore, 27},
        {Qt::Key_Plus, 24},       {Qt::Key_BraceLeft, 33},  {Qt::Key_Question, 44},
        {Qt::Key_AsciiTilde, 50}, {Qt::Key_Backtab, 48},    {Qt::Key_M, 46},
    };
    for (const auto &[qtKey, code] : cases)
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(qtKey), code) << qtKey;
    for (int key :
         {int(Qt::Key_Shift), int(Qt::Key_Meta), int(Qt::Key_Super_L), int(Qt::Key_CapsLock)}) {
        EXPECT_TRUE(KeyCodeTable::isModifierKey(key));
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(key), std::nullopt);
    }
    EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(Qt::Key_MediaPlay), std::nullopt);
}
