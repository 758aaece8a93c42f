#pragma once

#include "core/base/EnumNames.h"
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

/**
 * The enumerations that settings store as strings. Each carries its raw value through one
 * toString/fromString pair; fromString applies the fixed fallback for unknown (or differently
 * cased) strings, because matching is exact.
 */
namespace norv {

inline namespace SettingsEnumNames {
Q_NAMESPACE

enum class AppLanguage { ru, en };
Q_ENUM_NS(AppLanguage)
enum class AppTheme { system, light, dark };
Q_ENUM_NS(AppTheme)
enum class CloseWindowBehavior { hideToBackground, quit };
Q_ENUM_NS(CloseWindowBehavior)
enum class MonitorSidebarEdge { left, right };
Q_ENUM_NS(MonitorSidebarEdge)
enum class IslandDisplayMode { builtIn, mainDisplay, specific };
Q_ENUM_NS(IslandDisplayMode)

/** The five switchable feature modules, in their display order. */
enum class NorvModuleID { smartCleaner, systemMonitor, deviceControl, dynamicIsland, diagnostics };
Q_ENUM_NS(NorvModuleID)
} // namespace SettingsEnumNames

inline constexpr std::array kAllModules{NorvModuleID::smartCleaner, NorvModuleID::systemMonitor,
                                        NorvModuleID::deviceControl, NorvModuleID::dynamicIsland,
                                        NorvModuleID::diagnostics};

/** "en" gives en; anything else gives ru. */
inline AppLanguage appLanguageFromString(const QString &raw)
{
    return enumFromString<AppLanguage>(raw).value_or(AppLanguage::ru);
}
/** "system" and "light" give their cases; anything else gives dark. */
inline AppTheme appThemeFromString(const QString &raw)
{
    return enumFromString<AppTheme>(raw).value_or(AppTheme::dark);
}
/** "quit" gives quit; anything else gives hideToBackground. */
inline CloseWindowBehavior closeWindowBehaviorFromString(const QString &raw)
{
    return enumFromString<CloseWindowBehavior>(raw).value_or(CloseWindowBehavior::hideToBackground);
}
/** "left" gives left; anything else gives right. */
inline MonitorSidebarEdge monitorSidebarEdgeFromString(const QString &raw)
{
    return enumFromString<MonitorSidebarEdge>(raw).value_or(MonitorSidebarEdge::right);
}
/** "mainDisplay" and "specific" give their cases; anything else gives builtIn. */
inline IslandDisplayMode islandDisplayModeFromString(const QString &raw)
{
    return enumFromString<IslandDisplayMode>(raw).value_or(IslandDisplayMode::builtIn);
}

/** "Русский" or "English". */
QString displayName(AppLanguage value);
/** "ru_RU" or "en_US". */
QLocale locale(AppLanguage value);
/** The module's title key, for example "module.smartCleaner". */
QString localizationKey(NorvModuleID value);
/** True for smartCleaner and systemMonitor. */
bool defaultEnabled(NorvModuleID value);

} // namespace norv
