#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <optional>

namespace norv {

inline namespace IslandFocusModeNames {
Q_NAMESPACE

/** The focus timer's two modes. */
enum class IslandFocusMode { concentration, breakTime };
Q_ENUM_NS(IslandFocusMode)
} // namespace IslandFocusModeNames

} // namespace norv
