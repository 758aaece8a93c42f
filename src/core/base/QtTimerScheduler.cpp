/*
 * Gives each scheduled action an id and a QTimer owned by the scheduler, kept in m_entries. A
 * timeout goes through fire, which either waits another step of a long one-shot delay or runs the
 * action. cancel and the destructor dispose of the timers, and monotonicNow reads an elapsed timer
 * started at construction.
 */
#include "core/base/QtTimerScheduler.h"

#include <QTimer>

#include <climits>

namespace norv {

QtTimerScheduler::QtTimerScheduler(QObject *parent)
    : QObject(parent)
{
    m_elapsed.start();
}

QtTimerScheduler::~QtTimerScheduler()
{
    for (auto &[id, entry] : m_entries)
        delete entry.timer;
}

int QtTimerScheduler::stepMilliseconds(std::chrono::milliseconds remaining)
{
    if (remaining.count() <= 0)
        return 0;
    // A 30-day delay is 2,592,000,000 ms: the first step is 2,147,483,647 ms and 444,516,353 ms
    // remain.
    return remaining.count() > INT_MAX ? INT_MAX : static_cast<int>(remaining.count());
}

TimerScheduler::TimerId QtTimerScheduler::scheduleOnce(std::chrono::milliseconds delay,
                                                       std::function<void()> action)
{
    return add(delay, false, std::move(action));
}

TimerScheduler::TimerId QtTimerScheduler::scheduleRepeating(std::chrono::milliseconds interval,
                                                            std::function<void()> action)
{
    return add(interval, true, std::move(action));
}

TimerScheduler::TimerId QtTimerScheduler::add(std::chrono::milliseconds delay, bool repeating,
                                              std::function<void()> action)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    const int step = stepMilliseconds(delay);
    timer->setInterval(step);
    m_entries[id] =
        Entry{timer, delay - std::chrono::milliseconds(step), repeating, std::move(action)};
    // Capturing the id rather than the entry lets fire ignore a timeout whose entry is already
    // gone.
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    timer->start();
    return id;
}

void QtTimerScheduler::fire(TimerId id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    // A one-shot with time left restarts for the next step instead of running its action.
    if (!entry.repeating && entry.remaining.count() > 0) {
        const int step = stepMilliseconds(entry.remaining);
        entry.remaining -= std::chrono::milliseconds(step);
        entry.timer->start(step);
        return;
    }
    // Copied so that the action may cancel its own timer.
    const std::function<void()> action = entry.action;
    // The entry is removed before the action runs, so a cancel from inside the action finds
    // nothing.
    if (!entry.repeating)
        cancel(id);
    action();
}

void QtTimerScheduler::cancel(TimerId id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    it->second.timer->stop();
    // deleteLater, since cancel can run from within this timer's own timeout.
    it->second.timer->deleteLater();
    m_entries.erase(it);
}

std::chrono::milliseconds QtTimerScheduler::monotonicNow() const
{
    return std::chrono::milliseconds(m_elapsed.elapsed());
}

TimerScheduler &TimerScheduler::mainThread()
{
    // Never destroyed: services that outlive main() may still cancel their timers.
    static auto *scheduler = new QtTimerScheduler;
    return *scheduler;
}

} // namespace norv
