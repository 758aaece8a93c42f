/*
 * Maps each sidebar destination to a title key, "nav." followed by the name toString gives for it,
 * and to the freedesktop icon name that stands for it.
 */
#include "core/common/NorvDestination.h"

namespace norv {

QString localizationKey(NorvDestination destination)
{
    return QStringLiteral("nav.") + toString(destination);
}

QString iconName(NorvDestination destination)
{
    // settings breaks out of the switch and shares the final return, which also answers any value
    // outside the enum, so every input gets some icon name.
    switch (destination) {
    case NorvDestination::overview:
        return QStringLiteral("view-grid");
    case NorvDestination::smartCleaner:
        return QStringLiteral("edit-clear-all");
    case NorvDestination::systemMonitor:
        return QStringLiteral("utilities-system-monitor");
    case NorvDestination::deviceControl:
        return QStringLiteral("input-keyboard");
    case NorvDestination::dynamicIsland:
        return QStringLiteral("view-dual");
    case NorvDestination::diagnostics:
        return QStringLiteral("dialog-information");
    case NorvDestination::settings:
        break;
    }
    return QStringLiteral("preferences-system");
}

} // namespace norv
