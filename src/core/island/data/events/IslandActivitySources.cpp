/*
 * Builds the IslandActivity values that the sources report. Microphone, camera and media get fixed
 * ids, so a repeated report replaces the stored entry. Audio device and notification entries get
 * fresh UUIDs, so each is distinct. activatedAt is left empty here because the store stamps it
 * when upserting.
 */
#include "core/island/data/events/IslandActivitySources.h"

#include <QUuid>

namespace norv::islandActivities {

IslandActivity microphone()
{
    // The fields follow IslandActivity's declaration order. An empty title is worded when shown.
    return IslandActivity{islandActivityID::microphone(),
                          IslandActivityKind::microphone,
                          QString(), // worded when shown (islandActivityText)
                          std::nullopt,
                          QStringLiteral("audio-input-microphone"),
                          true,
                          {}};
}

IslandActivity camera()
{
    return IslandActivity{islandActivityID::camera(),
                          IslandActivityKind::camera,
                          QString(),
                          std::nullopt,
                          QStringLiteral("camera-web"),
                          true,
                          {}};
}

// isPersistent is false and every call gets a new id, so two reports of the same device never
// replace each other by id. The manager removes them by kind.
IslandActivity audioDevice(const QString &name)
{
    // The device's own name; "… connected" is worded when shown.
    return IslandActivity{QUuid::createUuid().toString(QUuid::WithoutBraces),
                          IslandActivityKind::audioDevice,
                          name,
                          std::nullopt,
                          QStringLiteral("audio-headphones"),
                          false,
                          {}};
}

IslandActivity media(const std::optional<QString> &title, const std::optional<QString> &artist,
                     bool playing)
{
    // The shared fixed id makes a track change or a pause replace the existing media activity
    // rather than add one. Only the title, subtitle and icon change.
    return IslandActivity{islandActivityID::media(),
                          IslandActivityKind::media,
                          title.value_or(QString()), // empty: worded when shown
                          artist,
                          playing ? QStringLiteral("media-playback-start")
                                  : QStringLiteral("media-playback-pause"),
                          true,
                          {}};
}

IslandActivity notification(const QString &title, const QString &body)
{
    // An empty body leaves the subtitle unset rather than holding an empty string.
    return IslandActivity{QUuid::createUuid().toString(QUuid::WithoutBraces),
                          IslandActivityKind::notification,
                          title,
                          body.isEmpty() ? std::nullopt : std::optional<QString>(body),
                          QStringLiteral("preferences-system-notifications"),
                          false,
                          {}};
}

} // namespace norv::islandActivities
