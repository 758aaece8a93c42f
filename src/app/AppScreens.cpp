#include "app/AppScreens.h"
#include "app/AppServices.h"

#include "core/base/Clock.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/DiagnosticsReport.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/diagnostics/ReportingProcessSignaller.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/SystemEventManager.h"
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

SettingsView::Services settingsServices(AppServices &all)
{
    AppServices *app = &all;
    AppServices::Background &background = all.background();
    SettingsView::Services services;
    services.config = &all.config;
    services.shortcuts = &background.shortcuts;
    services.applyLoginItem = [app](bool enabled) {
        LoginItemService::apply(enabled, &app->diagnostics);
    };
    services.setSamplerInterval = [app](double seconds) {
        app->monitor.setUpdateInterval(seconds);
    };
    services.states = &all.moduleStates;
    // The panel itself follows its setting (AppServices::Background); only a new edge needs a
    // word.
    MonitorSidebarController *sidebar = &background.sidebar;
    services.repositionSidePanel = [sidebar] { sidebar->reposition(); };
    services.permissionRows = [] {
        QList<SettingsView::PermissionRow> rows;
        for (PermissionKind kind : kAllPermissionKinds) {
            rows.append({toString(kind), permissionTitleKey(kind), permissionPurposeKey(kind)});
        }
        return rows;
    };
    services.openPermissionHelp = [app](const QString &id) {
        if (const auto kind = enumFromString<PermissionKind>(id))
            PermissionManager(*app->permissions).openSettings(*kind);
    };
    services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
    return services;
}

} // namespace

ScreenFactory appScreenFactory(AppServices &services)
{
    // Lambdas kept by screens hold pointers: AppServices outlives every screen.
    return [app = &services](NorvDestination destination,
                             const std::function<void(NorvDestination)> &navigate,
                             const QLocale &locale, QWidget *parent) -> QWidget * {
        AppServices &all = *app;
        DynamicIslandController *island = &all.island;
        switch (destination) {
        case NorvDestination::overview: {
            // The first screen: it holds only first-tier services, none of them started yet.
            OverviewView::Services services;
            services.monitor = &all.monitor;
            services.states = &all.moduleStates;
            services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
            return new OverviewView(std::move(services), navigate, locale, parent);
        }
        case NorvDestination::smartCleaner: {
            AppServices::Background &background = all.background();
            return new CleanerView(background.cleaner, background.cleanerHistory, all.store, locale,
                                   Clock::system(), parent);
        }
        case NorvDestination::deviceControl:
            return new DeviceControlView(
                all.inputLock, all.config, locale,
                [app] { PermissionManager(*app->permissions).openDeviceControlSettings(); },
                parent);
        case NorvDestination::diagnostics: {
            DiagnosticsView::Services services;
            services.store = &all.diagnostics;
            services.states = &all.moduleStates;
            services.reportState = [app, locale] {
                DiagnosticsReport report =
                    DiagnosticsReport::state(app->moduleStates, app->config, locale);
                report.generated = Clock::system().now();
                report.entries = app->diagnostics.entries();
                return report;
            };
            services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
            return new DiagnosticsView(std::move(services), locale, parent);
        }
        case NorvDestination::settings:
            return new SettingsView(settingsServices(all), locale, parent);
        case NorvDestination::systemMonitor: {
            SystemMonitorView::Services services;
            services.monitor = &all.monitor;
            services.fans = &all.background().fans;
            services.reclaim = &all.reclaim;
            services.config = &all.config;
            services.signaller = std::make_shared<ReportingProcessSignaller>(
                std::make_shared<LinuxProcessSignaller>(), all.diagnostics);
            return new SystemMonitorView(std::move(services), locale, parent);
        }
        case NorvDestination::dynamicIsland: {
            AppServices::Background &background = all.background();
            AppServices::IslandData &data = all.islandData();
            DynamicIslandSettingsView::Services services;
            services.island = &all.islandConfig;
            services.appConfig = &all.config;
            services.activities = &data.activities;
            // Asked for on the screen's first turn of the event loop, never while it is built.
            SystemEventManager *events = &data.systemEventManager;
            services.providerStatuses = [events] { return events->providerStatuses(); };
            services.watchProviderStatuses = [events](QObject *receiver,
                                                      std::function<void()> changed) {
                QObject::connect(events, &SystemEventManager::providerStatusesChanged, receiver,
                                 [changed] { changed(); });
            };
            IslandCalendarReader *calendar = &data.calendar;
            services.calendars.found = [] {
                return IslandCalendarReader::sourceFiles(
                    QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), {});
            };
            services.calendars.added = [calendar] { return calendar->userSources(); };
            services.calendars.choose = [calendar, locale] {
                const QStringList paths =
                    IslandCalendarChooser::choose(QApplication::activeWindow(), locale);
                if (!paths.isEmpty())
                    calendar->requestAccessAndReload(paths);
            };
            services.calendars.remove = [calendar](const QString &path) {
                calendar->removeSourceAndReload(path);
            };
            services.calendars.watch = [calendar](QObject *receiver,
                                                  std::function<void()> changed) {
                QObject::connect(calendar, &IslandCalendarReader::reloaded, receiver,
                                 [changed] { changed(); });
            };
            services.screens = ScreenList::available();
            services.isRunning = [island] { return island->isRunning(); };
            services.applySettingsChange = [island] { island->applySettingsChange(); };
            services.watchRunning = [island](QObject *receiver, std::function<void()> changed) {
                QObject::connect(island, &DynamicIslandController::runningChanged, receiver,
                                 [changed] { changed(); });
            };
            DynamicIslandPreview::Services preview;
            IslandWiring *wiring = &background.islandWiring;
            preview.view = wiring->viewServices();
            preview.reduceMotion = [wiring] { return wiring->reduceMotion(); };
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
