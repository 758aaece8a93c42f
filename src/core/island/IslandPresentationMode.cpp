#include "core/island/IslandPresentationMode.h"

namespace norv {

QString toString(IslandPresentationMode mode)
{
    switch (mode) {
    case IslandPresentationMode::idle:
        return QStringLiteral("idle");
    case IslandPresentationMode::hover:
        return QStringLiteral("hover");
    case IslandPresentationMode::expanded:
        return QStringLiteral("expanded");
    case IslandPresentationMode::mic:
        return QStringLiteral("mic");
    case IslandPresentationMode::camera:
        return QStringLiteral("camera");
    case IslandPresentationMode::headphones:
        return QStringLiteral("headphones");
    case IslandPresentationMode::music:
        return QStringLiteral("music");
    case IslandPresentationMode::notification:
        return QStringLiteral("notification");
    case IslandPresentationMode::multiple:
        return QStringLiteral("multiple");
    }
    return QStringLiteral("idle");
}

std::optional<IslandPresentationMode> islandPresentationModeFromString(const QString &raw)
{
    for (IslandPresentationMode mode : kAllIslandPresentationModes) {
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace norv
