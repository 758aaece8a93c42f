#pragma once

#include "core/common/TimerScheduler.h"
#include "core/island/ReduceMotionSource.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>

namespace norv::test {

/**
 * Timers on virtual time: advance() moves the clock and fires every timer that falls due on the
 * way, in due order (ties in scheduling order), each at its own due time.
 */
class ManualTimerScheduler : public TimerScheduler
{
public:
    TimerId scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        return add(std::max<qint64>(delay.count(), 0), 0, std::move(action));
    }
    TimerId scheduleRepeating(std::chrono::milliseconds interval,
                              std::function<void()> action) override
    {
        return add(std::max<qint64>(interval.count(), 1), interval.count(), std::move(action));
    }
    void cancel(TimerId id) override { m_timers.erase(id); }

    void advance(std::chrono::milliseconds by)
    {
        const qint64 end = m_now + by.count();
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->second.due <= end &&
                    (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            m_now = next->second.due;
            const std::function<void()> action = next->second.action;
            if (next->second.interval > 0)
                next->second.due += next->second.interval;
            else
                m_timers.erase(next);
            action();
        }
        m_now = end;
    }

    qint64 now() const { return m_now; }
    std::size_t pendingTimers() const { return m_timers.size(); }

private:
    struct Timer
    {
        qint64 due;
        qint64 interval;
        std::function<void()> action;
    };
    TimerId add(qint64 delay, qint64 interval, std::function<void()> action)
    {
        const TimerId id = m_nextId++;
        m_timers[id] = Timer{m_now + delay, interval, std::move(action)};
        return id;
    }

    qint64 m_now = 0;
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
};

/** A reduce-motion answer set by the test. */
class FakeReduceMotionSource : public ReduceMotionSource
{
public:
    std::optional<bool> reduceMotion() const override { return m_value; }
    void set(std::optional<bool> value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit reduceMotionChanged();
    }

private:
    std::optional<bool> m_value;
};

/** Collects the messages of one logging category while it lives (one at a time). */
class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *self = s_current;
        if (self && context.category && QString::fromUtf8(context.category) == self->m_category) {
            self->m_lines.append(message);
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    inline static LogCapture *s_current = nullptr;
    QString m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace norv::test
