#pragma once

#include "core/base/TimerScheduler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace norv {

/**
 * Owns one timer of a TimerScheduler: destroying or resetting the handle cancels it. Move-only;
 * an empty handle owns nothing.
 */
class ScopedTimer
{
public:
    ScopedTimer() = default;
    ScopedTimer(TimerScheduler &scheduler, TimerScheduler::TimerId id)
        : m_scheduler(&scheduler)
        , m_id(id)
    {}
    ScopedTimer(ScopedTimer &&other) noexcept
        : m_scheduler(std::exchange(other.m_scheduler, nullptr))
        , m_id(std::exchange(other.m_id, 0))
    {}
    ScopedTimer &operator=(ScopedTimer &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_scheduler = std::exchange(other.m_scheduler, nullptr);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ScopedTimer(const ScopedTimer &) = delete;
    ScopedTimer &operator=(const ScopedTimer &) = delete;
    ~ScopedTimer() { reset(); }

    /**
     * A repeating timer every `seconds` seconds, rounded down to whole milliseconds and never
     * shorter than 1 ms (NaN and negative values count as 1 ms).
     */
    static ScopedTimer repeating(TimerScheduler &scheduler, double seconds,
                                 std::function<void()> action)
    {
        const double ms = seconds * 1000.0;
        const qint64 step = ms >= 1.0 ? qint64(std::min(ms, 1e15)) : 1;
        return ScopedTimer(scheduler, scheduler.scheduleRepeating(std::chrono::milliseconds(step),
                                                                  std::move(action)));
    }

    /** Cancels the timer, if any; the handle is empty afterwards. */
    void reset()
    {
        if (m_scheduler && m_id != 0)
            m_scheduler->cancel(m_id);
        m_scheduler = nullptr;
        m_id = 0;
    }
    /** True while the handle owns a timer (a finished one-shot timer still counts). */
    bool isActive() const { return m_id != 0; }

private:
    TimerScheduler *m_scheduler = nullptr;
    TimerScheduler::TimerId m_id = 0;
};

} // namespace norv
