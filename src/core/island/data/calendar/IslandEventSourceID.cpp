/*
 * Maps each island event source to its localization keys, its provider status and its on/off
 * setting. systemMetrics has no provider and always gets a supported status whose note is its own
 * translated text. Any other source is looked up by id among the given statuses, and one that is
 * absent counts as implemented. isEnabled and setEnabled both refuse sources marked unsupported,
 * and setEnabled also clears what a disabled source left on the island.
 */
#include "core/island/data/calendar/IslandEventSourceID.h"

#include "core/common/L10n.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/settings/DynamicIslandConfiguration.h"

namespace norv {

namespace islandEventSource {

QString localizationKey(IslandEventSourceID id)
{
    return QStringLiteral("island.event.") + toString(id);
}

QString statusNoteKey(IslandEventSourceID id)
{
    return localizationKey(id) + QStringLiteral(".note");
}

std::optional<QString> providerID(IslandEventSourceID id)
{
    if (id == IslandEventSourceID::systemMetrics)
        return std::nullopt;
    return toString(id);
}

std::optional<SystemEventProviderStatus>
providerStatus(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses,
               const QLocale &locale)
{
    const std::optional<QString> provider = providerID(id);
    if (!provider) {
        return SystemEventProviderStatus{QStringLiteral("systemMetrics"), true,
                                         L10n::tr(statusNoteKey(id), locale)};
    }
    // The first status with a matching id wins; no match gives nullopt.
    for (const SystemEventProviderStatus &status : statuses) {
        if (status.id == *provider)
            return status;
    }
    return std::nullopt;
}

bool isImplemented(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses)
{
    const std::optional<SystemEventProviderStatus> status =
        providerStatus(id, statuses, QLocale::c());
    return status ? status->isSupported : true;
}

QString limitationText(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses,
                       const QLocale &locale)
{
    const std::optional<SystemEventProviderStatus> status = providerStatus(id, statuses, locale);
    // A status's limitation is used as a translation key; without one, including a source with no
    // status at all, the source's own note key is used.
    if (status && status->limitation)
        return L10n::tr(*status->limitation, locale);
    return L10n::tr(statusNoteKey(id), locale);
}

bool isEnabled(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses,
               const DynamicIslandConfiguration &configuration)
{
    if (!isImplemented(id, statuses))
        return false;
    switch (id) {
    case IslandEventSourceID::systemMetrics:
        return configuration.islandEventSystemMetricsEnabled();
    case IslandEventSourceID::microphone:
        return configuration.islandEventMicrophoneEnabled();
    case IslandEventSourceID::camera:
        return configuration.islandEventCameraEnabled();
    case IslandEventSourceID::audioDevice:
        return configuration.islandEventAudioDeviceEnabled();
    case IslandEventSourceID::media:
        return configuration.islandEventMediaEnabled();
    case IslandEventSourceID::notification:
        return configuration.islandEventNotificationsEnabled();
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return false;
}

void setEnabled(IslandEventSourceID id, bool enabled,
                const QList<SystemEventProviderStatus> &statuses,
                DynamicIslandConfiguration &configuration, DynamicIslandStateManager &store)
{
    // An unsupported source's stored setting stays as it was.
    if (!isImplemented(id, statuses))
        return;
    switch (id) {
    case IslandEventSourceID::systemMetrics:
        configuration.setIslandEventSystemMetricsEnabled(enabled);
        break;
    case IslandEventSourceID::microphone:
        configuration.setIslandEventMicrophoneEnabled(enabled);
        // Disabling clears the source's current island activity at once: persistent ones are
        // upserted as nothing under their id, audio devices are removed by kind and notifications
        // by dismissing the transient one. Enabling adds nothing here.
        if (!enabled)
            store.upsertPersistent(std::nullopt, islandActivityID::microphone());
        break;
    case IslandEventSourceID::camera:
        configuration.setIslandEventCameraEnabled(enabled);
        if (!enabled)
            store.upsertPersistent(std::nullopt, islandActivityID::camera());
        break;
    case IslandEventSourceID::audioDevice:
        configuration.setIslandEventAudioDeviceEnabled(enabled);
        if (!enabled)
            store.removeActivities(IslandActivityKind::audioDevice);
        break;
    case IslandEventSourceID::media:
        configuration.setIslandEventMediaEnabled(enabled);
        if (!enabled)
            store.upsertPersistent(std::nullopt, islandActivityID::media());
        break;
    case IslandEventSourceID::notification:
        configuration.setIslandEventNotificationsEnabled(enabled);
        if (!enabled)
            store.dismissTransient();
        break;
    }
}

} // namespace islandEventSource
} // namespace norv
