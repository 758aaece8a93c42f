#include "core/settings/SettingsEnums.h"

namespace norv {

QString toString(AppLanguage value)
{
    return value == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("ru");
}

QString toString(AppTheme value)
{
    switch (value) {
    case AppTheme::system:
        return QStringLiteral("system");
    case AppTheme::light:
        return QStringLiteral("light");
    case AppTheme::dark:
        break;
    }
    return QStringLiteral("dark");
}

QString toString(CloseWindowBehavior value)
{
    return value == CloseWindowBehavior::quit ? QStringLiteral("quit")
                                              : QStringLiteral("hideToBackground");
}

QString toString(MonitorSidebarEdge value)
{
    return value == MonitorSidebarEdge::left ? QStringLiteral("left") : QStringLiteral("right");
}

QString toString(IslandDisplayMode value)
{
    switch (value) {
    case IslandDisplayMode::mainDisplay:
        return QStringLiteral("mainDisplay");
    case IslandDisplayMode::specific:
        return QStringLiteral("specific");
    case IslandDisplayMode::builtIn:
        break;
    }
    return QStringLiteral("builtIn");
}

QString toString(NorvModuleID value)
{
    switch (value) {
    case NorvModuleID::smartCleaner:
        return QStringLiteral("smartCleaner");
    case NorvModuleID::systemMonitor:
        return QStringLiteral("systemMonitor");
    case NorvModuleID::deviceControl:
        return QStringLiteral("deviceControl");
    case NorvModuleID::dynamicIsland:
        return QStringLiteral("dynamicIsland");
    case NorvModuleID::diagnostics:
        break;
    }
    return QStringLiteral("diagnostics");
}

AppLanguage appLanguageFromString(const QString &raw)
{
    return raw == QLatin1String("en") ? AppLanguage::en : AppLanguage::ru;
}

AppTheme appThemeFromString(const QString &raw)
{
    if (raw == QLatin1String("system"))
        return AppTheme::system;
    if (raw == QLatin1String("light"))
        return AppTheme::light;
    return AppTheme::dark;
}

CloseWindowBehavior closeWindowBehaviorFromString(const QString &raw)
{
    return raw == QLatin1String("quit") ? CloseWindowBehavior::quit
                                        : CloseWindowBehavior::hideToBackground;
}

MonitorSidebarEdge monitorSidebarEdgeFromString(const QString &raw)
{
    return raw == QLatin1String("left") ? MonitorSidebarEdge::left : MonitorSidebarEdge::right;
}

IslandDisplayMode islandDisplayModeFromString(const QString &raw)
{
    if (raw == QLatin1String("mainDisplay"))
        return IslandDisplayMode::mainDisplay;
    if (raw == QLatin1String("specific"))
        return IslandDisplayMode::specific;
    return IslandDisplayMode::builtIn;
}

std::optional<NorvModuleID> moduleFromString(const QString &raw)
{
    for (NorvModuleID id : kAllModules) {
        if (toString(id) == raw)
            return id;
    }
    return std::nullopt;
}

QString displayName(AppLanguage value)
{
    return value == AppLanguage::en ? QStringLiteral("English") : QStringLiteral("Русский");
}

QLocale locale(AppLanguage value)
{
    return value == AppLanguage::en ? QLocale(QStringLiteral("en_US"))
                                    : QLocale(QStringLiteral("ru_RU"));
}

QString localizationKey(NorvModuleID value)
{
    return QStringLiteral("module.") + toString(value);
}

bool defaultEnabled(NorvModuleID value)
{
    return value == NorvModuleID::smartCleaner || value == NorvModuleID::systemMonitor;
}

} // namespace norv
