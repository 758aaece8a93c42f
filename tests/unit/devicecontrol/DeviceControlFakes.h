#pragma once

#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputEventTap.h"
#include "core/permissions/PermissionBackend.h"
#include "support/ManualTime.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norv::devicetest {

using test::ManualClock;
using test::ManualScheduler;

/** Permission answers set by the test; records what it was asked to open or prompt. */
class FakePermissions : public PermissionBackend
{
public:
    bool accessibilityGranted() const override { return accessibility; }
    bool inputMonitoringGranted() const override { return inputMonitoring; }
    void promptAccessibility() override { actions << QStringLiteral("prompt:accessibility"); }
    void requestInputMonitoring() override { actions << QStringLiteral("request:inputMonitoring"); }
    void openSettings(PermissionKind kind) override
    {
        actions << QStringLiteral("open:") + toString(kind);
    }

    std::atomic<bool> accessibility{true};
    std::atomic<bool> inputMonitoring{true};
    QStringList actions;
};

/**
 * Taps that take hold of nothing: they count how many exist and how many are open at once, can
 * be told to fail, and pass injected events to the sink. pump() waits the whole slice, as a poll
 * on quiet devices does. An open tap holds one device unless `keysHeld` is set; Super reads as
 * `commandDown`. Every look at Super counts as one tick of the run; tests wait on the counters
 * with waitUntil(), which does not run the main thread's events.
 */
class FakeTapFactory : public InputEventTapFactory,
                       public std::enable_shared_from_this<FakeTapFactory>
{
public:
    struct Counters
    {
        int created = 0;
        int opened = 0;
        int openNow = 0;
        int maxOpenAtOnce = 0;
        int closed = 0;
        int ticks = 0;
        InputLockTarget lastTarget;
    };

    std::unique_ptr<InputEventTap> createTap() override;
    QList<InputDeviceInfo> listDevices() override
    {
        std::lock_guard lock(mutex);
        return devices;
    }

    /** Waits, without running events, until `done` holds under the mutex; false on timeout. */
    template <typename Pred> bool waitUntil(Pred done, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        return m_changed.wait_for(lock, timeout, [&] { return done(m_counters); });
    }
    /** Waits until the running tap has looked at Super `ticks` more times. */
    bool waitForTicks(int ticks, std::chrono::milliseconds timeout)
    {
        int target = 0;
        {
            std::lock_guard lock(mutex);
            target = m_counters.ticks + ticks;
        }
        return waitUntil([target](const Counters &c) { return c.ticks >= target; }, timeout);
    }

    Counters counters() const
    {
        std::lock_guard lock(mutex);
        return m_counters;
    }
    /** Events handed to the sink by the next pump, and the decisions it got back. */
    void inject(std::vector<InputEvent> events)
    {
        std::lock_guard lock(mutex);
        m_pending.insert(m_pending.end(), events.begin(), events.end());
    }
    std::vector<std::pair<InputEvent, InputEventDecision>> decided() const
    {
        std::lock_guard lock(mutex);
        return m_decided;
    }
    /** Lets a tap whose open() waits for the gate go on. */
    void openGate()
    {
        std::lock_guard lock(mutex);
        m_gateOpen = true;
        m_gateChanged.notify_all();
    }

    std::atomic<bool> failOpen{false};
    std::atomic<bool> failPump{false};
    std::atomic<bool> openWaitsForGate{false};
    std::atomic<bool> keysHeld{false};
    std::atomic<bool> commandDown{false};
    QList<InputDeviceInfo> devices;
    mutable std::mutex mutex;

private:
    friend class FakeTap;
    Counters m_counters;
    std::vector<InputEvent> m_pending;
    std::vector<std::pair<InputEvent, InputEventDecision>> m_decided;
    bool m_gateOpen = false;
    std::condition_variable m_gateChanged;
    std::condition_variable m_changed;
};

class FakeTap : public InputEventTap
{
public:
    explicit FakeTap(std::shared_ptr<FakeTapFactory> factory)
        : m_factory(std::move(factory))
    {}
    ~FakeTap() override { close(); }

    bool open(const InputLockTarget &target, QString *error) override
    {
        std::unique_lock lock(m_factory->mutex);
        if (m_factory->openWaitsForGate)
            m_factory->m_gateChanged.wait(lock, [this] { return m_factory->m_gateOpen; });
        if (m_factory->failOpen) {
            *error = QStringLiteral("no device could be opened");
            return false;
        }
        m_open = true;
        auto &c = m_factory->m_counters;
        ++c.opened;
        ++c.openNow;
        c.maxOpenAtOnce = std::max(c.maxOpenAtOnce, c.openNow);
        c.lastTarget = target;
        m_factory->m_changed.notify_all();
        return true;
    }
    bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) override
    {
        std::vector<InputEvent> events;
        {
            std::lock_guard lock(m_factory->mutex);
            events.swap(m_factory->m_pending);
        }
        for (const InputEvent &event : events) {
            const InputEventDecision decision = sink.handleEvent(event);
            std::lock_guard lock(m_factory->mutex);
            m_factory->m_decided.emplace_back(event, decision);
        }
        if (m_factory->failPump) {
            *error = QStringLiteral("device went away");
            return false;
        }
        std::this_thread::sleep_for(slice);
        return true;
    }
    void close() override
    {
        std::lock_guard lock(m_factory->mutex);
        if (!m_open)
            return;
        m_open = false;
        --m_factory->m_counters.openNow;
        ++m_factory->m_counters.closed;
        m_factory->m_changed.notify_all();
    }
    int grabbedDevices() const override { return m_open && !m_factory->keysHeld ? 1 : 0; }
    bool waitingForRelease() const override { return m_open && m_factory->keysHeld; }
    bool isCommandKeyDown() override
    {
        std::lock_guard lock(m_factory->mutex);
        ++m_factory->m_counters.ticks;
        m_factory->m_changed.notify_all();
        return m_factory->commandDown;
    }

private:
    std::shared_ptr<FakeTapFactory> m_factory;
    bool m_open = false;
};

inline std::unique_ptr<InputEventTap> FakeTapFactory::createTap()
{
    {
        std::lock_guard lock(mutex);
        ++m_counters.created;
    }
    return std::make_unique<FakeTap>(shared_from_this());
}

/** A sink that records what the runner told it; decisions come from `decide`. */
class RecordingSink : public InputEventSink
{
public:
    InputEventDecision handleEvent(const InputEvent &) override { return InputEventDecision::pass; }
    void tapInstalled(quint64 run) override
    {
        std::lock_guard lock(mutex);
        installed.push_back(run);
        current = run;
    }
    void tapRemoved(quint64 run) override
    {
        std::lock_guard lock(mutex);
        removed.push_back(run);
        if (current == run)
            current = 0;
    }
    void tapFailed(quint64 run, const QString &reasonKey) override
    {
        std::lock_guard lock(mutex);
        failures.emplace_back(run, reasonKey);
    }

    mutable std::mutex mutex;
    std::vector<quint64> installed;
    std::vector<quint64> removed;
    std::vector<std::pair<quint64, QString>> failures;
    quint64 current = 0;
};

} // namespace norv::devicetest
