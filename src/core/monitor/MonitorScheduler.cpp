/*
 * Implements the production scheduler: one process-wide SystemScheduler, built on the first call
 * to system(), measures monotonic seconds from its own construction with QElapsedTimer and hands
 * out repeating QTimer handles, each stopped when its handle is destroyed.
 */
#include "core/monitor/MonitorScheduler.h"

#include <QElapsedTimer>
#include <QTimer>

namespace norv {

namespace {

class QtTimerHandle final : public ScheduledTimer
{
public:
    QtTimerHandle(double seconds, std::function<void()> tick)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // The millisecond conversion truncates, so a period under 1 ms (0.0004 s gives 0) runs at
        // 1 ms rather than as a zero-interval timer.
        m_timer.setInterval(std::max(1, int(seconds * 1000.0)));
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class SystemScheduler final : public MonitorScheduler
{
public:
    SystemScheduler() { m_elapsed.start(); }
    double monotonicSeconds() const override { return double(m_elapsed.nsecsElapsed()) / 1e9; }
    std::unique_ptr<ScheduledTimer> repeat(double seconds, std::function<void()> tick) override
    {
        return std::make_unique<QtTimerHandle>(seconds, std::move(tick));
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

MonitorScheduler &MonitorScheduler::system()
{
    static SystemScheduler scheduler;
    return scheduler;
}

} // namespace norv
