#include "app/AppScreens.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/permissions/PermissionKind.h"
#include "core/permissions/PermissionManager.h"
#include "core/settings/AppConfiguration.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/common/LinuxMachineFacts.h"
#include "platform/linux/common/LoginItemService.h"
#include "ui/cleaner/CleanerView.h"
#include "ui/devicecontrol/DeviceControlView.h"
#include "ui/diagnostics/DiagnosticsView.h"
#include "ui/settings/SettingsView.h"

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
    // The side panel hooks join with the side panel controller.
    services.permissionRows = [] {
        QList<SettingsView::PermissionRow> rows;
        for (PermissionKind kind : kAllPermissionKinds) {
            rows.append({toString(kind), permissionTitle(kind), permissionRussianTitle(kind),
                         permissionPurpose(kind)});
        }
        return rows;
    };
    services.openPermissionHelp = [](const QString &id) {
        if (const auto kind = permissionKindFromString(id))
            PermissionManager().openSettings(*kind);
    };
    services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
    return services;
}

} // namespace

ScreenFactory appScreenFactory()
{
    return [](NorvDestination destination, const std::function<void(NorvDestination)> &,
              const QLocale &locale, QWidget *parent) -> QWidget * {
        switch (destination) {
        case NorvDestination::smartCleaner:
            return new CleanerView(CleanerEngine::shared(), CleanerHistoryStore::shared(), locale,
                                   parent);
        case NorvDestination::deviceControl:
            return new DeviceControlView(
                InputLockService::shared(), locale,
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
        default:
            // The other tools arrive with their own screens; until then the router shows a
            // placeholder that says so.
            return nullptr;
        }
    };
}

} // namespace norv
