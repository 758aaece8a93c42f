#pragma once

#include "core/base/EnumNames.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace IslandWidgetIDNames {
Q_NAMESPACE

/** A widget of the compact island. Each is tied to one `widgetShows…` switch of the settings. */
enum class IslandWidgetID { time, date, cpu, ram, disk, battery, network, temp, music };
Q_ENUM_NS(IslandWidgetID)
} // namespace IslandWidgetIDNames

inline constexpr std::array kAllIslandWidgetIDs{
    IslandWidgetID::time,    IslandWidgetID::date, IslandWidgetID::cpu,
    IslandWidgetID::ram,     IslandWidgetID::disk, IslandWidgetID::battery,
    IslandWidgetID::network, IslandWidgetID::temp, IslandWidgetID::music};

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
