#pragma once

#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace norv {

/** A widget of the compact island. Each is tied to one `widgetShows…` switch of the settings. */
enum class IslandWidgetID { time, date, cpu, ram, disk, battery, network, temp, music };

inline constexpr std::array kAllIslandWidgetIDs{
    IslandWidgetID::time,    IslandWidgetID::date, IslandWidgetID::cpu,
    IslandWidgetID::ram,     IslandWidgetID::disk, IslandWidgetID::battery,
    IslandWidgetID::network, IslandWidgetID::temp, IslandWidgetID::music};

/** The raw value (also the id): the case name, for example "temp". */
QString toString(IslandWidgetID widget);
/** None for an unknown (or differently cased) raw value. */
std::optional<IslandWidgetID> islandWidgetIDFromString(const QString &raw);

namespace islandWidget {
/** "island.widget." + raw value. */
QString localizationKey(IslandWidgetID widget);
/** The widget's switch in `settings`. */
bool isSwitchedOn(IslandWidgetID widget, const DynamicIslandSettingsSnapshot &settings);
/**
 * The widgets to show, in order: each name of `widgetOrder` that names a widget (repetitions
 * kept); when none does, the default order; then only the widgets whose switch is on. A widget
 * switched on but missing from the order is not shown.
 */
QList<IslandWidgetID> enabledIslandWidgets(const DynamicIslandSettingsSnapshot &settings);
} // namespace islandWidget

} // namespace norv
