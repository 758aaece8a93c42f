#pragma once

namespace norv {

class AppConfiguration;
class NavigationState;

/**
 * The application's life: what runs once the main window exists, whether closing the last
 * window quits, and what is released before the process ends. Main thread only.
 */
class AppDelegate
{
public:
    AppDelegate(AppConfiguration &config, NavigationState &navigation);

    /** Migrates legacy settings, starts the long-lived services, then queues the launch task. */
    void applicationDidFinishLaunching();
    /** Closing the last window quits only when running in the background is switched off. */
    bool applicationShouldTerminateAfterLastWindowClosed() const;
    /** Releases everything that must not outlive the process. Runs once. */
    void applicationWillTerminate();

    /** The launch task: runs on a later turn of the event loop. */
    void runLaunchTask();

private:
    AppConfiguration &m_config;
    NavigationState &m_navigation;
    bool m_terminated = false;
};

} // namespace norv
