/*
 * Maps a presentation mode to what the island card holds. idle gives the pill, the nook modes give
 * the nook, and the device modes give a card built by card(). notification shows live or sample
 * texts, and multiple lists the worded persistent activities. Only idle reads integratesNotch,
 * only notification reads the banner, and only multiple reads the persistent list.
 */
#include "core/island/presentation/IslandModeContent.h"

#include "core/common/L10n.h"
#include "core/island/presentation/IslandActivityText.h"

namespace norv {

namespace {

// Device cards share one kind, a fixed symbol name and a title looked up by key. Their body and
// rows stay empty.
IslandModeContent card(const QString &symbol, const QString &titleKey, const QLocale &locale)
{
    IslandModeContent content;
    content.kind = IslandModeContent::Kind::deviceCard;
    content.symbol = symbol;
    content.title = L10n::tr(titleKey, locale);
    return content;
}

} // namespace

IslandModeContent IslandModeContent::of(IslandPresentationMode mode, const QLocale &locale,
                                        bool integratesNotch,
                                        const QList<IslandActivity> &persistent,
                                        const std::optional<IslandActivity> &banner,
                                        bool liveBanner)
{
    IslandModeContent content;
    switch (mode) {
    case IslandPresentationMode::idle:
        content.kind = Kind::compactPill;
        // Other modes leave floatingBelowNotch false, including device cards, since card() returns
        // fresh content.
        content.floatingBelowNotch = integratesNotch;
        break;
    case IslandPresentationMode::hover:
    case IslandPresentationMode::expanded:
    case IslandPresentationMode::music:
        content.kind = Kind::nook;
        break;
    case IslandPresentationMode::mic:
        // Assigning the card replaces the default content as a whole.
        content = card(QStringLiteral("audio-input-microphone"),
                       QStringLiteral("island.preview.mode.mic"), locale);
        break;
    case IslandPresentationMode::camera:
        content = card(QStringLiteral("camera-web"), QStringLiteral("island.preview.mode.camera"),
                       locale);
        break;
    case IslandPresentationMode::headphones:
        content = card(QStringLiteral("audio-headphones"),
                       QStringLiteral("island.preview.mode.headphones"), locale);
        break;
    case IslandPresentationMode::notification:
        content.kind = Kind::notificationCard;
        content.symbol = QStringLiteral("preferences-system-notifications");
        // The live island shows the notification that opened the card; the preview (and a card
        // without a banner) keeps the fixed sample texts.
        if (liveBanner && banner && banner->kind == IslandActivityKind::notification) {
            content.title = banner->title;
            content.body = banner->subtitle.value_or(QString());
        } else {
            content.title = L10n::tr(QStringLiteral("island.preview.notification.title"), locale);
            content.body = L10n::tr(QStringLiteral("island.preview.notification.body"), locale);
        }
        break;
    case IslandPresentationMode::multiple:
        content.kind = Kind::activityList;
        for (const IslandActivity &activity : persistent)
            content.rows.append(islandActivityText::worded(activity, locale));
        break;
    }
    return content;
}

} // namespace norv
