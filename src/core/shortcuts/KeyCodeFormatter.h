#pragma once

#include <QString>
#include <Qt>

namespace norv {

/** The bits of a stored modifier mask (the classic hot-key modifier bits). */
namespace shortcut_modifier {
/** The Super key on Linux. */
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
/** The Alt key on Linux. */
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;
inline constexpr quint32 all = command | shift | option | control;
} // namespace shortcut_modifier

/**
 * Short texts for stored key codes and modifier masks, and the conversions from key events to
 * a stored mask. Stateless.
 */
class KeyCodeFormatter
{
public:
    /** "A" for 0, "S" for 1, "D" for 2, "C" for 8, "I" for 34, "K" for 40, "M" for 46, and "#"
     *  followed by the code in decimal for any other code ("#12"). */
    static QString key(quint32 keyCode);
    /** The symbols of the set bits in the order ⌘ ⇧ ⌥ ⌃, without separator; other bits are
     *  ignored; an empty mask gives an empty text. */
    static QString modifiers(quint32 mask);

    /** The mask of the classic event modifier flags: command 0x100000, shift 0x20000, option
     *  0x80000, control 0x40000; other flags are dropped. */
    static quint32 modifierMask(quint64 eventFlags);
    /** The mask of Qt's modifiers by physical key: Meta (Super) = command, Shift, Alt = option,
     *  Control; keypad and group-switch flags are dropped. */
    static quint32 modifierMask(Qt::KeyboardModifiers modifiers);

    /**
     * What the settings screen shows on Linux: the modifiers by their Linux names in the order
     * Super, Shift, Alt, Ctrl, then the key's name from the key table ("Super+Shift+M"); a key
     * code outside the table shows as key() does.
     */
    static QString linuxLabel(quint32 keyCode, quint32 mask);
};

} // namespace norv
