#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace NorvDestinationNames {
Q_NAMESPACE

/** The seven places of the main window's sidebar, in sidebar order. */
enum class NorvDestination {
    overview,
    smartCleaner,
    systemMonitor,
    deviceControl,
    dynamicIsland,
    diagnostics,
    settings
};
Q_ENUM_NS(NorvDestination)
} // namespace NorvDestinationNames

inline constexpr std::array kAllDestinations{
    NorvDestination::overview,      NorvDestination::smartCleaner,  NorvDestination::systemMonitor,
    NorvDestination::deviceControl, NorvDestination::dynamicIsland, NorvDestination::diagnostics,
    NorvDestination::settings};

/** Title key, "nav." + raw value. */
QString localizationKey(NorvDestination destination);
/** Name of the bundled icon (a freedesktop icon name with the same meaning as the original symbol).
 */
QString iconName(NorvDestination destination);

} // namespace norv
