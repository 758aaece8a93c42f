#include "core/diagnostics/NorvLogCategory.h"

namespace norv {

QString toString(NorvLogCategory category)
{
    switch (category) {
    case NorvLogCategory::app:
        return QStringLiteral("app");
    case NorvLogCategory::cleaner:
        return QStringLiteral("cleaner");
    case NorvLogCategory::monitor:
        return QStringLiteral("monitor");
    case NorvLogCategory::device:
        return QStringLiteral("device");
    case NorvLogCategory::island:
        return QStringLiteral("island");
    case NorvLogCategory::permissions:
        return QStringLiteral("permissions");
    case NorvLogCategory::settings:
        return QStringLiteral("settings");
    }
    return {};
}

std::optional<NorvLogCategory> logCategoryFromString(const QString &raw)
{
    for (const NorvLogCategory category : kAllLogCategories) {
        if (toString(category) == raw)
            return category;
    }
    return std::nullopt;
}

} // namespace norv
