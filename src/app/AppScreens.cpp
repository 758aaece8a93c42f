#include "app/AppScreens.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/permissions/PermissionManager.h"
#include "platform/linux/common/LinuxMachineFacts.h"
#include "ui/cleaner/CleanerView.h"
#include "ui/devicecontrol/DeviceControlView.h"
#include "ui/diagnostics/DiagnosticsView.h"

namespace norv {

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
        default:
            // The other tools arrive with their own screens; until then the router shows a
            // placeholder that says so.
            return nullptr;
        }
    };
}

} // namespace norv
