/*
 * Words activities for a locale. title() and subtitle() map Norv's own kinds to localized keys and
 * fall back to the activity's own texts. worded() applies both to a copy, so texts already on
 * screen can be reworded after a language switch. Notifications pass through unchanged.
 */
#include "core/island/presentation/IslandActivityText.h"

#include "core/common/L10n.h"

namespace norv::islandActivityText {

namespace {

// Keys are Latin-1 literals, converted to QString before the L10n lookup.
QString tr(const char *key, const QLocale &locale)
{
    return L10n::tr(QString::fromLatin1(key), locale);
}

} // namespace

QString title(const IslandActivity &activity, const QLocale &locale)
{
    switch (activity.kind) {
    case IslandActivityKind::microphone:
        return tr("island.activity.microphone", locale);
    case IslandActivityKind::camera:
        return tr("island.activity.camera", locale);
    case IslandActivityKind::audioDevice:
        // The device name fills the format's placeholder. An empty name is replaced by the
        // localized unnamed text, so the sentence is never left without a name.
        return L10n::format(tr("island.activity.audioDevice", locale),
                            {activity.title.isEmpty()
                                 ? tr("island.activity.audioDevice.unnamed", locale)
                                 : activity.title},
                            locale);
    case IslandActivityKind::media:
        return activity.title.isEmpty() ? tr("island.activity.media.untitled", locale)
                                        : activity.title;
    case IslandActivityKind::notification:
        // A notification keeps the title it came with, returned below.
        break;
    }
    return activity.title;
}

std::optional<QString> subtitle(const IslandActivity &activity, const QLocale &locale)
{
    switch (activity.kind) {
    case IslandActivityKind::microphone:
        return tr("island.activity.microphone.detail", locale);
    case IslandActivityKind::camera:
        return tr("island.activity.camera.detail", locale);
    case IslandActivityKind::audioDevice:
    case IslandActivityKind::media:
    case IslandActivityKind::notification:
        break;
    }
    // Audio devices, media and notifications keep their own subtitle, which may be none.
    return activity.subtitle;
}

IslandActivity worded(IslandActivity activity, const QLocale &locale)
{
    // title() and subtitle() must both read the unmodified activity, so the title is held in a
    // local until the subtitle has been set.
    const QString shownTitle = title(activity, locale);
    activity.subtitle = subtitle(activity, locale);
    activity.title = shownTitle;
    return activity;
}

} // namespace norv::islandActivityText
