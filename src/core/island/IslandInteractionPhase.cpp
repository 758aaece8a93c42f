#include "core/island/IslandInteractionPhase.h"

namespace norv {

QString toString(IslandInteractionPhase phase)
{
    switch (phase) {
    case IslandInteractionPhase::idle:
        return QStringLiteral("idle");
    case IslandInteractionPhase::hover:
        return QStringLiteral("hover");
    case IslandInteractionPhase::expanded:
        return QStringLiteral("expanded");
    case IslandInteractionPhase::liveActivity:
        return QStringLiteral("liveActivity");
    case IslandInteractionPhase::multiple:
        return QStringLiteral("multiple");
    case IslandInteractionPhase::notification:
        return QStringLiteral("notification");
    case IslandInteractionPhase::interactive:
        return QStringLiteral("interactive");
    }
    return QStringLiteral("idle");
}

std::optional<IslandInteractionPhase> islandInteractionPhaseFromString(const QString &raw)
{
    for (IslandInteractionPhase phase : kAllIslandInteractionPhases) {
        if (toString(phase) == raw)
            return phase;
    }
    return std::nullopt;
}

} // namespace norv
