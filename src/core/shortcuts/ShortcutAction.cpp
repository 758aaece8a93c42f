#include "core/shortcuts/ShortcutAction.h"

#include "core/shortcuts/KeyCodeFormatter.h"

#include <utility>

namespace norv {

namespace {

struct ActionFacts
{
    ShortcutAction action;
    const char *raw;
    quint32 keyCode;
    quint32 modifiers;
};

using namespace shortcut_modifier;

// Every default holds Super together with Alt or Ctrl, and no two actions share one.
// Checked against the stock bindings of the desktops and of the applications that grab keys:
// - GNOME binds Super+letter (A, V, S, L, H, M, N, P, and D or E on some distributions),
//   Super+Shift+arrows/Page keys and, with Super+Alt, only S (screen reader), 8, = and -
//   (zoom) and Page Up/Down.
// - KDE Plasma binds Meta+letter (E, L, D, V, W, G, Q, S, T), Meta+Alt+K/L (keyboard layout),
//   Meta+Alt+P (panels), Meta+Alt+R (screen recording), Meta+Alt+S (screen reader),
//   Meta+Alt+arrows, Meta+Ctrl+A/I/U/X/R/Esc and Meta+Ctrl+arrows.
// - Browsers, Electron and IDEs (DevTools Ctrl+Shift+I/J/C/M, JetBrains settings Ctrl+Alt+S,
//   screen lock Ctrl+Alt+L) do not use Super on Linux at all.
// Shift+Alt and Shift+Ctrl are avoided as well: many keyboards switch layout on them.
// Super+Alt carries the actions (N for Norv, C cleaner, M monitor, I island, E expand,
// D devices); Super+Ctrl gives the two second actions of a tool (C scan, M side panel).
constexpr std::array<ActionFacts, 8> kFacts{{
    {ShortcutAction::toggleApp, "toggleApp", 45, command | option},
    {ShortcutAction::openSmartCleaner, "openSmartCleaner", 8, command | option},
    {ShortcutAction::startCleanerScan, "startCleanerScan", 8, command | control},
    {ShortcutAction::openSystemMonitor, "openSystemMonitor", 46, command | option},
    {ShortcutAction::toggleMonitorSidebar, "toggleMonitorSidebar", 46, command | control},
    {ShortcutAction::toggleDynamicIsland, "toggleDynamicIsland", 34, command | option},
    {ShortcutAction::toggleIslandExpanded, "toggleIslandExpanded", 14, command | option},
    {ShortcutAction::openDeviceControl, "openDeviceControl", 2, command | option},
}};

// The defaults of earlier versions, which bindings stored by them may still hold.
constexpr std::array<std::pair<quint32, quint32>, 8> kFirstDefaults{{
    {46, command | shift},
    {8, command | shift},
    {1, command | option},
    {46, command | shift},
    {1, option | control},
    {2, command | control},
    {34, shift | control},
    {40, command | shift},
}};

const ActionFacts &facts(ShortcutAction action)
{
    return kFacts[static_cast<std::size_t>(action)];
}

} // namespace

QString localizationKey(ShortcutAction action)
{
    return QStringLiteral("shortcut.") + toString(action);
}

quint32 hotKeyNumber(ShortcutAction action)
{
    return static_cast<quint32>(action);
}

std::optional<ShortcutAction> shortcutActionForHotKeyNumber(quint32 number)
{
    if (number >= kAllShortcutActions.size())
        return std::nullopt;
    return kAllShortcutActions[number];
}

quint32 defaultKeyCode(ShortcutAction action)
{
    return facts(action).keyCode;
}

quint32 defaultModifiers(ShortcutAction action)
{
    return facts(action).modifiers;
}

quint32 firstDefaultKeyCode(ShortcutAction action)
{
    return kFirstDefaults[static_cast<std::size_t>(action)].first;
}

quint32 firstDefaultModifiers(ShortcutAction action)
{
    return kFirstDefaults[static_cast<std::size_t>(action)].second;
}

} // namespace norv
