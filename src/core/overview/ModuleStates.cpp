#include "core/overview/ModuleStates.h"

#include "core/devicecontrol/InputLockService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"

#include <QCoreApplication>
#include <QTimer>

namespace norv {

ModuleStates::ModuleStates(AppConfiguration &config, DynamicIslandConfiguration &island,
                           SystemMonitorService *monitor, InputLockService *inputLock,
                           IslandLink islandLink, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_island(island)
    , m_monitor(monitor)
    , m_inputLock(inputLock)
    , m_islandLink(std::move(islandLink))
{
    connect(&m_config, &AppConfiguration::dynamicIslandEnabledChanged, this,
            [this] { emit changed(NorvModuleID::dynamicIsland); });
    if (m_monitor) {
        connect(m_monitor, &SystemMonitorService::runningChanged, this,
                [this] { emit changed(NorvModuleID::systemMonitor); });
    }
    if (m_inputLock) {
        const auto lockChanged = [this] { emit changed(NorvModuleID::deviceControl); };
        connect(m_inputLock, &InputLockService::keyboardLockedChanged, this, lockChanged);
        connect(m_inputLock, &InputLockService::trackpadLockedChanged, this, lockChanged);
    }
}

bool ModuleStates::isEnabled(NorvModuleID id) const
{
    // The island's module switch is its applied enabled flag: one value, whoever shows it.
    if (id == NorvModuleID::dynamicIsland)
        return m_config.dynamicIslandEnabled();
    return m_config.isModuleEnabled(id);
}

bool ModuleStates::isActive(NorvModuleID id) const
{
    switch (id) {
    case NorvModuleID::systemMonitor:
        return m_monitor && m_monitor->isRunning();
    case NorvModuleID::deviceControl:
        return deviceLockActive();
    case NorvModuleID::dynamicIsland:
        return islandRunning();
    case NorvModuleID::smartCleaner:
    case NorvModuleID::diagnostics:
        break;
    }
    return isEnabled(id);
}

void ModuleStates::setEnabled(NorvModuleID id, bool on)
{
    if (id != NorvModuleID::dynamicIsland) {
        if (m_config.isModuleEnabled(id) == on)
            return;
        m_config.setModuleEnabled(id, on);
        emit changed(id);
        return;
    }
    m_config.setDynamicIslandEnabled(on);
    // Without live apply the write above only reaches the draft; applying it (and whatever else
    // is pending, as the island screen's own switch does) keeps the switch, the applied setting
    // and the island in agreement.
    if (!m_island.liveApplyEnabled())
        m_island.applyPendingChanges();
    // Queued on the application rather than on the caller, so it still runs when the screen that
    // asked is discarded right after the click.
    if (auto follow = m_islandLink.follow)
        QTimer::singleShot(0, QCoreApplication::instance(), [follow] { follow(); });
}

QList<ModuleRuntimeRow> ModuleStates::overviewRows() const
{
    return ModuleRuntimeRow::overviewRows(m_config, isActive(NorvModuleID::systemMonitor),
                                          islandRunning(), deviceLockActive());
}

void ModuleStates::islandRunningChanged()
{
    emit changed(NorvModuleID::dynamicIsland);
}

bool ModuleStates::deviceLockActive() const
{
    return m_inputLock && (m_inputLock->keyboardLocked() || m_inputLock->trackpadLocked());
}

bool ModuleStates::islandRunning() const
{
    return m_islandLink.running && m_islandLink.running();
}

} // namespace norv
