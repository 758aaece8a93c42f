#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace IslandActivityKindNames {
Q_NAMESPACE

/** What kind of thing an island activity reports. */
enum class IslandActivityKind { microphone, camera, audioDevice, media, notification };
Q_ENUM_NS(IslandActivityKind)
} // namespace IslandActivityKindNames

inline constexpr std::array kAllIslandActivityKinds{
    IslandActivityKind::microphone, IslandActivityKind::camera, IslandActivityKind::audioDevice,
    IslandActivityKind::media, IslandActivityKind::notification};

} // namespace norv
