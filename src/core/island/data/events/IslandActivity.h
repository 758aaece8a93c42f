#pragma once

#include "core/island/data/events/IslandActivityKind.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace norv {

/**
 * One thing the island shows: a persistent activity (microphone in use, the track that plays),
 * kept while its condition lasts, or a one-off banner (a new audio output, a notification).
 * Compared field by field, the date included.
 */
struct IslandActivity
{
    /** Fixed for persistent activities ("microphone.active"), a fresh UUID for banners. */
    QString id;
    IslandActivityKind kind = IslandActivityKind::notification;
    QString title;
    std::optional<QString> subtitle;
    /** Freedesktop icon name, for example "audio-input-microphone". */
    QString iconName;
    bool isPersistent = false;
    /** When it was last reported. */
    QDateTime activatedAt;

    friend bool operator==(const IslandActivity &, const IslandActivity &) = default;
};

/** The fixed ids of the persistent activities. */
namespace islandActivityID {
inline QString microphone()
{
    return QStringLiteral("microphone.active");
}
inline QString camera()
{
    return QStringLiteral("camera.active");
}
inline QString media()
{
    return QStringLiteral("media.nowplaying");
}
} // namespace islandActivityID

} // namespace norv
