#pragma once

#include <QtGlobal>

#include <optional>
#include <span>

namespace norv {

/**
 * The one table between stored key codes (virtual key codes numbered by the ANSI keyboard
 * layout, 0 = A, 46 = M) and the keys of a Linux keyboard: X keysyms for grabbing, the keysym
 * names the desktop portal takes, Qt keys for recording, and the names shown to the user. It
 * covers the letters, digits, function keys F1 to F20, the ANSI punctuation and the usual
 * editing and navigation keys. A code outside the table has no key: nothing is grabbed for it.
 */
class KeyCodeTable
{
public:
    struct Entry
    {
        quint32 keyCode;
        /** The X keysym of the unshifted key (lower-case letters). */
        quint32 keysym;
        /** The keysym's name as XKB spells it ("m", "bracketleft", "F5"). */
        const char *keysymName;
        /** The Qt::Key of the unshifted key. */
        int qtKey;
        /** The name shown to the user ("M", "F5", "Escape", "["). */
        const char *label;
    };

    /** Every entry, each key code and keysym exactly once. */
    static std::span<const Entry> entries();

    static const Entry *forKeyCode(quint32 keyCode);
    static const Entry *forKeysym(quint32 keysym);

    /**
     * The key code of a Qt key as a key event reports it. Shifted symbols of the US layout map
     * to the key that types them (Key_Exclam → 18, the 1 key; Key_Backtab → Tab), lower and
     * upper case letters alike. None for keys outside the table and for modifier keys alone.
     */
    static std::optional<quint32> keyCodeForQtKey(int qtKey);

    /**
     * The key code of a physical key of the typing block given by its Linux input event code
     * (KEY_M = 50; an X key code is that plus 8): letters, digits and punctuation by their
     * place on the ANSI keyboard, whatever layout is active. None for other keys.
     */
    static std::optional<quint32> keyCodeForEvdevCode(quint32 evdevCode);

    /** Whether a Qt key is a modifier or lock key on its own (Shift, Control, Super, Caps Lock). */
    static bool isModifierKey(int qtKey);
};

} // namespace norv
