#pragma once

#include "core/base/TimerScheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <map>

class QTimer;

namespace norv {

/** TimerScheduler on QTimer: precise timers of the owning thread's event loop. Delays longer
 *  than a QTimer can hold (about 24 days) are covered in several steps. */
class QtTimerScheduler final : public QObject, public TimerScheduler
{
    Q_OBJECT

public:
    explicit QtTimerScheduler(QObject *parent = nullptr);
    ~QtTimerScheduler() override;

    TimerId scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) override;
    TimerId scheduleRepeating(std::chrono::milliseconds interval,
                              std::function<void()> action) override;
    void cancel(TimerId id) override;
    std::chrono::milliseconds monotonicNow() const override;

    /** The part of `remaining` that one QTimer step waits: at most INT_MAX ms, never negative. */
    static int stepMilliseconds(std::chrono::milliseconds remaining);

private:
    struct Entry
    {
        QTimer *timer = nullptr;
        std::chrono::milliseconds remaining{0};
        bool repeating = false;
        std::function<void()> action;
    };
    TimerId add(std::chrono::milliseconds delay, bool repeating, std::function<void()> action);
    void fire(TimerId id);

    QElapsedTimer m_elapsed;
    TimerId m_nextId = 1;
    std::map<TimerId, Entry> m_entries;
};

} // namespace norv
