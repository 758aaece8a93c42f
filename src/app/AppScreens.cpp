#include "app/AppScreens.h"
#include "app/IslandWiring.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/common/Clock.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/data/DynamicIslandStateManager.h"
#include "core/island/data/IslandCalendarReader.h"
#include "core/island/data/SystemEventManager.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/permissions/PermissionKind.h"
#include "core/permissions/PermissionManager.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/common/LinuxMachineFacts.h"
#include "platform/linux/common/LoginItemService.h"
#include "platform/linux/monitor/LinuxProcessSignaller.h"
#include "ui/cleaner/CleanerView.h"
#include "ui/common/ScreenList.h"
#include "ui/devicecontrol/DeviceControlView.h"
#include "ui/diagnostics/DiagnosticsView.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/islandsettings/DynamicIslandSettingsView.h"
#include "ui/islandsettings/IslandCalendarChooser.h"
#include "ui/monitor/screen/SystemMonitorView.h"
#include "ui/monitor/sidebar/MonitorSidebarController.h"
#include "ui/overview/OverviewView.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QStandardPaths>

namespace norv {

namespace {

SettingsView::Services settingsServices()
{
    SettingsView::Services services;
    services.config = &AppConfiguration::shared();
    services.shortcuts = &GlobalShortcutManager::shared();
    services.applyLoginItem = [](bool enabled) { LoginItemService::apply(enabled); };
    services.setSamplerInterval = [](double seconds) {
        SystemMonitorService::shared().setUpdateInterval(seconds);
    };
    services.showSidePanel = [] { MonitorSidebarController::shared().show(); };
    services.hideSidePanel = [] { MonitorSidebarController::shared().hide(); };
    services.repositionSidePanel = [] { MonitorSidebarController::shared().reposition(); };
    services.permissionRows = [] {
        QList<SettingsView::PermissionRow> rows;
        for (PermissionKind kind : kAllPermissionKinds) {
            rows.append({toString(kind), permissionTitle(kind), permissionRussianTitle(kind),
                         permissionPurpose(kind)});
        }
        return rows;
    };
    services.openPermissionHelp = [](const QString &id) {
        if (const auto kind = enumFromString<PermissionKind>(id))
            PermissionManager().openSettings(*kind);
    };
    services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
    return services;
}

} // namespace

ScreenFactory appScreenFactory()
{
    return [](NorvDestination destination, const std::function<void(NorvDestination)> &navigate,
              const QLocale &locale, QWidget *parent) -> QWidget * {
        switch (destination) {
        case NorvDestination::overview: {
            OverviewView::Services services;
            services.monitor = &SystemMonitorService::shared();
            services.config = &AppConfiguration::shared();
            services.island = &DynamicIslandConfiguration::shared();
            services.inputLock = &InputLockService::shared();
            services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
            // The page asks for the controller only from queued refreshes, which run after the
            // launch has handed the controller its Linux backends.
            services.islandRunning = [] { return DynamicIslandController::shared().isRunning(); };
            services.watchIslandRunning = [](QObject *receiver, std::function<void()> changed) {
                QObject::connect(&DynamicIslandController::shared(),
                                 &DynamicIslandController::runningChanged, receiver,
                                 [changed] { changed(); });
            };
            // The controller picks up the Linux backends, wake and desktop signals however it
            // was first created (see IslandWiring::install).
            services.applyIslandSettingsChange = [] {
                DynamicIslandController::shared().applySettingsChange();
            };
            return new OverviewView(std::move(services), navigate, locale, parent);
        }
        case NorvDestination::smartCleaner:
            return new CleanerView(CleanerEngine::shared(), CleanerHistoryStore::shared(),
                                   PreferencesStore::standard(), locale, Clock::system(), parent);
        case NorvDestination::deviceControl:
            return new DeviceControlView(
                InputLockService::shared(), AppConfiguration::shared(), locale,
                [] { PermissionManager().openDeviceControlSettings(); }, parent);
        case NorvDestination::diagnostics: {
            DiagnosticsView::Services services;
            services.store = &DiagnosticsStore::shared();
            services.monitorRunning = [] { return SystemMonitorService::shared().isRunning(); };
            services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
            return new DiagnosticsView(std::move(services), locale, parent);
        }
        case NorvDestination::settings:
            return new SettingsView(settingsServices(), locale, parent);
        case NorvDestination::systemMonitor: {
            SystemMonitorView::Services services;
            services.monitor = &SystemMonitorService::shared();
            services.fans = &FanControlService::shared();
            services.reclaim = &MemoryReclaimService::shared();
            services.config = &AppConfiguration::shared();
            services.signaller = std::make_shared<LinuxProcessSignaller>();
            return new SystemMonitorView(std::move(services), locale, parent);
        }
        case NorvDestination::dynamicIsland: {
            DynamicIslandSettingsView::Services services;
            services.island = &DynamicIslandConfiguration::shared();
            services.appConfig = &AppConfiguration::shared();
            services.activities = &DynamicIslandStateManager::shared();
            // Asked for on the screen's first turn of the event loop, never while it is built.
            services.providerStatuses = [] {
                return SystemEventManager::shared().providerStatuses();
            };
            services.watchProviderStatuses = [](QObject *receiver, std::function<void()> changed) {
                QObject::connect(&SystemEventManager::shared(),
                                 &SystemEventManager::providerStatusesChanged, receiver,
                                 [changed] { changed(); });
            };
            services.calendars.found = [] {
                return IslandCalendarReader::sourceFiles(
                    QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), {});
            };
            services.calendars.added = [] { return IslandCalendarReader::shared().userSources(); };
            services.calendars.choose = [locale] {
                const QStringList paths =
                    IslandCalendarChooser::choose(QApplication::activeWindow(), locale);
                if (!paths.isEmpty())
                    IslandCalendarReader::shared().requestAccessAndReload(paths);
            };
            services.calendars.remove = [](const QString &path) {
                IslandCalendarReader::shared().removeSourceAndReload(path);
            };
            services.calendars.watch = [](QObject *receiver, std::function<void()> changed) {
                QObject::connect(&IslandCalendarReader::shared(), &IslandCalendarReader::reloaded,
                                 receiver, [changed] { changed(); });
            };
            services.screens = ScreenList::available();
            services.isRunning = [] { return DynamicIslandController::shared().isRunning(); };
            services.applySettingsChange = [] {
                DynamicIslandController::shared().applySettingsChange();
            };
            services.watchRunning = [](QObject *receiver, std::function<void()> changed) {
                QObject::connect(&DynamicIslandController::shared(),
                                 &DynamicIslandController::runningChanged, receiver,
                                 [changed] { changed(); });
            };
            DynamicIslandPreview::Services preview;
            preview.view = IslandWiring::viewServices();
            preview.reduceMotion = [] { return IslandAnimationPolicy::shared().reduceMotion(); };
            services.preview = std::move(preview);
            return new DynamicIslandSettingsView(std::move(services), locale, parent);
        }
        default:
            // The other tools arrive with their own screens; until then the router shows a
            // placeholder that says so.
            return nullptr;
        }
    };
}

} // namespace norv
