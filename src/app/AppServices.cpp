/*
 * Builds AppServices in three tiers: the constructor makes the first frame's objects, background()
 * and islandData() make the rest on their first call, and the destructor stops what is shown
 * before either tier goes. The helpers in the anonymous namespace are the Linux choices
 * linuxDesktop() stores in AppPlatformEdge. The constructor and Background reach them only through
 * `edge`, so a test edge can replace each one. Many lambdas here capture `this` or `services` and
 * run later, so AppServices must outlive every object it hands them to.
 */
#include "app/AppServices.h"

#include "core/base/Clock.h"
#include "core/base/NorvLogger.h"
#include "core/base/TimerScheduler.h"
#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/settings/SettingsEnums.h"
#include "core/shortcuts/UnavailableHotKeyBackend.h"
#include "platform/linux/cleaner/ProcOpenFiles.h"
#include "platform/linux/common/QtChildProcess.h"
#include "platform/linux/common/X11DesktopHints.h"
#include "platform/linux/devicecontrol/EvdevEventTap.h"
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"
#include "platform/linux/island/data/ArtworkFile.h"
#include "platform/linux/island/data/LibicalCalendarParser.h"
#include "platform/linux/island/data/MediaAdapterLocator.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"
#include "platform/linux/island/data/XTestMediaKeys.h"
#include "platform/linux/monitor/MemoryReclaimCoordinator.h"
#include "platform/linux/shortcuts/HotKeyBackendFactory.h"
#include "ui/devicecontrol/InputLockOverlay.h"
#include "ui/permissions/PermissionHelpDialog.h"

#include <QDBusConnection>
#include <QLocale>
#include <QStandardPaths>
#include <QWidget>

#include <unistd.h>

