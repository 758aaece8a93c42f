#include "app/AppDelegate.h"
#include "app/IslandWiring.h"

#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/common/NavigationState.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/NorvLogger.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/monitor/MemoryReclaimCoordinator.h"
#include "platform/linux/shortcuts/HotKeyBackendFactory.h"
#include "ui/devicecontrol/InputLockOverlay.h"
#include "ui/monitor/sidebar/MonitorSidebarController.h"
#include "ui/shell/MainWindowPresenter.h"
#include "ui/shortcuts/NorvShortcutRouter.h"

#include <QTimer>

namespace norv {

AppDelegate::AppDelegate(AppConfiguration &config, NavigationState &navigation)
    : m_config(config)
    , m_navigation(navigation)
{}

void AppDelegate::applicationDidFinishLaunching()
{
    // 1. Values copied here into keys the configuration already loaded take effect next launch.
    m_config.migrateLegacyDefaultsIfNeeded();
    // Fans that a run which died left under manual control go back to their saved mode now,
    // before any window opens; creating the fan service does that.
    FanControlService::shared();

    // 2. The reclaim service reads its settings from the configuration and reports when done.
    MemoryReclaimCoordinator::install(MemoryReclaimService::shared(), m_config);
    // 3. The automatic reclaim timer.
    const MemoryReclaimSettings reclaim =
        m_config.memoryReclaimSettingsSnapshot().toReclaimSettings();
    MemoryReclaimService::shared().syncAutoTimer(
        reclaim.reclaimEnabled && reclaim.autoReclaimEnabled, reclaim.intervalMinutes);
    // 4. Sampling at the configured interval.
    SystemMonitorService::shared().setUpdateInterval(m_config.monitorUpdateInterval());
    SystemMonitorService::shared().start();
    // 5. Creating the manager registers the hot keys; the router then acts on them.
    GlobalShortcutManager::setSharedBackendFactory([] { return createHotKeyBackend(); });
    GlobalShortcutManager::shared();
    NorvShortcutRouter::Collaborators routes;
    routes.startCleanerScan = [] {
        const auto all = cleaner::allCases();
        return CleanerEngine::shared().scan(QSet<CleanerCategory>(all.begin(), all.end())) ==
               CleanerEngine::ScanRequest::started;
    };
    routes.toggleMonitorSidebar = [] { MonitorSidebarController::shared().toggle(); };
    NorvShortcutRouter::shared().setCollaborators(std::move(routes));
    // The island answers its two shortcuts itself, on the Linux backends installed here.
    IslandWiring::install();
    IslandWiring::connectShortcuts(GlobalShortcutManager::shared());
    // 6. Activation policy: Linux has no Dock policy to set; the main window is a normal window.
    // The countdown window of the input lock shows itself while a lock holds a device.
    new InputLockOverlay(InputLockService::shared(), locale(m_config.language()));

    // 7. Everything above must be in place before the launch task runs.
    QTimer::singleShot(0, [this] { runLaunchTask(); });
}

void AppDelegate::runLaunchTask()
{
    // 1-2. Island autostart and start.
    IslandWiring::launch(m_config);
    // 3. The monitor side panel, shown or hidden by its settings.
    MonitorSidebarController::shared().applyConfiguration();
    MainWindowPresenter::shared().open(std::nullopt);
    qCInfo(NorvLogger::log(NorvLogCategory::app), "Launch finished");
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    return !m_config.runInBackground();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // 1. No input lock may outlive the process.
    InputLockService::shared().unlockAll();
    // 2. Every fan goes back to automatic control.
    FanControlService::shared().disableAllManualControl();
    // 3. Stop the island.
    IslandWiring::terminate();
    // 4. Close the side panel.
    MonitorSidebarController::shared().stop();
    // 5. Stop sampling; 6. stop the reclaim timer.
    SystemMonitorService::shared().stop();
    MemoryReclaimService::shared().syncAutoTimer(false, 0);
    // Nothing is written to the preferences store here: every setting was saved when it changed.
    qCInfo(NorvLogger::log(NorvLogCategory::app), "Termination steps finished");
}

} // namespace norv
