#pragma once

namespace norv {

class AppConfiguration;
class GlobalShortcutManager;
struct DynamicIslandViewServices;

/**
 * Joins the island to the Linux backends and to the application's lifecycle: the window backend
 * (X11 shapes on Qt's xcb connection, a plain Qt window elsewhere), the notch detector, the
 * reduce-motion portal, logind's wake signal, the X desktop and active-window changes, and the
 * two island shortcuts. Main thread.
 */
class IslandWiring
{
public:
    /** Hands the Linux backends to the shared controller and animation policy. Call once,
     *  before anything touches DynamicIslandController::shared(). */
    static void install();

    /** The launch task's island steps: autostart (switch on, apply, persist), then start the
     *  island when it is enabled. */
    static void launch(AppConfiguration &config);

    /** Termination: stop the island (only when it was ever created). */
    static void terminate();

    /** Answers toggleDynamicIsland and toggleIslandExpanded announced by `manager`, each on a
     *  later turn of the event loop. */
    static void connectShortcuts(GlobalShortcutManager &manager);

    /** toggleDynamicIsland: flip the applied enabled flag (writes the draft), then follow the
     *  applied settings. */
    static void toggleDynamicIsland(AppConfiguration &config);
    /** toggleIslandExpanded. */
    static void toggleIslandExpanded();

    /** The live services an island view reads (the island window's, and the settings
     *  preview's). */
    static DynamicIslandViewServices viewServices();
};

} // namespace norv
