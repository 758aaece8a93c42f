#pragma once

// The nook's code has always found the focus modes here too.
#include "core/island/data/IslandFocusMode.h"

#include <QString>

#include <array>
#include <optional>

namespace norv {

/** The nook's sections. */
enum class IslandNookSection { music, monitor, focus, calendar, tasks };

inline constexpr std::array kAllIslandNookSections{
    IslandNookSection::music, IslandNookSection::monitor, IslandNookSection::focus,
    IslandNookSection::calendar, IslandNookSection::tasks};
/** The sections the nook dock offers: music, monitor, focus, calendar (not tasks). */
inline constexpr std::array kIslandNookDockSections{
    IslandNookSection::music, IslandNookSection::monitor, IslandNookSection::focus,
    IslandNookSection::calendar};

/** The raw value (also the id): the case name. */
QString toString(IslandNookSection section);
std::optional<IslandNookSection> islandNookSectionFromString(const QString &raw);

namespace islandNookSection {
/** "play.fill", "waveform.path.ecg", "timer", "calendar", "checklist". */
QString systemImage(IslandNookSection section);
/** "island.nook.section." + raw value. */
QString localizationKey(IslandNookSection section);
} // namespace islandNookSection

} // namespace norv