namespace norv {

namespace {

// Starts from the system options and only adds the help fallback.
std::unique_ptr<PermissionBackend> linuxPermissions(AppServices &services)
{
    LinuxPermissionBackend::Options options = LinuxPermissionBackend::systemOptions();
    // Where no opener can show the help page, Norv shows the same help itself.
    options.showHelp = [&services](PermissionKind kind) {
        // appLocale() is read when the help is shown, not when the backend is made, so the dialog
        // follows a language changed since start.
        PermissionHelpDialog::present(kind, services.appLocale());
    };
    return std::make_unique<LinuxPermissionBackend>(std::move(options));
}

// All taps made by the returned factory share one uinput pass-through factory.
std::shared_ptr<InputEventTapFactory> linuxInputDevices()
{
    EvdevEventTap::Options tap;
    tap.passThrough = std::make_shared<UinputPassThroughFactory>();
    return std::make_shared<EvdevEventTapFactory>(tap);
}

std::unique_ptr<HotKeyBackend> linuxHotKeys(DiagnosticsSink &diagnostics)
{
    std::unique_ptr<HotKeyBackend> made = createHotKeyBackend();
    // A null backend is reported as a warning and replaced, so the result is never null;
    // Background dereferences it at once to build the shortcut manager.
    if (!made) {
        diagnostics.report(DiagnosticsLevel::warning, NorvLogCategory::app,
                           QStringLiteral("diag.event.shortcutsUnavailable"));
        made = std::make_unique<UnavailableHotKeyBackend>();
    }
    return made;
}

MonitorSidebarController::Options linuxSidePanel()
{
    MonitorSidebarController::Options options;
    // The monitor side panel stays on every desktop, which Qt has no window flag for.
    options.preparePanel = [](QWidget *panel) {
        // winId() makes Qt create the native window, so windowHandle() has a window the X11 hint
        // can be set on.
        panel->winId();
        X11DesktopHints::keepOnEveryDesktop(panel->windowHandle());
    };
    return options;
}

NorvShortcutRouter::Collaborators shortcutRoutes(CleanerEngine &cleaner, AppConfiguration &config)
{
    NorvShortcutRouter::Collaborators routes;
    routes.startCleanerScan = [&cleaner] {
        // The shortcut scans every cleaner category. It returns true only for
        // ScanRequest::started; any other answer from the engine gives false.
        const auto all = cleaner::allCases();
        return cleaner.scan(QSet<CleanerCategory>(all.begin(), all.end())) ==
               CleanerEngine::ScanRequest::started;
    };
    // The side panel follows its setting: the shortcut flips the setting, so the settings screen
    // shows what the panel does.
    routes.toggleMonitorSidebar = [&config] {
        // Only the setting is flipped; the connection made in Background then applies it to the
        // panel.
        config.setMonitorSidebarEnabled(!config.monitorSidebarEnabled());
    };
    return routes;
}

} // namespace

AppPlatformEdge AppPlatformEdge::linuxDesktop()
{
    AppPlatformEdge edge;
    // Stored as functions, not called here; the AppServices constructor and Background call them
    // when their tier is built.
    edge.permissions = &linuxPermissions;
    edge.inputDevices = &linuxInputDevices;
    // NORV_HWMON_ROOT points the sensors and fans at a captured /sys tree, as "norv fans --root".
    edge.hwmonRoot = qEnvironmentVariable("NORV_HWMON_ROOT", QStringLiteral("/"));
    // The island's collaborators reach the background tier lazily, so the island can be made
    // before Background exists.
    edge.island = &IslandWiring::controllerCollaborators;
    edge.hotKeys = &linuxHotKeys;
    edge.sidePanel = &linuxSidePanel;
    return edge;
}

// Members are built in their declaration order in the header, not in this list's order; for
// example `notifications` is default-built before `permissions`. Lambdas capturing `this` may only
// run once what they read exists. `reclaim` is declared before `monitor`, yet its refresh and
// snapshot callbacks call `monitor`, so they must not run while `reclaim` is being built.
// `diagnostics` reads appLocale() through `config`, which is built before it. Nothing here starts
// sampling, devices or windows.
AppServices::AppServices(AppPlatformEdge platformEdge)
    : edge(std::move(platformEdge))
    , store(PreferencesStore::standardFilePath())
    , islandConfig(store)
    , config(
          store, [this]() -> DynamicIslandConfiguration & { return islandConfig; }, nullptr,
          AppConfiguration::firstLanguage(QLocale::system().uiLanguages()))
    , presenter(navigation)
    , diagnostics(Clock::system(), [this] { return appLocale(); })
    , permissions(edge.permissions(*this))
    , inputLock(*permissions, edge.inputDevices(), TimerScheduler::mainThread(), Clock::system(),
                config, &diagnostics)
    , smc(edge.hwmonRoot, store, &fanGuard)
    , monitorReader(QStringLiteral("/"), QString(),
                    QLocale::system().name().section(QLatin1Char('_'), 0, 0))
    , reclaim(
          reclaimExecutor,
          {[this] { monitor.refresh(); }, [this] { return monitor.memorySnapshotForReclaim(); }},
          TimerScheduler::mainThread(), Clock::system(), &diagnostics)
    , monitor(monitorReader, smc, TimerScheduler::mainThread(),
              [this](const MemorySnapshot &memory) { reclaim.evaluateThreshold(memory); })
    , animationPolicy([this] { return islandConfig.appliedSnapshot(); })
    , islandState(TimerScheduler::mainThread(), animationPolicy,
                  [this] { return config.islandNotificationDurationSeconds(); })
    , island(islandConfig, islandState, animationPolicy, TimerScheduler::mainThread(),
             edge.island(*this))
    , moduleStates(config, islandConfig, &monitor, &inputLock,
                   {[this] { return island.isRunning(); },
                    // Starting the island needs the rest of the services; they are made then at
                    // the latest.
                    [this] {
                        background();
                        island.applySettingsChange();
                    }})
{
    // The module states learn of every start and stop of the island, whoever caused it.
    QObject::connect(&island, &DynamicIslandController::runningChanged, &moduleStates,
                     &ModuleStates::islandRunningChanged);
    // The reclaim service reads its settings from the configuration and reports when done.
    MemoryReclaimCoordinator::wire(reclaim, config, notifications);
}

AppServices::~AppServices()
{
    // Nothing shown may outlive the services it reads.
    island.stop();
    // The side panel exists only in the background tier, so it is stopped only when that tier was
    // made.
    if (m_background)
        m_background->sidebar.stop();
    // Resetting here runs the tiers' destructors right after the stops and before any first-tier
    // member goes. IslandData is reset first; its destructor stops the event manager.
    m_islandData.reset();
    m_background.reset();
}

QLocale AppServices::appLocale() const
{
    // The configured language, turned into a locale on each call, so callers always get the
    // current one.
    return locale(config.language());
}

AppServices::Background &AppServices::background()
{
    // The tier is made on its first call: from the app after the first frame, from the island's
    // start callback in ModuleStates, from islandData(), or from the island's backend and view
    // factories.
    if (!m_background)
        m_background = std::make_unique<Background>(*this);
    return *m_background;
}

AppServices::IslandData &AppServices::islandData()
{
    if (!m_islandData) {
        // The background tier is made first, so IslandData, which the destructor resets before it,
        // never exists without it.
        background();
        m_islandData = std::make_unique<IslandData>(*this);
    }
    return *m_islandData;
}

// Members are built in header order. `cleaner` gets the effective user id from geteuid().
// `hotKeys` is made before `shortcuts`, which dereferences it. `shortcutRouter` gets routes that
// capture `cleaner` and `config` by reference, and `cleaner` is declared before it.
AppServices::Background::Background(AppServices &services)
    : fans(services.smc, services.store, TimerScheduler::mainThread(),
           FanControlService::Recovery::giveBackAbandonedFans, &services.diagnostics)
    , cleanerHistory(services.store, Clock::system())
    , cleaner(services.store, cleanerHistory, Clock::system(), CleanerLocations::current(),
              std::make_shared<ProcOpenFiles>(), uint(::geteuid()), &services.diagnostics)
    , hotKeys(services.edge.hotKeys(services.diagnostics))
    , shortcuts(services.store, *hotKeys, &services.diagnostics)
    , sidebar(services.config, services.monitor, services.edge.sidePanel())
    , shortcutRouter(shortcuts, services.navigation, shortcutRoutes(cleaner, services.config))
    , islandWiring(services)
    // The countdown window of the input lock shows itself while a lock holds a device.
    , inputLockOverlay(std::make_unique<InputLockOverlay>(services.inputLock, services.appLocale()))
{
    // The island answers its two shortcuts itself.
    islandWiring.connectShortcuts(shortcuts);
    // Whoever changes the side panel's setting (settings screen, shortcut), the panel follows.
    QObject::connect(&services.config, &AppConfiguration::monitorSidebarEnabledChanged, &sidebar,
                     &MonitorSidebarController::applyConfiguration);
}

// Defined here, where HotKeyBackend and InputLockOverlay are complete, because destroying their
// unique_ptrs needs the full types.
AppServices::Background::~Background() = default;

// `systemEvents`, `audio` and `camera` are default-built earlier in header order than the members
// that take them. The transport's poll callback reaches `nowPlaying`, which is declared before it.
AppServices::IslandData::IslandData(AppServices &services)
    : activities(systemEvents, services.islandState, Clock::system())
    , nook(services.store, TimerScheduler::mainThread(), nullptr, &services.diagnostics)
    , outputs(audio)
    , mpris(QDBusConnection::sessionBus())
    , nowPlaying(TimerScheduler::mainThread(), &mpris,
                 std::make_unique<IslandMediaRemoteStream>(
                     TimerScheduler::mainThread(), &MediaAdapterLocator::locate,
                     QtChildProcess::factory(), &ArtworkFile::readAdapterCover, nullptr,
                     &services.diagnostics),
                 &QtArtworkDecoder::decode, &QtArtworkDecoder::runInBackground)
    , transport(TimerScheduler::mainThread(),
                {&MediaAdapterLocator::locate, QtChildProcess::factory(),
                 [](MediaCommand c) { XTestMediaKeys::press(c); },
                 [&services] { services.island.focusPanelIfNeeded(); },
                 [this] { nowPlaying.requestPoll(); }})
    , notificationMonitor(services.notifications, QString(),
                          [] { return QDBusConnection::sessionBus().baseService(); })
    , systemEventManager(
          SystemEventBackends{&audio, &camera, &nowPlaying, &services.notifications,
                              &notificationMonitor,
                              [] { return QDBusConnection::sessionBus().isConnected(); }},
          activities, services.islandState,
          [&services] { return services.islandConfig.appliedSnapshot(); },
          TimerScheduler::mainThread())
    // $XDG_DATA_HOME, or ~/.local/share.
    , calendar(services.store, std::make_shared<LibicalCalendarParser>(),
               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
               Clock::system(), {}, &services.diagnostics)
{
    // The locale is set once at creation and again on each language change, so the calendar never
    // waits for the first change.
    calendar.setLocale(services.appLocale());
    QObject::connect(&services.config, &AppConfiguration::languageChanged, &calendar,
                     [this, &services] { calendar.setLocale(services.appLocale()); });

    // The event sources live and die with the island window and restart after wake.
    DynamicIslandController &island = services.island;
    // Event sources run only while the island runs: they start and stop with it and restart after
    // sleep.
    QObject::connect(&island, &DynamicIslandController::started, &systemEventManager,
                     &SystemEventManager::start);
    QObject::connect(&island, &DynamicIslandController::stopped, &systemEventManager,
                     &SystemEventManager::stop);
    QObject::connect(&island, &DynamicIslandController::wokeFromSleep, &systemEventManager,
                     &SystemEventManager::restart);
}

AppServices::IslandData::~IslandData()
{
    // Stopped while the audio, camera, media and notification backends it was handed still exist.
    systemEventManager.stop();
}

} // namespace norv
