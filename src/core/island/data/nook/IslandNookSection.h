#pragma once

// The nook's code has always found the focus modes here too.
#include "core/base/EnumNames.h"
#include "core/island/data/nook/IslandFocusMode.h"

#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace IslandNookSectionNames {
Q_NAMESPACE

/** The nook's sections. */
enum class IslandNookSection { music, monitor, focus, calendar, tasks };
Q_ENUM_NS(IslandNookSection)
} // namespace IslandNookSectionNames

inline constexpr std::array kAllIslandNookSections{
    IslandNookSection::music, IslandNookSection::monitor, IslandNookSection::focus,
    IslandNookSection::calendar, IslandNookSection::tasks};
/** The sections the nook dock offers: music, monitor, focus, calendar (not tasks). */
inline constexpr std::array kIslandNookDockSections{
    IslandNookSection::music, IslandNookSection::monitor, IslandNookSection::focus,
    IslandNookSection::calendar};

namespace islandNookSection {
/** "media-playback-start", "utilities-system-monitor", "chronometer", "x-office-calendar",
 * "checkbox". */
QString iconName(IslandNookSection section);
/** "island.nook.section." + raw value. */
QString localizationKey(IslandNookSection section);
} // namespace islandNookSection

} // namespace norv
