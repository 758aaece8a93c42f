// The process-wide monitor services, built on the Linux backends. Their declarations live with
// the services in core; the definitions live here because only this layer knows the backends.

#include "core/common/Clock.h"
#include "core/common/TimerScheduler.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/monitor/FanGuard.h"
#include "platform/linux/monitor/HwmonSMCClient.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"
#include "platform/linux/monitor/LinuxReclaimExecutor.h"

#include <QLocale>

namespace norv {

namespace {

FanGuard &sharedFanGuard()
{
    static FanGuard guard;
    return guard;
}

HwmonSMCClient &sharedSMCClient()
{
    // NORV_HWMON_ROOT points the sensors and fans at a captured /sys tree, as "norv fans --root".
    static HwmonSMCClient client(qEnvironmentVariable("NORV_HWMON_ROOT", QStringLiteral("/")),
                                 PreferencesStore::standard(), &sharedFanGuard());
    return client;
}

} // namespace

SystemMonitorService &SystemMonitorService::shared()
{
    static LinuxMonitorReader reader(QStringLiteral("/"), QString(),
                                     QLocale::system().name().section(QLatin1Char('_'), 0, 0));
    static SystemMonitorService service(
        reader, sharedSMCClient(), TimerScheduler::mainThread(), [](const MemorySnapshot &memory) {
            MemoryReclaimService::shared().evaluateThreshold(memory);
        });
    return service;
}

MemoryReclaimService &MemoryReclaimService::shared()
{
    static LinuxReclaimExecutor executor;
    // The monitor is looked up at each use: it may be created after (or by) this service.
    static MemoryReclaimService service(
        executor,
        {[] { SystemMonitorService::shared().refresh(); },
         [] { return SystemMonitorService::shared().memorySnapshotForReclaim(); }},
        TimerScheduler::mainThread(), Clock::system());
    return service;
}

FanControlService &FanControlService::shared()
{
    static FanControlService service(sharedSMCClient(), PreferencesStore::standard(),
                                     TimerScheduler::mainThread());
    return service;
}

} // namespace norv
