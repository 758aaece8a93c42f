#pragma once

#include "core/common/NorvDestination.h"

#include <optional>

namespace norv {

class AppServices;

/**
 * The application's life: what runs once the main window has painted its first frame, whether
 * closing the last window quits, and what is released before the process ends. Main thread only.
 */
class AppDelegate
{
public:
    explicit AppDelegate(AppServices &services);

    /** Migrates legacy settings, creates and starts the services the first frame did not need,
     *  then queues the launch task. Runs once the first frame is painted. */
    void start();
    /** Closing the last window quits only when running in the background is switched off. */
    bool applicationShouldTerminateAfterLastWindowClosed() const;
    /** Releases everything that must not outlive the process. Runs once. */
    void shutdown();

    /** The launch task: runs on a later turn of the event loop. */
    void runLaunchTask();
    /** Whether the launch task brings the main window forward (not in a hidden start), and on
     *  which screen. By default it does, on the current one. */
    void setLaunchWindow(bool open, std::optional<NorvDestination> destination = std::nullopt);

private:
    AppServices &m_services;
    bool m_terminated = false;
    bool m_openWindowAtLaunch = true;
    std::optional<NorvDestination> m_launchDestination;
};

} // namespace norv
