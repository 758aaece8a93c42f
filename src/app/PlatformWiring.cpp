#include "app/PlatformWiring.h"

#include "core/devicecontrol/DeviceControlPlatform.h"
#include "core/permissions/PermissionBackend.h"
#include "platform/linux/common/X11DesktopHints.h"
#include "platform/linux/devicecontrol/EvdevEventTap.h"
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"
#include "platform/linux/permissions/LinuxPermissionBackend.h"
#include "ui/monitor/sidebar/MonitorSidebarController.h"

#include <QWidget>

#include <memory>

namespace norv {

void installPlatformBackends()
{
    PermissionBackend::install(std::make_shared<LinuxPermissionBackend>());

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
