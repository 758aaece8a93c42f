#pragma once

#include <QString>

#include <optional>

namespace norv {

/** The focus timer's two modes. */
enum class IslandFocusMode { concentration, breakTime };

/** The raw value: "concentration" or "breakTime". */
QString toString(IslandFocusMode mode);
/** None for an unknown raw value. */
std::optional<IslandFocusMode> islandFocusModeFromString(const QString &raw);

} // namespace norv
