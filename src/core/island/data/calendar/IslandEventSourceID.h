#pragma once

#include "core/base/EnumNames.h"
#include "core/island/data/events/SystemEventProviderStatus.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace norv {

class DynamicIslandConfiguration;
class DynamicIslandStateManager;

inline namespace IslandEventSourceIDNames {
Q_NAMESPACE

/** The island's event sources as the settings screen lists them. */
enum class IslandEventSourceID {
    systemMetrics,
    microphone,
    camera,
    audioDevice,
    media,
    notification
};
Q_ENUM_NS(IslandEventSourceID)
} // namespace IslandEventSourceIDNames

inline constexpr std::array kAllIslandEventSourceIDs{
    IslandEventSourceID::systemMetrics, IslandEventSourceID::microphone,
    IslandEventSourceID::camera,        IslandEventSourceID::audioDevice,
    IslandEventSourceID::media,         IslandEventSourceID::notification};

/**
 * The catalogue's members. `statuses` is SystemEventManager::providerStatuses() (passed in so
 * that the catalogue does not start the platform backends).
 */
namespace islandEventSource {
/** "island.event." + raw value. */
QString localizationKey(IslandEventSourceID id);
/** "island.event." + raw value + ".note". */
QString statusNoteKey(IslandEventSourceID id);
/** None for systemMetrics, else the raw value. */
std::optional<QString> providerID(IslandEventSourceID id);
/** systemMetrics: supported, with its localized note; others: the row with the provider id. */
std::optional<SystemEventProviderStatus>
providerStatus(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses,
               const QLocale &locale);
/** The status's isSupported; true without a status. */
bool isImplemented(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses);
/** The status's limitation, else the localized status note. */
QString limitationText(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses,
                       const QLocale &locale);
/** false for an unsupported source, else the configuration's switch (its draft). */
bool isEnabled(IslandEventSourceID id, const QList<SystemEventProviderStatus> &statuses,
               const DynamicIslandConfiguration &configuration);
/**
 * Ignored for an unsupported source; otherwise writes the switch, and switching off clears
 * what the source has shown from `store`.
 */
void setEnabled(IslandEventSourceID id, bool enabled,
                const QList<SystemEventProviderStatus> &statuses,
                DynamicIslandConfiguration &configuration, DynamicIslandStateManager &store);
} // namespace islandEventSource

} // namespace norv
