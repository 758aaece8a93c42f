#include "core/island/data/IslandFocusMode.h"

namespace norv {

QString toString(IslandFocusMode mode)
{
    return mode == IslandFocusMode::breakTime ? QStringLiteral("breakTime")
                                              : QStringLiteral("concentration");
}

std::optional<IslandFocusMode> islandFocusModeFromString(const QString &raw)
{
    if (raw == QLatin1String("breakTime"))
        return IslandFocusMode::breakTime;
    if (raw == QLatin1String("concentration"))
        return IslandFocusMode::concentration;
    return std::nullopt;
}

} // namespace norv
