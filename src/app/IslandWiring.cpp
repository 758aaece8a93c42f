#include "app/IslandWiring.h"

#include "core/island/IslandAnimationPolicy.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/island/LinuxNotchDetector.h"
#include "platform/linux/island/LogindSleepWatcher.h"
#include "platform/linux/island/PortalReduceMotionSource.h"
#include "platform/linux/island/X11IslandEnvironment.h"
#include "platform/linux/island/X11IslandWindowBackend.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/island/IslandScreenReader.h"
#include "ui/island/QtIslandWindowBackend.h"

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
    DynamicIslandController::setSharedCollaborators(std::move(collaborators));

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
