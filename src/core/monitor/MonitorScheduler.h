#pragma once

#include <functional>
#include <memory>

namespace norv {

/** A repeating timer; destroying the handle cancels it. */
class ScheduledTimer
{
public:
    virtual ~ScheduledTimer() = default;
};

/**
 * Monotonic time and repeating timers for the monitor's services, so tests advance virtual time.
 * Main thread only.
 */
class MonitorScheduler
{
public:
    virtual ~MonitorScheduler() = default;
    /** Seconds on a monotonic clock with an arbitrary origin. */
    virtual double monotonicSeconds() const = 0;
    /** Calls `tick` every `seconds` seconds on the main thread until the handle is destroyed. */
    virtual std::unique_ptr<ScheduledTimer> repeat(double seconds, std::function<void()> tick) = 0;

    /** QTimer (common-mode equivalent: a plain main-thread timer) and QElapsedTimer. */
    static MonitorScheduler &system();
};

} // namespace norv
