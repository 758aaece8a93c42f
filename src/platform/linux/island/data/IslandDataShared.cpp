// The island's activity sources and audio outputs on Linux: PulseAudio, the session bus and
// the notification feed.

#include "core/common/Clock.h"
#include "core/common/TimerScheduler.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/DynamicIslandStateManager.h"
#include "core/island/data/IslandAudioOutputService.h"
#include "core/island/data/IslandCalendarReader.h"
#include "core/island/data/IslandNotificationFeed.h"
#include "core/island/data/NowPlayingMonitor.h"
#include "core/island/data/SystemEventManager.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/island/data/InotifyCameraWatch.h"
#include "platform/linux/island/data/LibdbusNotificationMonitor.h"
#include "platform/linux/island/data/LibicalCalendarParser.h"
#include "platform/linux/island/data/PulseAudioBackend.h"

#include <QDBusConnection>
#include <QStandardPaths>

namespace norv {

IslandAudioOutputService &IslandAudioOutputService::shared()
{
    // A function-local static, built on the first call and kept for the life of the process, on
    // the PulseAudio backend's shared instance.
    static IslandAudioOutputService instance(PulseAudioBackend::shared());
    return instance;
}

namespace {

SystemEventBackends linuxBackends()
{
    // Both monitors are statics so the pointers stored in the backends stay valid after this
    // returns; they are built only on the first call.
    static InotifyCameraWatch camera;
    // The empty address makes the monitor use the environment's session bus. The lambda gives Qt's
    // own session connection name, so calls that connection makes are skipped.
    static LibdbusNotificationMonitor notificationMonitor(
        IslandNotificationFeed::shared(), QString(),
        [] { return QDBusConnection::sessionBus().baseService(); });
    SystemEventBackends backends;
    backends.audio = &PulseAudioBackend::shared();
    backends.camera = &camera;
    backends.nowPlaying = &NowPlayingMonitor::shared();
    backends.notifications = &IslandNotificationFeed::shared();
    backends.notificationMonitor = &notificationMonitor;
    // Checked each time it is called, not once here.
    backends.sessionBusAvailable = [] { return QDBusConnection::sessionBus().isConnected(); };
    return backends;
}

} // namespace

SystemEventManager &SystemEventManager::shared()
{
    // linuxBackends() runs once, inside this static's initialisation. The configuration is read
    // through the lambda on each call, not copied.
    static SystemEventManager instance(
        linuxBackends(), DynamicIslandStateManager::shared(), IslandStateManager::shared(),
        [] { return DynamicIslandConfiguration::shared().appliedSnapshot(); },
        TimerScheduler::mainThread());
    return instance;
}

IslandCalendarReader &IslandCalendarReader::shared()
{
    // $XDG_DATA_HOME, or ~/.local/share.
    static IslandCalendarReader instance(
        PreferencesStore::standard(), std::make_shared<LibicalCalendarParser>(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), Clock::system());
    return instance;
}

} // namespace norv
