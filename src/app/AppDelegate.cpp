#include "app/AppDelegate.h"

#include "app/AppServices.h"
#include "core/base/NorvLogger.h"
#include "platform/linux/common/LoginItemService.h"

#include <QTimer>

namespace norv {

AppDelegate::AppDelegate(AppServices &services)
    : m_services(services)
{}

void AppDelegate::start()
{
    AppConfiguration &config = m_services.config;
    // 1. Values copied here into keys the configuration already loaded take effect next launch.
    switch (config.migrateLegacyDefaultsIfNeeded()) {
    case AppConfiguration::LegacyMigration::none:
        break;
    case AppConfiguration::LegacyMigration::copied:
        m_services.diagnostics.report(DiagnosticsLevel::info, NorvLogCategory::settings,
                                      QStringLiteral("diag.event.legacyCopied"));
        break;
    case AppConfiguration::LegacyMigration::partlyCopied:
        m_services.diagnostics.report(DiagnosticsLevel::error, NorvLogCategory::settings,
                                      QStringLiteral("diag.event.legacyPartlyCopied"));
        break;
    }
    // 2. The rest of the services, in AppServices' order: fans a run which died left under
    // manual control go back to their saved mode, the hot keys are registered, the island joins
    // the desktop and the input lock's countdown window waits for a lock.
    m_services.background();
    // 3. The automatic reclaim timer.
    const MemoryReclaimSettings reclaim =
        config.memoryReclaimSettingsSnapshot().toReclaimSettings();
    m_services.reclaim.syncAutoTimer(reclaim.reclaimEnabled && reclaim.autoReclaimEnabled,
                                     reclaim.intervalMinutes);
    // 4. Sampling at the configured interval.
    m_services.monitor.setUpdateInterval(config.monitorUpdateInterval());
    m_services.monitor.start();
    // 5. Activation policy: Linux has no Dock policy to set; the main window is a normal window.
    // An autostart entry from an earlier version opened the main window at login; it now
    // starts Norv hidden.
    if (config.launchAtLogin())
        LoginItemService::refresh(&m_services.diagnostics);

    // 6. Everything above must be in place before the launch task runs.
    QTimer::singleShot(0, [this] { runLaunchTask(); });
}

void AppDelegate::runLaunchTask()
{
    if (m_terminated)
        return;
    AppServices::Background &background = m_services.background();
    // 1-2. Island autostart and start.
    background.islandWiring.launch();
    // 3. The monitor side panel, shown or hidden by its settings.
    background.sidebar.applyConfiguration();
    if (m_openWindowAtLaunch)
        m_services.presenter.open(m_launchDestination);
    qCInfo(NorvLogger::log(NorvLogCategory::app), "Launch finished");
}

void AppDelegate::setLaunchWindow(bool open, std::optional<NorvDestination> destination)
{
    m_openWindowAtLaunch = open;
    m_launchDestination = destination;
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    return !m_services.config.runInBackground();
}

void AppDelegate::shutdown()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // 1. No input lock may outlive the process.
    m_services.inputLock.unlockAll();
    // 2. Every fan goes back to automatic control.
    if (m_services.hasBackground())
        m_services.background().fans.disableAllManualControl();
    // 3. Stop the island.
    m_services.island.stop();
    // 4. Close the side panel.
    if (m_services.hasBackground())
        m_services.background().sidebar.stop();
    // 5. Stop sampling; 6. stop the reclaim timer.
    m_services.monitor.stop();
    m_services.reclaim.syncAutoTimer(false, 0);
    // Nothing is written to the preferences store here: every setting was saved when it changed.
    qCInfo(NorvLogger::log(NorvLogCategory::app), "Termination steps finished");
}

} // namespace norv
