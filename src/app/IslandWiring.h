#pragma once

#include "core/island/presentation/IslandClock.h"
#include "platform/linux/island/DesktopActions.h"
#include "platform/linux/island/LogindSleepWatcher.h"
#include "platform/linux/island/PortalReduceMotionSource.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"

#include <memory>

namespace norv {

class AppServices;
class GlobalShortcutManager;
class X11IslandEnvironment;
struct DynamicIslandViewServices;

/**
 * Joins the island to the Linux desktop and to the application's lifecycle: the reduce-motion
 * portal, logind's wake signal, the X desktop and active-window changes, the desktop actions of
 * the nook, the clock and artwork its view shows, and the two island shortcuts. Created by
 * AppServices once the first frame is painted. Main thread.
 */
class IslandWiring
{
public:
    explicit IslandWiring(AppServices &services);
    ~IslandWiring();

    /** What the island controller is built with: the notch detector, the X11 window backend
     *  (a plain Qt window elsewhere) and the view's services, each reaching `services` only
     *  when the island starts. */
    static DynamicIslandController::Collaborators controllerCollaborators(AppServices &services);

    /** The launch task's island steps: autostart (switch on, apply, persist), then start the
     *  island when it is enabled. */
    void launch();

    /** Answers toggleDynamicIsland and toggleIslandExpanded announced by `manager`, each on a
     *  later turn of the event loop. */
    void connectShortcuts(GlobalShortcutManager &manager);

    /** toggleDynamicIsland: flip the island's module state (the applied enabled flag, pending
     *  edits applied with it), then follow the applied settings. */
    void toggleDynamicIsland();

    /** The live services an island view reads (the island window's, and the settings
     *  preview's). Creates the island's data sources. */
    DynamicIslandViewServices viewServices();

    bool reduceMotion() const;
    /** The X11 desktop's signals and window hints; null on other platforms. */
    X11IslandEnvironment *x11() const { return m_x11.get(); }

private:
    AppServices &m_services;
    PortalReduceMotionSource m_reduceMotion;
    LogindSleepWatcher m_sleepWatcher;
    /** X11 only. */
    std::unique_ptr<X11IslandEnvironment> m_x11;
    DesktopActions m_desktopActions;
    IslandClock m_clock;
    IslandArtworkProcessor m_artwork;
};

} // namespace norv
