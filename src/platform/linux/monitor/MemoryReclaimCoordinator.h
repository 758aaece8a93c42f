#pragma once

#include "core/monitor/MemoryReclaimPolicy.h"

#include <functional>

namespace norv {

class AppConfiguration;
class IslandNotificationFeed;
class MemoryReclaimService;

/** The shell's wiring of memory reclaim to the application configuration. Main thread. */
class MemoryReclaimCoordinator
{
public:
    /** Sets the service's settings provider (the configuration's snapshot, converted) and its
     *  finish handler (a desktop notification, also shown by the island through `feed`, when
     *  the settings ask for one). */
    static void wire(MemoryReclaimService &service, AppConfiguration &config,
                     IslandNotificationFeed &feed);

    /** The finish handler over a given poster, for tests: title and body in the configured
     *  language, body "memory.reclaim.notify.body" with the size the session's cgroup released,
     *  or, when the reclaim could not run, a title saying so and the reason as the body. */
    static std::function<void(const MemoryReclaimResult &)>
    finishHandler(AppConfiguration &config,
                  std::function<void(const QString &title, const QString &body)> post);
};

} // namespace norv
