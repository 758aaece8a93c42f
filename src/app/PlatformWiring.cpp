#include "app/PlatformWiring.h"

#include "core/devicecontrol/DeviceControlPlatform.h"
#include "core/permissions/PermissionBackend.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/SettingsEnums.h"
#include "platform/linux/common/X11DesktopHints.h"
#include "platform/linux/devicecontrol/EvdevEventTap.h"
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"
#include "platform/linux/permissions/LinuxPermissionBackend.h"
#include "ui/monitor/sidebar/MonitorSidebarController.h"
#include "ui/permissions/PermissionHelpDialog.h"

#include <QWidget>

#include <memory>

namespace norv {

void installPlatformBackends()
{
    LinuxPermissionBackend::Options permissions = LinuxPermissionBackend::systemOptions();
    // Where no opener can show the help page, Norv shows the same help itself.
    permissions.showHelp = [](PermissionKind kind) {
        PermissionHelpDialog::present(kind, locale(AppConfiguration::shared().language()));
    };
    PermissionBackend::install(std::make_shared<LinuxPermissionBackend>(std::move(permissions)));

    EvdevEventTap::Options tap;
    tap.passThrough = std::make_shared<UinputPassThroughFactory>();
    DeviceControlPlatform::install(std::make_shared<EvdevEventTapFactory>(tap));

    // The monitor side panel stays on every desktop, which Qt has no window flag for.
    MonitorSidebarController::setSharedPanelPreparer([](QWidget *panel) {
        panel->winId();
        X11DesktopHints::keepOnEveryDesktop(panel->windowHandle());
    });
}

} // namespace norv
