#include "core/settings/SettingsEnums.h"

namespace norv {

// same in every language: each language is named in itself, as language menus do.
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
