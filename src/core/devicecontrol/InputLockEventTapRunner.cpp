#include "core/devicecontrol/InputLockEventTapRunner.h"

#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputEventTap.h"
#include "core/diagnostics/NorvLogger.h"

#include <QScopeGuard>

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace norv {

struct InputLockEventTapRunner::Control
{
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // The run that may go on; a run whose number differs has been asked to stop.
    quint64 current = 0;
    // The run that has its devices open; the next run waits for it to let them go.
    quint64 deviceHolder = 0;
    int liveRuns = 0;

    bool stopRequested(quint64 run) const
    {
        std::lock_guard lock(mutex);
        return current != run;
    }
};

namespace {

const QString kTapFailedKey = QStringLiteral("device.tap.failed");

void runTap(std::shared_ptr<InputLockEventTapRunner::Control> control,
            std::shared_ptr<InputEventTapFactory> factory, std::weak_ptr<InputEventSink> weakSink,
            InputLockMode mode, quint64 run)
{
    pthread_setname_np(pthread_self(), InputLockEventTapRunner::kThreadName);
    auto finished = qScopeGuard([&control] {
        std::lock_guard lock(control->mutex);
        --control->liveRuns;
        control->changed.notify_all();
    });

    const std::shared_ptr<InputEventSink> sink = weakSink.lock();
    if (!sink)
        return;

    {
        std::unique_lock lock(control->mutex);
        control->changed.wait(
            lock, [&] { return control->current != run || control->deviceHolder == 0; });
        if (control->current != run)
            return;
        control->deviceHolder = run;
    }
    auto releaseDevices = [&control] {
        std::lock_guard lock(control->mutex);
        control->deviceHolder = 0;
        control->changed.notify_all();
    };

    QString error;
    std::unique_ptr<InputEventTap> tap = factory ? factory->createTap() : nullptr;
    bool ok = false;
    if (!tap) {
        error = QStringLiteral("no input device backend");
    } else if (tap->open(mode, &error)) {
        ok = true;
        sink->tapInstalled(run);
        while (!control->stopRequested(run)) {
            if (!tap->pump(InputLockEventTapRunner::kSlice, *sink, &error)) {
                ok = false;
                break;
            }
        }
    }
    if (tap)
        tap->close();
    sink->tapRemoved(run);
    releaseDevices();

    if (!ok && !control->stopRequested(run)) {
        qCWarning(NorvLogger::log(NorvLogCategory::device), "Input lock tap failed: %s",
                  qUtf8Printable(error));
        sink->tapFailed(run, kTapFailedKey);
    }
}

} // namespace

InputLockEventTapRunner::InputLockEventTapRunner(std::shared_ptr<InputEventTapFactory> factory)
    : m_factory(std::move(factory))
    , m_control(std::make_shared<Control>())
{}

InputLockEventTapRunner::~InputLockEventTapRunner()
{
    stop();
}

quint64 InputLockEventTapRunner::start(InputLockMode mode, std::weak_ptr<InputEventSink> sink)
{
    quint64 run = 0;
    {
        std::lock_guard lock(m_control->mutex);
        run = ++m_control->current;
        ++m_control->liveRuns;
        m_control->changed.notify_all();
    }
    try {
        // Detached: stop() never waits, and the run keeps what it needs alive by itself.
        std::thread(runTap, m_control, m_factory, sink, mode, run).detach();
    } catch (const std::system_error &error) {
        qCWarning(NorvLogger::log(NorvLogCategory::device), "Input lock thread not started: %s",
                  error.what());
        {
            std::lock_guard lock(m_control->mutex);
            --m_control->liveRuns;
            m_control->changed.notify_all();
        }
        if (const auto strongSink = sink.lock())
            strongSink->tapFailed(run, kTapFailedKey);
    }
    return run;
}

void InputLockEventTapRunner::stop()
{
    std::lock_guard lock(m_control->mutex);
    ++m_control->current;
    m_control->changed.notify_all();
}

quint64 InputLockEventTapRunner::currentRun() const
{
    std::lock_guard lock(m_control->mutex);
    return m_control->current;
}

int InputLockEventTapRunner::liveRuns() const
{
    std::lock_guard lock(m_control->mutex);
    return m_control->liveRuns;
}

bool InputLockEventTapRunner::waitUntilIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_control->mutex);
    return m_control->changed.wait_for(lock, timeout, [this] { return m_control->liveRuns == 0; });
}

} // namespace norv
