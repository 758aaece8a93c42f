/*
 * Turns stored key codes and modifier masks into display text, and converts two kinds of event
 * modifiers into the shortcut_modifier mask bits. key() and modifiers() give the compact symbol
 * forms. linuxLabel() builds the Linux text from the same mask bits and falls back to key() for
 * codes that KeyCodeTable does not list.
 */
#include "core/shortcuts/KeyCodeFormatter.h"

#include "core/shortcuts/KeyCodeTable.h"

#include <QStringList>

namespace norv {

QString KeyCodeFormatter::key(quint32 keyCode)
{
    switch (keyCode) {
    case 0:
        return QStringLiteral("A");
    case 1:
        return QStringLiteral("S");
    case 2:
        return QStringLiteral("D");
    case 8:
        return QStringLiteral("C");
    case 34:
        return QStringLiteral("I");
    case 40:
        return QStringLiteral("K");
    case 46:
        return QStringLiteral("M");
    default:
        return QLatin1Char('#') + QString::number(keyCode);
    }
}

QString KeyCodeFormatter::modifiers(quint32 mask)
{
    QString text;
    // Bits are tested in a fixed order, so the text order does not depend on how the mask was
    // built, and bits outside the four are ignored.
    if (mask & shortcut_modifier::command)
        text += QChar(0x2318);
    if (mask & shortcut_modifier::shift)
        text += QChar(0x21E7);
    if (mask & shortcut_modifier::option)
        text += QChar(0x2325);
    if (mask & shortcut_modifier::control)
        text += QChar(0x2303);
    return text;
}

quint32 KeyCodeFormatter::modifierMask(quint64 eventFlags)
{
    quint32 mask = 0;
    if (eventFlags & 0x100000)
        mask |= shortcut_modifier::command;
    if (eventFlags & 0x20000)
        mask |= shortcut_modifier::shift;
    if (eventFlags & 0x80000)
        mask |= shortcut_modifier::option;
    if (eventFlags & 0x40000)
        mask |= shortcut_modifier::control;
    return mask;
}

quint32 KeyCodeFormatter::modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    // Qt's Meta maps to command, the bit that the shortcut code treats as Super and that
    // hasRequiredModifier() accepts.
    if (modifiers & Qt::MetaModifier)
        mask |= shortcut_modifier::command;
    if (modifiers & Qt::ShiftModifier)
        mask |= shortcut_modifier::shift;
    if (modifiers & Qt::AltModifier)
        mask |= shortcut_modifier::option;
    if (modifiers & Qt::ControlModifier)
        mask |= shortcut_modifier::control;
    return mask;
}

// same in every language: modifier names as printed on the keys of Russian keyboards too.
QString KeyCodeFormatter::linuxLabel(quint32 keyCode, quint32 mask)
{
    QStringList parts;
    if (mask & shortcut_modifier::command)
        parts << QStringLiteral("Super");
    if (mask & shortcut_modifier::shift)
        parts << QStringLiteral("Shift");
    if (mask & shortcut_modifier::option)
        parts << QStringLiteral("Alt");
    if (mask & shortcut_modifier::control)
        parts << QStringLiteral("Ctrl");
    const KeyCodeTable::Entry *entry = KeyCodeTable::forKeyCode(keyCode);
    // Example: key code 46 with mask 0x300 gives "Super+Shift+M". Code 10, which is absent from
    // the table, with mask 0x1000 gives "Ctrl+#10".
    parts << (entry ? QString::fromLatin1(entry->label) : key(keyCode));
    return parts.join(QLatin1Char('+'));
}

} // namespace norv
