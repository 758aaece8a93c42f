/*
 * Builds the overview's four module rows in a fixed order, combining the configuration's switches
 * with the running states the caller passes in.
 */
#include "core/common/ModuleRuntimeRow.h"

#include "core/settings/AppConfiguration.h"

namespace norv {

QList<ModuleRuntimeRow> ModuleRuntimeRow::overviewRows(const AppConfiguration &config,
                                                       bool monitorRunning, bool islandRunning,
                                                       bool deviceLockActive)
{
    // The cleaner has no separate running state here, so its row reports it active exactly when it
    // is enabled.
    const bool cleanerOn = config.isModuleEnabled(NorvModuleID::smartCleaner);
    return {
        {NorvModuleID::smartCleaner, cleanerOn, cleanerOn, NorvDestination::smartCleaner},
        {NorvModuleID::systemMonitor, config.isModuleEnabled(NorvModuleID::systemMonitor),
         monitorRunning, NorvDestination::systemMonitor},
        {NorvModuleID::deviceControl, config.isModuleEnabled(NorvModuleID::deviceControl),
         deviceLockActive, NorvDestination::deviceControl},
        {NorvModuleID::dynamicIsland, config.dynamicIslandEnabled(), islandRunning,
         NorvDestination::dynamicIsland},
    };
}

} // namespace norv
