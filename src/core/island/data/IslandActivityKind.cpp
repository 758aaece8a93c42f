#include "core/island/data/IslandActivityKind.h"

namespace norv {

QString toString(IslandActivityKind kind)
{
    switch (kind) {
    case IslandActivityKind::microphone:
        return QStringLiteral("microphone");
    case IslandActivityKind::camera:
        return QStringLiteral("camera");
    case IslandActivityKind::audioDevice:
        return QStringLiteral("audioDevice");
    case IslandActivityKind::media:
        return QStringLiteral("media");
    case IslandActivityKind::notification:
        return QStringLiteral("notification");
    }
    return {};
}

std::optional<IslandActivityKind> islandActivityKindFromString(const QString &raw)
{
    for (IslandActivityKind kind : kAllIslandActivityKinds) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace norv
