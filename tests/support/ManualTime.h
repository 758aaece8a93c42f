#pragma once

#include "core/base/Clock.h"
#include "core/base/TimerScheduler.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>

namespace norv::test {

/** A wall clock that stays where the test puts it; safe to read from any thread. */
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime at = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC))
        : m_now(std::move(at))
    {}
    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void set(const QDateTime &at)
    {
        std::lock_guard lock(m_mutex);
        m_now = at;
    }
    void advance(std::chrono::milliseconds by)
    {
        std::lock_guard lock(m_mutex);
        m_now = m_now.addMSecs(by.count());
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};

/**
 * Timers on virtual time, starting at 0: advance() moves time forward and fires every timer that
 * falls due on the way, in due order (ties in scheduling order), with the time set to each
 * timer's due time. An action may schedule or cancel any timer, its own included. When made with
 * a ManualClock, that clock moves along with the virtual time.
 */
class ManualScheduler final : public TimerScheduler
{
public:
    ManualScheduler() = default;
    explicit ManualScheduler(ManualClock &clock)
        : m_clock(&clock)
    {}

    TimerId scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        return add(std::max<qint64>(delay.count(), 0), 0, std::move(action));
    }
    /** Intervals below 1 ms repeat every 1 ms, so that advance() always ends. */
    TimerId scheduleRepeating(std::chrono::milliseconds interval,
                              std::function<void()> action) override
    {
        const qint64 step = std::max<qint64>(interval.count(), 1);
        return add(step, step, std::move(action));
    }
    void cancel(TimerId id) override { m_timers.erase(id); }
    std::chrono::milliseconds monotonicNow() const override
    {
        return std::chrono::milliseconds(m_elapsed);
    }

    void advance(std::chrono::milliseconds by)
    {
        const qint64 end = m_elapsed + std::max<qint64>(by.count(), 0);
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->second.due <= end &&
                    (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            moveTo(next->second.due);
            // Copied: the action may cancel its own timer.
            const std::function<void()> action = next->second.action;
            if (next->second.interval > 0)
                next->second.due += next->second.interval;
            else
                m_timers.erase(next);
            action();
        }
        moveTo(end);
    }

    /** Milliseconds of virtual time since the scheduler was made. */
    qint64 elapsed() const { return m_elapsed; }
    bool isScheduled(TimerId id) const { return m_timers.count(id) != 0; }
    std::size_t pendingTimers() const { return m_timers.size(); }

private:
    struct Timer
    {
        qint64 due;
        qint64 interval; // 0 for a one-shot timer
        std::function<void()> action;
    };
    TimerId add(qint64 delay, qint64 interval, std::function<void()> action)
    {
        const TimerId id = m_nextId++;
        m_timers[id] = Timer{m_elapsed + delay, interval, std::move(action)};
        return id;
    }
    void moveTo(qint64 at)
    {
        if (m_clock)
            m_clock->advance(std::chrono::milliseconds(at - m_elapsed));
        m_elapsed = at;
    }

    ManualClock *m_clock = nullptr;
    qint64 m_elapsed = 0;
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
};

} // namespace norv::test
