#pragma once

#include "core/shortcuts/ShortcutAction.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace norv {

/** One action's key combination and whether it is on. A value compared field by field. */
struct ShortcutBinding
{
    ShortcutAction action = ShortcutAction::toggleApp;
    /** Virtual key code, ANSI layout numbering (see KeyCodeTable). */
    quint32 keyCode = 0;
    /** Modifier mask (see shortcut_modifier). */
    quint32 modifiers = 0;
    bool isEnabled = true;

    /** The action's default key code and mask, enabled. */
    static ShortcutBinding defaultFor(ShortcutAction action);

    /**
     * A JSON array with one object per binding in list order, each with the keys "action" (raw
     * value), "keyCode" and "modifiers" (integers) and "isEnabled" (boolean).
     */
    static QByteArray encodeList(const QList<ShortcutBinding> &bindings);
    /**
     * The bindings of encodeList()'s form, or none when anything is wrong: not a JSON array, an
     * element that is not an object, a missing key, an unknown action, a key code or mask that
     * is not a whole number from 0 to 2^32 - 1, or a flag that is not a boolean. One bad element
     * fails the whole list.
     */
    static std::optional<QList<ShortcutBinding>> decodeList(const QByteArray &data);

    friend bool operator==(const ShortcutBinding &, const ShortcutBinding &) = default;
};

} // namespace norv
