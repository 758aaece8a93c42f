#pragma once

#include <QString>

#include <array>
#include <optional>

namespace norv {

/** What kind of thing an island activity reports. */
enum class IslandActivityKind { microphone, camera, audioDevice, media, notification };

inline constexpr std::array kAllIslandActivityKinds{
    IslandActivityKind::microphone, IslandActivityKind::camera, IslandActivityKind::audioDevice,
    IslandActivityKind::media, IslandActivityKind::notification};

/** The raw value: the case name, for example "audioDevice". */
QString toString(IslandActivityKind kind);
/** None for an unknown (or differently cased) raw value. */
std::optional<IslandActivityKind> islandActivityKindFromString(const QString &raw);

} // namespace norv
