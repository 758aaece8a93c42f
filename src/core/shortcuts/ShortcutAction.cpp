#include "core/shortcuts/ShortcutAction.h"

#include "core/shortcuts/KeyCodeFormatter.h"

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

constexpr std::array<ActionFacts, 8> kFacts{{
    {ShortcutAction::toggleApp, "toggleApp", 46, command | shift},
    {ShortcutAction::openSmartCleaner, "openSmartCleaner", 8, command | shift},
    {ShortcutAction::startCleanerScan, "startCleanerScan", 1, command | option},
    {ShortcutAction::openSystemMonitor, "openSystemMonitor", 46, command | shift},
    {ShortcutAction::toggleMonitorSidebar, "toggleMonitorSidebar", 1, option | control},
    {ShortcutAction::toggleDynamicIsland, "toggleDynamicIsland", 2, command | control},
    {ShortcutAction::toggleIslandExpanded, "toggleIslandExpanded", 34, shift | control},
    {ShortcutAction::openDeviceControl, "openDeviceControl", 40, command | shift},
}};

const ActionFacts &facts(ShortcutAction action)
{
    return kFacts[static_cast<std::size_t>(action)];
}

} // namespace

QString toString(ShortcutAction action)
{
    return QString::fromLatin1(facts(action).raw);
}

std::optional<ShortcutAction> shortcutActionFromString(const QString &raw)
{
    for (const ActionFacts &f : kFacts) {
        if (raw == QLatin1String(f.raw))
            return f.action;
    }
    return std::nullopt;
}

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

} // namespace norv
