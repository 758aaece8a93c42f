#pragma once

#include "app/IslandWiring.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/common/NavigationState.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/audio/IslandAudioOutputService.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/events/SystemEventManager.h"
#include "core/island/data/media/IslandMediaTransport.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/overview/ModuleStates.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/island/DesktopActions.h"
#include "platform/linux/island/data/InotifyCameraWatch.h"
#include "platform/linux/island/data/LibdbusNotificationMonitor.h"
#include "platform/linux/island/data/MprisNowPlayingReader.h"
#include "platform/linux/island/data/PulseAudioBackend.h"
#include "platform/linux/monitor/FanGuard.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"
#include "platform/linux/monitor/LinuxReclaimExecutor.h"
#include "platform/linux/permissions/LinuxPermissionBackend.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/monitor/sidebar/MonitorSidebarController.h"
#include "ui/shell/MainWindowPresenter.h"
#include "ui/shortcuts/NorvShortcutRouter.h"

#include <QLocale>

#include <memory>

namespace norv {

class AppServices;
class DiagnosticsSink;
class HotKeyBackend;
class InputEventTapFactory;
class InputLockOverlay;
class PermissionBackend;

/**
 * The few places where AppServices meets the machine and the desktop itself: permissions, the
 * input devices the lock takes, the hwmon tree, the island's screens and window, the hot-key
 * service and the side panel's window hints. The Linux ones by default (linuxDesktop()); the app's
 * own tests hand in fakes, so the rest of the composition runs as it does in Norv.
 */
struct AppPlatformEdge
{
    std::function<std::unique_ptr<PermissionBackend>(AppServices &)> permissions;
    std::function<std::shared_ptr<InputEventTapFactory>()> inputDevices;
    /** The root the hwmon sensors and fans are read under ("/" on a machine). */
    QString hwmonRoot;
    std::function<DynamicIslandController::Collaborators(AppServices &)> island;
    std::function<std::unique_ptr<HotKeyBackend>(DiagnosticsSink &)> hotKeys;
    std::function<MonitorSidebarController::Options()> sidePanel;

    /** evdev, udev, hwmon, X11 or portal hot keys, the island on the X11 desktop. */
    static AppPlatformEdge linuxDesktop();
};

/**
 * Every long-lived service of the norv window process, created here and nowhere else, each given
 * its collaborators through its constructor. Three tiers, each created in the order its members
 * are declared and destroyed in reverse:
 *
 * - the constructor creates what the main window and its first screen (the overview) hold:
 *   the store, the configurations, navigation, the monitor, input-lock and island objects,
 *   none of them started (no sampling, no device, no window), and the module states over them;
 * - background() creates the rest: fans, reclaim wiring, cleaner, shortcuts, the side panel and
 *   the island's desktop links. The app asks for it once the first frame is painted; a screen
 *   or action that needs it earlier creates it then;
 * - islandData() creates the island's data sources (sound server, media players, notifications,
 *   calendars) the first time the island starts or its settings screen opens.
 *
 * Main thread only.
 */
class AppServices
{
public:
    struct Background;
    struct IslandData;

    explicit AppServices(AppPlatformEdge edge = AppPlatformEdge::linuxDesktop());
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    /** The services the first frame does not need; created on the first call. */
    Background &background();
    bool hasBackground() const { return m_background != nullptr; }
    /** The island's data sources; created on the first call (creates background() first). */
    IslandData &islandData();
    bool hasIslandData() const { return m_islandData != nullptr; }

    /** The language the configuration asks for, as a locale. */
    QLocale appLocale() const;

    // The first frame's tier, in creation order.
    const AppPlatformEdge edge;
    PreferencesStore store;
    DynamicIslandConfiguration islandConfig;
    AppConfiguration config;
    NavigationState navigation;
    MainWindowPresenter presenter;
    DiagnosticsStore diagnostics;
    IslandNotificationFeed notifications;
    std::unique_ptr<PermissionBackend> permissions;
    InputLockService inputLock;
    FanGuard fanGuard;
    HwmonSensors smc;
    LinuxMonitorReader monitorReader;
    LinuxReclaimExecutor reclaimExecutor;
    /** Samples through `monitor`, which hands it every sample. */
    MemoryReclaimService reclaim;
    SystemMonitorService monitor;
    IslandAnimationPolicy animationPolicy;
    IslandStateManager islandState;
    /** Its window is made only when the island starts, from background() and islandData(). */
    DynamicIslandController island;
    /** The modules' switches and busy states, which every screen and shortcut goes through. */
    ModuleStates moduleStates;

    /** Created by background(), in this order. */
    struct Background
    {
        explicit Background(AppServices &services);
        ~Background();

        /** Gives back fans a run that died left under manual control. */
        FanControlService fans;
        CleanerHistoryStore cleanerHistory;
        CleanerEngine cleaner;
        std::unique_ptr<HotKeyBackend> hotKeys;
        /** Registers the hot keys on creation. */
        GlobalShortcutManager shortcuts;
        MonitorSidebarController sidebar;
        NorvShortcutRouter shortcutRouter;
        /** Reduce motion, wake, desktop and active-window changes, desktop actions. */
        IslandWiring islandWiring;
        std::unique_ptr<InputLockOverlay> inputLockOverlay;
    };

    /** Created by islandData(), in this order. */
    struct IslandData
    {
        explicit IslandData(AppServices &services);
        ~IslandData();

        IslandSystemEventViewModel systemEvents;
        DynamicIslandStateManager activities;
        IslandNookStore nook;
        PulseAudioBackend audio;
        IslandAudioOutputService outputs;
        MprisNowPlayingReader mpris;
        NowPlayingMonitor nowPlaying;
        IslandMediaTransport transport;
        InotifyCameraWatch camera;
        LibdbusNotificationMonitor notificationMonitor;
        SystemEventManager systemEventManager;
        IslandCalendarReader calendar;
    };

private:
    // Declared last: destroyed first, the island's data before the background tier.
    std::unique_ptr<Background> m_background;
    std::unique_ptr<IslandData> m_islandData;
};

} // namespace norv
