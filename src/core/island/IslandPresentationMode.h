#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace IslandPresentationModeNames {
Q_NAMESPACE

/** What the island shows: its size and content follow this mode. */
enum class IslandPresentationMode {
    idle,
    hover,
    expanded,
    mic,
    camera,
    headphones,
    music,
    notification,
    multiple
};
Q_ENUM_NS(IslandPresentationMode)
} // namespace IslandPresentationModeNames

/** Every mode, in declaration order. */
inline constexpr std::array kAllIslandPresentationModes{
    IslandPresentationMode::idle,     IslandPresentationMode::hover,
    IslandPresentationMode::expanded, IslandPresentationMode::mic,
    IslandPresentationMode::camera,   IslandPresentationMode::headphones,
    IslandPresentationMode::music,    IslandPresentationMode::notification,
    IslandPresentationMode::multiple};

/** True for every mode but idle. */
constexpr bool isExpandedLayout(IslandPresentationMode mode)
{
    return mode != IslandPresentationMode::idle;
}
/** True only for the hover peek. */
constexpr bool isHoverPeek(IslandPresentationMode mode)
{
    return mode == IslandPresentationMode::hover;
}
/** Hover, expanded and music show the nook dock under the island. */
constexpr bool usesNookDock(IslandPresentationMode mode)
{
    return mode == IslandPresentationMode::hover || mode == IslandPresentationMode::expanded ||
           mode == IslandPresentationMode::music;
}

} // namespace norv
