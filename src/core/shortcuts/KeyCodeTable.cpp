/*
 * Maps the stored key codes to the other key identities the shortcut code meets: X keysyms, Qt key
 * values, Linux input event codes and display labels. kEntries is the single table of keys that
 * can be stored. Every lookup is a linear scan that returns the first match, or null or nullopt
 * when none matches. keyCodeForQtKey() also accepts the characters Shift types on the US layout.
 * keyCodeForEvdevCode() goes through the physical key position, so it works whatever characters
 * the layout types.
 */
#include "core/shortcuts/KeyCodeTable.h"

#include <Qt>

#include <utility>

namespace norv {

namespace {

// Keysym values from X11/keysymdef.h.
constexpr quint32 XK_F1 = 0xffbe;

// Each row pairs a stored key code with its keysym, a keysym name, the Qt key and the label that
// linuxLabel() shows. Key codes are not consecutive (10 and 52 are absent), so a code cannot index
// the array. Letters use lower-case keysyms, which forKeysym() relies on.
constexpr KeyCodeTable::Entry kEntries[] = {
    {0, 'a', "a", Qt::Key_A, "A"},
    {1, 's', "s", Qt::Key_S, "S"},
    {2, 'd', "d", Qt::Key_D, "D"},
    {3, 'f', "f", Qt::Key_F, "F"},
    {4, 'h', "h", Qt::Key_H, "H"},
    {5, 'g', "g", Qt::Key_G, "G"},
    {6, 'z', "z", Qt::Key_Z, "Z"},
    {7, 'x', "x", Qt::Key_X, "X"},
    {8, 'c', "c", Qt::Key_C, "C"},
    {9, 'v', "v", Qt::Key_V, "V"},
    {11, 'b', "b", Qt::Key_B, "B"},
    {12, 'q', "q", Qt::Key_Q, "Q"},
    {13, 'w', "w", Qt::Key_W, "W"},
    {14, 'e', "e", Qt::Key_E, "E"},
    {15, 'r', "r", Qt::Key_R, "R"},
    {16, 'y', "y", Qt::Key_Y, "Y"},
    {17, 't', "t", Qt::Key_T, "T"},
    {18, '1', "1", Qt::Key_1, "1"},
    {19, '2', "2", Qt::Key_2, "2"},
    {20, '3', "3", Qt::Key_3, "3"},
    {21, '4', "4", Qt::Key_4, "4"},
    {22, '6', "6", Qt::Key_6, "6"},
    {23, '5', "5", Qt::Key_5, "5"},
    {24, '=', "equal", Qt::Key_Equal, "="},
    {25, '9', "9", Qt::Key_9, "9"},
    {26, '7', "7", Qt::Key_7, "7"},
    {27, '-', "minus", Qt::Key_Minus, "-"},
    {28, '8', "8", Qt::Key_8, "8"},
    {29, '0', "0", Qt::Key_0, "0"},
    {30, ']', "bracketright", Qt::Key_BracketRight, "]"},
    {31, 'o', "o", Qt::Key_O, "O"},
    {32, 'u', "u", Qt::Key_U, "U"},
    {33, '[', "bracketleft", Qt::Key_BracketLeft, "["},
    {34, 'i', "i", Qt::Key_I, "I"},
    {35, 'p', "p", Qt::Key_P, "P"},
    {36, 0xff0d, "Return", Qt::Key_Return, "Enter"},
    {37, 'l', "l", Qt::Key_L, "L"},
    {38, 'j', "j", Qt::Key_J, "J"},
    {39, '\'', "apostrophe", Qt::Key_Apostrophe, "'"},
    {40, 'k', "k", Qt::Key_K, "K"},
    {41, ';', "semicolon", Qt::Key_Semicolon, ";"},
    {42, '\\', "backslash", Qt::Key_Backslash, "\\"},
    {43, ',', "comma", Qt::Key_Comma, ","},
    {44, '/', "slash", Qt::Key_Slash, "/"},
    {45, 'n', "n", Qt::Key_N, "N"},
    {46, 'm', "m", Qt::Key_M, "M"},
    {47, '.', "period", Qt::Key_Period, "."},
    {48, 0xff09, "Tab", Qt::Key_Tab, "Tab"},
    {49, ' ', "space", Qt::Key_Space, "Space"},
    {50, '`', "grave", Qt::Key_QuoteLeft, "`"},
    {51, 0xff08, "BackSpace", Qt::Key_Backspace, "Backspace"},
    {53, 0xff1b, "Escape", Qt::Key_Escape, "Escape"},
    {64, XK_F1 + 16, "F17", Qt::Key_F17, "F17"},
    {79, XK_F1 + 17, "F18", Qt::Key_F18, "F18"},
    {80, XK_F1 + 18, "F19", Qt::Key_F19, "F19"},
    {90, XK_F1 + 19, "F20", Qt::Key_F20, "F20"},
    {96, XK_F1 + 4, "F5", Qt::Key_F5, "F5"},
    {97, XK_F1 + 5, "F6", Qt::Key_F6, "F6"},
    {98, XK_F1 + 6, "F7", Qt::Key_F7, "F7"},
    {99, XK_F1 + 2, "F3", Qt::Key_F3, "F3"},
    {100, XK_F1 + 7, "F8", Qt::Key_F8, "F8"},
    {101, XK_F1 + 8, "F9", Qt::Key_F9, "F9"},
    {103, XK_F1 + 10, "F11", Qt::Key_F11, "F11"},
    {105, XK_F1 + 12, "F13", Qt::Key_F13, "F13"},
    {106, XK_F1 + 15, "F16", Qt::Key_F16, "F16"},
    {107, XK_F1 + 13, "F14", Qt::Key_F14, "F14"},
    {109, XK_F1 + 9, "F10", Qt::Key_F10, "F10"},
    {111, XK_F1 + 11, "F12", Qt::Key_F12, "F12"},
    {113, XK_F1 + 14, "F15", Qt::Key_F15, "F15"},
    {114, 0xff63, "Insert", Qt::Key_Insert, "Insert"},
    {115, 0xff50, "Home", Qt::Key_Home, "Home"},
    {116, 0xff55, "Prior", Qt::Key_PageUp, "Page Up"},
    {117, 0xffff, "Delete", Qt::Key_Delete, "Delete"},
    {118, XK_F1 + 3, "F4", Qt::Key_F4, "F4"},
    {119, 0xff57, "End", Qt::Key_End, "End"},
    {120, XK_F1 + 1, "F2", Qt::Key_F2, "F2"},
    {121, 0xff56, "Next", Qt::Key_PageDown, "Page Down"},
    {122, XK_F1, "F1", Qt::Key_F1, "F1"},
    {123, 0xff51, "Left", Qt::Key_Left, "Left"},
    {124, 0xff53, "Right", Qt::Key_Right, "Right"},
    {125, 0xff54, "Down", Qt::Key_Down, "Down"},
    {126, 0xff52, "Up", Qt::Key_Up, "Up"},
};

// What Shift gives on the US layout, back to the key that types it.
constexpr std::pair<int, quint32> kShiftedQtKeys[] = {
    {Qt::Key_Exclam, 18},     {Qt::Key_At, 19},          {Qt::Key_NumberSign, 20},
    {Qt::Key_Dollar, 21},     {Qt::Key_AsciiCircum, 22}, {Qt::Key_Percent, 23},
    {Qt::Key_Plus, 24},       {Qt::Key_ParenLeft, 25},   {Qt::Key_Ampersand, 26},
    {Qt::Key_Underscore, 27}, {Qt::Key_Asterisk, 28},    {Qt::Key_ParenRight, 29},
    {Qt::Key_BraceRight, 30}, {Qt::Key_BraceLeft, 33},   {Qt::Key_QuoteDbl, 39},
    {Qt::Key_Colon, 41},      {Qt::Key_Bar, 42},         {Qt::Key_Less, 43},
    {Qt::Key_Question, 44},   {Qt::Key_Greater, 47},     {Qt::Key_AsciiTilde, 50},
    {Qt::Key_Backtab, 48},
};

// The typing block's physical keys (Linux input event codes) to the key codes of the same
// places, for layouts whose letters are not Latin (a Russian layout types "ь" on the M key).
constexpr std::pair<quint32, quint32> kEvdevKeyCodes[] = {
    {2, 18},  {3, 19},  {4, 20},  {5, 21},  {6, 23},  {7, 22},  {8, 26},  {9, 28},
    {10, 25}, {11, 29}, {12, 27}, {13, 24}, {16, 12}, {17, 13}, {18, 14}, {19, 15},
    {20, 17}, {21, 16}, {22, 32}, {23, 34}, {24, 31}, {25, 35}, {26, 33}, {27, 30},
    {30, 0},  {31, 1},  {32, 2},  {33, 3},  {34, 5},  {35, 4},  {36, 38}, {37, 40},
    {38, 37}, {39, 41}, {40, 39}, {41, 50}, {43, 42}, {44, 6},  {45, 7},  {46, 8},
    {47, 9},  {48, 11}, {49, 45}, {50, 46}, {51, 43}, {52, 47}, {53, 44},
};

} // namespace

std::span<const KeyCodeTable::Entry> KeyCodeTable::entries()
{
    // The span views a static array, so it stays valid for the whole run.
    return kEntries;
}

const KeyCodeTable::Entry *KeyCodeTable::forKeyCode(quint32 keyCode)
{
    // Each key code appears in only one row of kEntries, so the first match is the only match.
    for (const Entry &entry : kEntries) {
        if (entry.keyCode == keyCode)
            return &entry;
    }
    return nullptr;
}

const KeyCodeTable::Entry *KeyCodeTable::forKeysym(quint32 keysym)
{
    // Upper-case letter keysyms name the same key as their lower-case form.
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    // Example: keysym 'M' is folded to 'm' above and finds the row for key code 46. Keysyms
    // outside A to Z are compared unchanged.
    for (const Entry &entry : kEntries) {
        if (entry.keysym == keysym)
            return &entry;
    }
    return nullptr;
}

std::optional<quint32> KeyCodeTable::keyCodeForQtKey(int qtKey)
{
    // The main table is searched first. When Shift changes the reported key, the second table
    // recovers the unshifted key: Qt::Key_Exclam gives 18, the "1" row, and Qt::Key_Backtab from
    // Shift+Tab gives 48, the Tab row.
    for (const Entry &entry : kEntries) {
        if (entry.qtKey == qtKey)
            return entry.keyCode;
    }
    for (const auto &[shifted, keyCode] : kShiftedQtKeys) {
        if (shifted == qtKey)
            return keyCode;
    }
    return std::nullopt;
}

std::optional<quint32> KeyCodeTable::keyCodeForEvdevCode(quint32 evdevCode)
{
    // Only the typing block is listed, so function, arrow and editing keys give nullopt here and
    // must be matched by keysym or Qt key. Example: input code 50 gives key code 46, the "M" row,
    // whatever character the layout types there.
    for (const auto &[evdev, keyCode] : kEvdevKeyCodes) {
        if (evdev == evdevCode)
            return keyCode;
    }
    return std::nullopt;
}

bool KeyCodeTable::isModifierKey(int qtKey)
{
    // Caps Lock, Num Lock, Scroll Lock and mode switch count as modifiers here, alongside Shift,
    // Control, Meta, Alt, AltGr, Super and Hyper. Any other value, including unknown ones, gives
    // false.
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace norv
