#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace norv {

/**
 * Timers on the main thread, behind an interface so that tests drive time by hand. Actions run
 * on the thread that owns the scheduler; an action may cancel any timer, its own included.
 */
class TimerScheduler
{
public:
    /** 0 is never a timer. */
    using TimerId = quint64;

    virtual ~TimerScheduler() = default;

    /** Runs `action` once after `delay` (any length; a negative delay counts as 0). */
    virtual TimerId scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    /** Runs `action` every `interval` until cancelled. */
    virtual TimerId scheduleRepeating(std::chrono::milliseconds interval,
                                      std::function<void()> action) = 0;
    /** Unknown or finished ids are ignored. */
    virtual void cancel(TimerId id) = 0;
    /** Time on a monotonic clock with an arbitrary origin, for measuring intervals. */
    virtual std::chrono::milliseconds monotonicNow() const = 0;

    /** QTimer-based timers of the main thread's event loop, QElapsedTimer for monotonicNow(). */
    static TimerScheduler &mainThread();
};

} // namespace norv
