#include "core/island/data/events/IslandActivitySources.h"

#include <QUuid>

namespace norv::islandActivities {

IslandActivity microphone()
{
    return IslandActivity{islandActivityID::microphone(),
                          IslandActivityKind::microphone,
                          QStringLiteral("Microphone in use"),
                          QStringLiteral("Default input active"),
                          QStringLiteral("audio-input-microphone"),
                          true,
                          {}};
}

IslandActivity camera()
{
    return IslandActivity{islandActivityID::camera(),
                          IslandActivityKind::camera,
                          QStringLiteral("Camera in use"),
                          QStringLiteral("Camera device active"),
                          QStringLiteral("camera-web"),
                          true,
                          {}};
}

IslandActivity audioDevice(const QString &name)
{
    const QString shown = name.isEmpty() ? QStringLiteral("Audio device") : name;
    return IslandActivity{QUuid::createUuid().toString(QUuid::WithoutBraces),
                          IslandActivityKind::audioDevice,
                          shown + QStringLiteral(" connected"),
                          std::nullopt,
                          QStringLiteral("audio-headphones"),
                          false,
                          {}};
}

IslandActivity media(const std::optional<QString> &title, const std::optional<QString> &artist,
                     bool playing)
{
    return IslandActivity{islandActivityID::media(),
                          IslandActivityKind::media,
                          title && !title->isEmpty() ? *title : QStringLiteral("Now Playing"),
                          artist,
                          playing ? QStringLiteral("media-playback-start")
                                  : QStringLiteral("media-playback-pause"),
                          true,
                          {}};
}

IslandActivity notification(const QString &title, const QString &body)
{
    return IslandActivity{QUuid::createUuid().toString(QUuid::WithoutBraces),
                          IslandActivityKind::notification,
                          title,
                          body.isEmpty() ? std::nullopt : std::optional<QString>(body),
                          QStringLiteral("preferences-system-notifications"),
                          false,
                          {}};
}

} // namespace norv::islandActivities
