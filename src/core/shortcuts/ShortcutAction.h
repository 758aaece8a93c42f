#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace ShortcutActionNames {
Q_NAMESPACE

/**
 * The eight actions Norv offers on system-wide shortcuts. The declaration order is the display
 * order, the stored order and the hot-key number (0 to 7). The raw value is the case name.
 */
enum class ShortcutAction {
    toggleApp,
    openSmartCleaner,
    startCleanerScan,
    openSystemMonitor,
    toggleMonitorSidebar,
    toggleDynamicIsland,
    toggleIslandExpanded,
    openDeviceControl
};
Q_ENUM_NS(ShortcutAction)
} // namespace ShortcutActionNames

inline constexpr std::array kAllShortcutActions{ShortcutAction::toggleApp,
                                                ShortcutAction::openSmartCleaner,
                                                ShortcutAction::startCleanerScan,
                                                ShortcutAction::openSystemMonitor,
                                                ShortcutAction::toggleMonitorSidebar,
                                                ShortcutAction::toggleDynamicIsland,
                                                ShortcutAction::toggleIslandExpanded,
                                                ShortcutAction::openDeviceControl};

/** "shortcut." followed by the raw value. */
QString localizationKey(ShortcutAction action);
/** The action's position in declaration order, 0 to 7; also its hot-key number. */
quint32 hotKeyNumber(ShortcutAction action);
/** The action at a hot-key number; none above 7. */
std::optional<ShortcutAction> shortcutActionForHotKeyNumber(quint32 number);
/** The default virtual key code (ANSI layout numbering, for example 46 for M). */
quint32 defaultKeyCode(ShortcutAction action);
/** The default modifier mask (see shortcut_modifier). */
quint32 defaultModifiers(ShortcutAction action);
/** The key code and mask the action had by default before the defaults moved to Super+Alt and
 *  Super+Ctrl; bindings still holding them are moved to the current defaults once. */
quint32 firstDefaultKeyCode(ShortcutAction action);
quint32 firstDefaultModifiers(ShortcutAction action);

} // namespace norv
