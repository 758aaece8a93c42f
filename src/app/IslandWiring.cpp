#include "app/IslandWiring.h"

#include "core/common/Clock.h"
#include "core/common/TimerScheduler.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/data/DynamicIslandStateManager.h"
#include "core/island/data/IslandAudioOutputService.h"
#include "core/island/data/IslandCalendarReader.h"
#include "core/island/data/IslandMediaTransport.h"
#include "core/island/data/IslandNookStore.h"
#include "core/island/data/IslandSystemEventViewModel.h"
#include "core/island/data/NowPlayingMonitor.h"
#include "core/island/data/SystemEventManager.h"
#include "core/island/presentation/IslandClock.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/SettingsEnums.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/island/DesktopActions.h"
#include "platform/linux/island/LinuxNotchDetector.h"
#include "platform/linux/island/LogindSleepWatcher.h"
#include "platform/linux/island/PortalReduceMotionSource.h"
#include "platform/linux/island/X11IslandEnvironment.h"
#include "platform/linux/island/X11IslandWindowBackend.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/island/DynamicIslandView.h"
#include "ui/island/IslandScreenReader.h"
#include "ui/island/QtIslandWindowBackend.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"
#include "ui/islandsettings/IslandCalendarChooser.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace norv {

namespace {

X11IslandEnvironment *x11Environment()
{
    static X11IslandEnvironment *environment = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return static_cast<X11IslandEnvironment *>(nullptr);
        return new X11IslandEnvironment(qGuiApp);
    }();
    return environment;
}

QLocale appLocale()
{
    return locale(AppConfiguration::shared().language());
}

/** What the island's view shows, on the shared services; built when the view is first made. */
DynamicIslandViewServices islandViewServices()
{
    static IslandClock clock(Clock::system(), TimerScheduler::mainThread(), appLocale(), true);
    static IslandArtworkProcessor artwork;
    static const bool followsLanguage = [] {
        QObject::connect(&AppConfiguration::shared(), &AppConfiguration::languageChanged, &clock,
                         [] { clock.setLocale(appLocale()); });
        return true;
    }();
    Q_UNUSED(followsLanguage);

    DynamicIslandViewServices services;
    services.clock = &clock;
    services.monitor = &SystemMonitorService::shared();
    services.nowPlaying = &NowPlayingMonitor::shared();
    services.systemEvents = &IslandSystemEventViewModel::shared();
    services.activityState = &DynamicIslandStateManager::shared();
    services.nookStore = &IslandNookStore::shared();
    services.wallClock = &Clock::system();
    services.artwork = &artwork;
    services.outputs = &IslandAudioOutputService::shared();
    services.calendar = &IslandCalendarReader::shared();
    services.transport = &IslandMediaTransport::shared();
    services.actions.bringForward = [] { DynamicIslandController::shared().focusPanelIfNeeded(); };
    services.actions.openSoundSettings = [] { DesktopActions::shared().openSoundSettings(); };
    services.actions.openMusicPlayer = [] { DesktopActions::shared().openMusicPlayer(); };
    services.actions.newCalendarEvent = [] { DesktopActions::shared().newCalendarEvent(); };
    services.actions.chooseCalendarSources = [] {
        const QStringList paths = IslandCalendarChooser::choose(nullptr, appLocale());
        if (!paths.isEmpty())
            IslandCalendarReader::shared().requestAccessAndReload(paths);
    };
    services.locale = appLocale();
    return services;
}

/** Runs `action` on the shared controller, only if something already created it. */
void ifCreated(void (DynamicIslandController::*action)())
{
    if (DynamicIslandController *island = DynamicIslandController::sharedIfCreated())
        (island->*action)();
}

} // namespace

void IslandWiring::install()
{
    static PortalReduceMotionSource reduceMotion;
    IslandAnimationPolicy::shared().setReduceMotionSource(&reduceMotion);

    DynamicIslandController::Collaborators collaborators;
    collaborators.screens = [] {
        static const LinuxNotchDetector detector;
        return IslandScreenReader::current(
            [](const ScreenDescription &screen) { return detector.topSafeAreaInset(screen); });
    };
    collaborators.backendFactory = [](QWidget &window) -> std::unique_ptr<IslandWindowBackend> {
        X11IslandEnvironment *environment = x11Environment();
        if (environment && environment->isActive()) {
            window.winId();
            if (QWindow *handle = window.windowHandle())
                return std::make_unique<X11IslandWindowBackend>(*handle, *environment);
        }
        return std::make_unique<QtIslandWindowBackend>(window);
    };
    collaborators.viewServices = &islandViewServices;
    DynamicIslandController::setSharedCollaborators(std::move(collaborators));

    // The event sources live and die with the island window and restart after wake. The manager
    // (and the sound server connection behind it) is created only when the island first starts.
    DynamicIslandController &island = DynamicIslandController::shared();
    QObject::connect(&island, &DynamicIslandController::started, &island,
                     [] { SystemEventManager::shared().start(); });
    QObject::connect(&island, &DynamicIslandController::stopped, &island,
                     [] { SystemEventManager::shared().stop(); });
    QObject::connect(&island, &DynamicIslandController::wokeFromSleep, &island,
                     [] { SystemEventManager::shared().restart(); });
    IslandMediaTransport::shared().setRaiseIsland(
        [] { DynamicIslandController::shared().focusPanelIfNeeded(); });

    // Wake, desktop switches and window activation reach the island once it exists.
    static LogindSleepWatcher sleepWatcher;
    QObject::connect(&sleepWatcher, &LogindSleepWatcher::wokeFromSleep, &sleepWatcher,
                     [] { ifCreated(&DynamicIslandController::handleWake); });
    if (X11IslandEnvironment *environment = x11Environment()) {
        QObject::connect(environment, &X11IslandEnvironment::currentDesktopChanged, environment,
                         [] { ifCreated(&DynamicIslandController::handleActiveSpaceChanged); });
        QObject::connect(environment, &X11IslandEnvironment::activeWindowChanged, environment,
                         [] { ifCreated(&DynamicIslandController::handleActiveWindowChanged); });
    }
}

DynamicIslandViewServices IslandWiring::viewServices()
{
    return islandViewServices();
}

void IslandWiring::launch(AppConfiguration &config)
{
    if (config.dynamicIslandAutostart()) {
        config.setDynamicIslandEnabled(true);
        DynamicIslandConfiguration::shared().applyPendingChanges();
    }
    if (config.dynamicIslandEnabled())
        DynamicIslandController::shared().startIfEnabled();
}

void IslandWiring::terminate()
{
    ifCreated(&DynamicIslandController::stop);
}

void IslandWiring::connectShortcuts(GlobalShortcutManager &manager)
{
    QObject::connect(&manager, &GlobalShortcutManager::norvShortcutTriggered, &manager,
                     [](ShortcutAction action) {
                         if (action == ShortcutAction::toggleDynamicIsland)
                             QTimer::singleShot(
                                 0, [] { toggleDynamicIsland(AppConfiguration::shared()); });
                         else if (action == ShortcutAction::toggleIslandExpanded)
                             QTimer::singleShot(0, [] { toggleIslandExpanded(); });
                     });
}

void IslandWiring::toggleDynamicIsland(AppConfiguration &config)
{
    config.setDynamicIslandEnabled(!config.dynamicIslandEnabled());
    DynamicIslandController::shared().applySettingsChange();
}

void IslandWiring::toggleIslandExpanded()
{
    DynamicIslandController::shared().toggleExpanded();
}

} // namespace norv
