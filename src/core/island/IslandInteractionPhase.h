#pragma once

#include "core/base/EnumNames.h"
#include "core/island/IslandPresentationMode.h"

#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace IslandInteractionPhaseNames {
Q_NAMESPACE

/** What the user or an event is doing with the island. */
enum class IslandInteractionPhase {
    idle,
    hover,
    expanded,
    liveActivity,
    multiple,
    notification,
    interactive
};
Q_ENUM_NS(IslandInteractionPhase)
} // namespace IslandInteractionPhaseNames

inline constexpr std::array kAllIslandInteractionPhases{
    IslandInteractionPhase::idle,       IslandInteractionPhase::hover,
    IslandInteractionPhase::expanded,   IslandInteractionPhase::liveActivity,
    IslandInteractionPhase::multiple,   IslandInteractionPhase::notification,
    IslandInteractionPhase::interactive};

/** The user opened the island: expanded and interactive. */
constexpr bool isUserExpanded(IslandInteractionPhase phase)
{
    return phase == IslandInteractionPhase::expanded ||
           phase == IslandInteractionPhase::interactive;
}
/** Every phase but idle. */
constexpr bool isExpandedInteraction(IslandInteractionPhase phase)
{
    return phase != IslandInteractionPhase::idle;
}

/**
 * The mode a phase shows when no presentation overrides it. A notification phase shows
 * `activePresentation`, or notification when none is recorded.
 */
constexpr IslandPresentationMode
presentationModeForPhase(IslandInteractionPhase phase,
                         std::optional<IslandPresentationMode> activePresentation = std::nullopt)
{
    switch (phase) {
    case IslandInteractionPhase::idle:
        return IslandPresentationMode::idle;
    case IslandInteractionPhase::hover:
        return IslandPresentationMode::hover;
    case IslandInteractionPhase::expanded:
    case IslandInteractionPhase::interactive:
        return IslandPresentationMode::expanded;
    case IslandInteractionPhase::liveActivity:
        return IslandPresentationMode::music;
    case IslandInteractionPhase::multiple:
        return IslandPresentationMode::multiple;
    case IslandInteractionPhase::notification:
        return activePresentation.value_or(IslandPresentationMode::notification);
    }
    return IslandPresentationMode::idle;
}

} // namespace norv
