/*
 * Links the island to the desktop. It follows language changes, supplies reduce-motion, passes
 * sleep wake and, under X11, desktop and active-window changes to the island controller, and
 * builds the services the island view reads. It lives in AppServices::Background.
 * controllerCollaborators() gives the controller lambdas that reach it through
 * services.background(), so making the island's first window creates the background tier, and
 * viewServices() creates the island data tier. Island shortcuts are deferred to the next
 * event-loop turn and toggle the module through ModuleStates.
 */
#include "app/IslandWiring.h"

#include "app/AppServices.h"
#include "core/base/Clock.h"
#include "core/base/TimerScheduler.h"
#include "core/settings/SettingsEnums.h"
#include "platform/linux/island/LinuxNotchDetector.h"
#include "platform/linux/island/X11IslandEnvironment.h"
#include "platform/linux/island/X11IslandWindowBackend.h"
#include "ui/island/DynamicIslandView.h"
#include "ui/island/IslandScreenReader.h"
#include "ui/island/QtIslandWindowBackend.h"
#include "ui/islandsettings/IslandCalendarChooser.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace norv {

// m_x11 is made only on the xcb platform; otherwise it stays null, the X11 signals are never
// connected and windows use the Qt backend.
IslandWiring::IslandWiring(AppServices &services)
    : m_services(services)
    , m_x11(QGuiApplication::platformName() == QLatin1String("xcb")
                ? std::make_unique<X11IslandEnvironment>()
                : nullptr)
    , m_desktopActions(QDBusConnection::sessionBus(), DesktopActions::Environment::fromProcess())
    , m_clock(Clock::system(), TimerScheduler::mainThread(), services.appLocale(), true)
{
    AppConfiguration &config = services.config;
    // m_clock is the connection's context, so the connection ends when this object is destroyed.
    // The clock and the island both get the new locale.
    QObject::connect(&config, &AppConfiguration::languageChanged, &m_clock, [this] {
        m_clock.setLocale(m_services.appLocale());
        m_services.island.setLocale(m_services.appLocale());
    });

    // Registered here and cleared in the destructor, so the policy never reads a destroyed source.
    services.animationPolicy.setReduceMotionSource(&m_reduceMotion);

    // Wake, desktop switches and window activation reach the island.
    DynamicIslandController &island = services.island;
    QObject::connect(&m_sleepWatcher, &LogindSleepWatcher::wokeFromSleep, &island,
                     &DynamicIslandController::handleWake);
    if (m_x11) {
        QObject::connect(m_x11.get(), &X11IslandEnvironment::currentDesktopChanged, &island,
                         &DynamicIslandController::handleActiveSpaceChanged);
        QObject::connect(m_x11.get(), &X11IslandEnvironment::activeWindowChanged, &island,
                         &DynamicIslandController::handleActiveWindowChanged);
    }
}

IslandWiring::~IslandWiring()
{
    m_services.animationPolicy.setReduceMotionSource(nullptr);
}

DynamicIslandController::Collaborators IslandWiring::controllerCollaborators(AppServices &services)
{
    DynamicIslandController::Collaborators collaborators;
    collaborators.screens = [] {
        // Built once on the first screen read and shared by every later call.
        static const LinuxNotchDetector detector;
        return IslandScreenReader::current(
            [](const ScreenDescription &screen) { return detector.topSafeAreaInset(screen); });
    };
    collaborators.backendFactory =
        [&services](QWidget &window) -> std::unique_ptr<IslandWindowBackend> {
        // Calling background() here creates the background tier if it does not exist yet.
        X11IslandEnvironment *environment = services.background().islandWiring.x11();
        if (environment && environment->isActive()) {
            // winId() forces the native window. If there is still no handle, the Qt backend below
            // is used.
            window.winId();
            if (QWindow *handle = window.windowHandle())
                return std::make_unique<X11IslandWindowBackend>(*handle, *environment);
        }
        return std::make_unique<QtIslandWindowBackend>(window);
    };
    collaborators.viewServices = [&services] {
        // Each call builds fresh view services, which creates the island data tier on the first
        // call.
        return services.background().islandWiring.viewServices();
    };
    collaborators.diagnostics = &services.diagnostics;
    return collaborators;
}

bool IslandWiring::reduceMotion() const
{
    return m_services.animationPolicy.reduceMotion();
}

DynamicIslandViewServices IslandWiring::viewServices()
{
    AppServices::IslandData &data = m_services.islandData();
    DynamicIslandViewServices services;
    services.clock = &m_clock;
    services.monitor = &m_services.monitor;
    services.nowPlaying = &data.nowPlaying;
    services.systemEvents = &data.systemEvents;
    services.activityState = &data.activities;
    services.nookStore = &data.nook;
    services.wallClock = &Clock::system();
    services.artwork = &m_artwork;
    services.outputs = &data.outputs;
    services.calendar = &data.calendar;
    services.transport = &data.transport;
    DynamicIslandController *island = &m_services.island;
    services.actions.bringForward = [island] { island->focusPanelIfNeeded(); };
    DesktopActions *actions = &m_desktopActions;
    services.actions.openSoundSettings = [actions] { actions->openSoundSettings(); };
    services.actions.openMusicPlayer = [actions] { actions->openMusicPlayer(); };
    services.actions.newCalendarEvent = [actions] { actions->newCalendarEvent(); };
    AppServices *all = &m_services;
    services.actions.chooseCalendarSources = [all] {
        // An empty list, such as a cancelled chooser, leaves the calendar sources unchanged.
        const QStringList paths = IslandCalendarChooser::choose(nullptr, all->appLocale());
        if (!paths.isEmpty())
            all->islandData().calendar.requestAccessAndReload(paths);
    };
    services.locale = m_services.appLocale();
    return services;
}

void IslandWiring::launch()
{
    AppConfiguration &config = m_services.config;
    // Autostart turns the island on and applies the island configuration's pending changes before
    // the enabled check below, so the island starts with them.
    if (config.dynamicIslandAutostart()) {
        config.setDynamicIslandEnabled(true);
        m_services.islandConfig.applyPendingChanges();
    }
    if (config.dynamicIslandEnabled())
        m_services.island.startIfEnabled();
}

void IslandWiring::connectShortcuts(GlobalShortcutManager &manager)
{
    QObject::connect(&manager, &GlobalShortcutManager::norvShortcutTriggered, &manager,
                     [this](ShortcutAction action) {
                         // The action runs on a later event-loop turn with m_clock as context, so
                         // it is dropped if this object is gone by then. Other shortcut actions
                         // are ignored here.
                         if (action == ShortcutAction::toggleDynamicIsland)
                             QTimer::singleShot(0, &m_clock, [this] { toggleDynamicIsland(); });
                         else if (action == ShortcutAction::toggleIslandExpanded)
                             QTimer::singleShot(0, &m_clock,
                                                [this] { m_services.island.toggleExpanded(); });
                     });
}

void IslandWiring::toggleDynamicIsland()
{
    ModuleStates &states = m_services.moduleStates;
    // Going through ModuleStates keeps the module switch, the settings and the island in step
    // rather than only starting or stopping the window.
    states.setEnabled(NorvModuleID::dynamicIsland, !states.isEnabled(NorvModuleID::dynamicIsland));
}

} // namespace norv
