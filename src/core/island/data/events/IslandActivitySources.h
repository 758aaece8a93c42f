#pragma once

#include "core/island/data/events/IslandActivity.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <functional>
#include <optional>

namespace norv {

/** Reports a persistent activity, or its end (none). */
using ActivityReport = std::function<void(const std::optional<IslandActivity> &)>;
/** The applied island settings at the moment of the call. */
using AppliedIslandSettings = std::function<DynamicIslandSettingsSnapshot()>;

/** The activities the sources produce, with their fixed texts and symbols. */
namespace islandActivities {
IslandActivity microphone();
IslandActivity camera();
/** The device's name as the title (empty when unknown), worded "… connected" when shown
 *  (islandActivityText); a fresh id. */
IslandActivity audioDevice(const QString &name);
/** The title, empty when there is none (worded when shown); "media-playback-start" while
 * playing, else "media-playback-pause". */
IslandActivity media(const std::optional<QString> &title, const std::optional<QString> &artist,
                     bool playing);
/** A fresh id; the body becomes the subtitle unless it is empty. */
IslandActivity notification(const QString &title, const QString &body);
} // namespace islandActivities

} // namespace norv
