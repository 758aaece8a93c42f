#pragma once

#include "core/island/data/events/IslandActivity.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace norv {

/**
 * The words an activity shows, in the interface language. Norv's own activities (microphone,
 * camera, a connected audio device, an untitled track) carry no words of their own, only what
 * came from outside (a device's or a track's name); they are worded here, when shown, so a
 * language switch rewords the activities already on screen. A notification shows its own texts.
 */
namespace islandActivityText {

QString title(const IslandActivity &activity, const QLocale &locale);
std::optional<QString> subtitle(const IslandActivity &activity, const QLocale &locale);
/** The activity with its title and subtitle worded for `locale`. */
IslandActivity worded(IslandActivity activity, const QLocale &locale);

} // namespace islandActivityText

} // namespace norv
