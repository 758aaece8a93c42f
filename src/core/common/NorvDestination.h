#pragma once

#include <QString>

#include <array>
#include <optional>

namespace norv {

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

inline constexpr std::array kAllDestinations{
    NorvDestination::overview,      NorvDestination::smartCleaner,  NorvDestination::systemMonitor,
    NorvDestination::deviceControl, NorvDestination::dynamicIsland, NorvDestination::diagnostics,
    NorvDestination::settings};

/** The raw value, equal to the case name ("systemMonitor"). */
QString toString(NorvDestination destination);
/** Exact match of a raw value; anything else is no destination. */
std::optional<NorvDestination> destinationFromString(const QString &raw);
/** Title key, "nav." + raw value. */
QString localizationKey(NorvDestination destination);
/** Name of the bundled icon (a freedesktop icon name with the same meaning as the original symbol).
 */
QString iconName(NorvDestination destination);

} // namespace norv
