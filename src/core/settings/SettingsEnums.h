#pragma once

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

enum class AppLanguage { ru, en };
enum class AppTheme { system, light, dark };
enum class CloseWindowBehavior { hideToBackground, quit };
enum class MonitorSidebarEdge { left, right };
enum class IslandDisplayMode { builtIn, mainDisplay, specific };

/** The five switchable feature modules, in their display order. */
enum class NorvModuleID { smartCleaner, systemMonitor, deviceControl, dynamicIsland, diagnostics };

inline constexpr std::array kAllModules{NorvModuleID::smartCleaner, NorvModuleID::systemMonitor,
                                        NorvModuleID::deviceControl, NorvModuleID::dynamicIsland,
                                        NorvModuleID::diagnostics};

QString toString(AppLanguage value);
QString toString(AppTheme value);
QString toString(CloseWindowBehavior value);
QString toString(MonitorSidebarEdge value);
QString toString(IslandDisplayMode value);
QString toString(NorvModuleID value);

/** "en" gives en; anything else gives ru. */
AppLanguage appLanguageFromString(const QString &raw);
/** "system" and "light" give their cases; anything else gives dark. */
AppTheme appThemeFromString(const QString &raw);
/** "quit" gives quit; anything else gives hideToBackground. */
CloseWindowBehavior closeWindowBehaviorFromString(const QString &raw);
/** "left" gives left; anything else gives right. */
MonitorSidebarEdge monitorSidebarEdgeFromString(const QString &raw);
/** "mainDisplay" and "specific" give their cases; anything else gives builtIn. */
IslandDisplayMode islandDisplayModeFromString(const QString &raw);
/** No fallback: an unknown raw value is no module. */
std::optional<NorvModuleID> moduleFromString(const QString &raw);

/** "Русский" or "English". */
QString displayName(AppLanguage value);
/** "ru_RU" or "en_US". */
QLocale locale(AppLanguage value);
/** The module's title key, for example "module.smartCleaner". */
QString localizationKey(NorvModuleID value);
/** True for smartCleaner and systemMonitor. */
bool defaultEnabled(NorvModuleID value);

} // namespace norv
