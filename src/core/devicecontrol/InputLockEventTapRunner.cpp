/*
 * Runs each input lock on its own detached thread and coordinates runs through a shared Control
 * block guarded by one mutex and condition variable. start numbers a new run by raising current,
 * which also tells any earlier run to stop; the new thread waits until the previous run has
 * released its devices, then opens the tap, pumps it in slices and watches for a stuck key, the
 * deadline and the emergency gesture. Every outcome is reported to the sink from the tap thread
 * after the devices are closed. liveRuns counts unfinished threads so the destructor and
 * waitUntilIdle can wait for them.
 */
#include "core/devicecontrol/InputLockEventTapRunner.h"

#include "core/base/Clock.h"
#include "core/base/NorvLogger.h"
#include "core/devicecontrol/EmergencyGesture.h"
#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputEventTap.h"

#include <QScopeGuard>

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace norv {

// Owned jointly by the runner and every run thread, so a detached thread that outlives the runner
// still has a valid block to lock and signal.
struct InputLockEventTapRunner::Control
{
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // The run that may go on; a run whose number differs has been asked to stop.
    quint64 current = 0;
    // The run that has its devices open; the next run waits for it to let them go.
    quint64 deviceHolder = 0;
    // Threads started and not yet through their exit guard: start raises it before spawning, and
    // the guard in runTap lowers it.
    int liveRuns = 0;

    // Any later start or stop changes current, so a run learns it is superseded without comparing
    // numbers by size.
    bool stopRequested(quint64 run) const
    {
        std::lock_guard lock(mutex);
        return current != run;
    }
};

namespace {

const QString kTapFailedKey = QStringLiteral("device.tap.failed");
const QString kKeysHeldKey = QStringLiteral("device.keysHeld");

struct RunRequest
{
    InputLockTarget target;
    std::optional<QDateTime> expiresAt;
    const Clock *clock = nullptr;
    quint64 run = 0;
};

void runTap(std::shared_ptr<InputLockEventTapRunner::Control> control,
            std::shared_ptr<InputEventTapFactory> factory, std::weak_ptr<InputEventSink> weakSink,
            RunRequest request)
{
    const quint64 run = request.run;
    // The clock is the runner's reference, reached through a pointer, so it has to outlive every
    // run still going.
    const Clock &clock = *request.clock;
    pthread_setname_np(pthread_self(), InputLockEventTapRunner::kThreadName);
    // The guard runs on every return, the early ones included, so liveRuns always drops and
    // waiters are woken.
    auto finished = qScopeGuard([&control] {
        std::lock_guard lock(control->mutex);
        --control->liveRuns;
        control->changed.notify_all();
    });

    // With the sink gone there is nobody to report to, so the run ends before touching any device;
    // the strong reference keeps the sink alive for the rest of the run.
    const std::shared_ptr<InputEventSink> sink = weakSink.lock();
    if (!sink)
        return;

    {
        std::unique_lock lock(control->mutex);
        // Example: run 3 starts while run 2 holds the devices; run 3 blocks here until run 2's
        // releaseDevices sets deviceHolder back to 0.
        control->changed.wait(
            lock, [&] { return control->current != run || control->deviceHolder == 0; });
        // Superseded while waiting: leave without opening anything, so only the newest run takes
        // the devices.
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
    QString failureKey = kTapFailedKey;
    std::optional<InputLockEnd> ended;
    std::unique_ptr<InputEventTap> tap = factory ? factory->createTap() : nullptr;
    bool ok = false;
    if (!tap) {
        error = QStringLiteral("no input device backend"); // not shown: for the journal
    } else if (tap->open(request.target, &error)) {
        ok = true;
        sink->tapInstalled(run);
        const QDateTime openedAt = clock.now();
        // Until every device has been taken once, a held key holds up the whole lock.
        bool settled = false;
        int grabbed = 0;
        EmergencyGesture gesture;
        // pump blocks at most kSlice per pass, so a stop request is noticed within about one
        // slice.
        while (!control->stopRequested(run)) {
            if (!tap->pump(InputLockEventTapRunner::kSlice, *sink, &error)) {
                ok = false;
                break;
            }
            // Only changes are passed on, so the sink is not called on every slice.
            if (const int now = tap->grabbedDevices(); now != grabbed) {
                grabbed = now;
                sink->grabbedDevicesChanged(run, grabbed);
            }
            const QDateTime now = clock.now();
            // The kKeyReleaseWait limit applies only until the first pass with nothing waiting;
            // once settled, a held key no longer ends the lock.
            if (!tap->waitingForRelease()) {
                settled = true;
            } else if (!settled &&
                       openedAt.msecsTo(now) >= InputLockEventTapRunner::kKeyReleaseWait.count()) {
                ok = false;
                failureKey = kKeysHeldKey;
                // not shown: the journal's detail; the screen shows failureKey's text.
                error = QStringLiteral("a key was still held %1 ms after locking")
                            .arg(InputLockEventTapRunner::kKeyReleaseWait.count());
                break;
            }
            // Checked after pump, so a deadline can be passed by up to one slice.
            if (request.expiresAt && now >= *request.expiresAt) {
                ended = InputLockEnd::deadline;
                break;
            }
            if (gesture.sample(now, tap->isCommandKeyDown())) {
                ended = InputLockEnd::emergencyGesture;
                break;
            }
        }
        // The tap's own text key replaces only the generic one, so the held-key reason set above
        // is kept.
        if (!ok && failureKey == kTapFailedKey && !tap->failureKey().isEmpty())
            failureKey = tap->failureKey();
    } else if (!tap->failureKey().isEmpty()) {
        failureKey = tap->failureKey();
    }
    // The devices go free here, on this thread, before anyone is told: the main thread may be
    // the reason the lock has to end.
    if (tap)
        tap->close();
    // Every run that got this far reports zero devices and removal, whether it opened, failed or
    // was stopped.
    sink->grabbedDevicesChanged(run, 0);
    sink->tapRemoved(run);
    // Only now can the next waiting run take the devices, which were closed just above.
    releaseDevices();

    if (ended) {
        qCInfo(NorvLogger::log(NorvLogCategory::device), "Input lock ended on the tap thread: %s",
               *ended == InputLockEnd::deadline ? "deadline" : "emergency gesture");
        sink->tapEnded(run, *ended);
    } else if (!ok && !control->stopRequested(run)) {
        qCWarning(NorvLogger::log(NorvLogCategory::device), "Input lock tap failed: %s",
                  qUtf8Printable(error));
        sink->tapFailed(run, failureKey);
    }
}

} // namespace

InputLockEventTapRunner::InputLockEventTapRunner(std::shared_ptr<InputEventTapFactory> factory,
                                                 const Clock &clock)
    : m_factory(std::move(factory))
    , m_clock(clock)
    , m_control(std::make_shared<Control>())
{}

InputLockEventTapRunner::~InputLockEventTapRunner()
{
    // Raising current makes any running thread see the stop at its next check; the wait below is
    // bounded.
    stop();
    // A stopped run notices within one slice; one stuck in a device call is left to itself.
    if (!waitUntilIdle(std::chrono::seconds(2)))
        qCWarning(NorvLogger::log(NorvLogCategory::device), "Input lock run did not end");
}

quint64 InputLockEventTapRunner::start(const InputLockTarget &target,
                                       std::weak_ptr<InputEventSink> sink,
                                       std::optional<QDateTime> expiresAt)
{
    quint64 run = 0;
    {
        std::lock_guard lock(m_control->mutex);
        // Raising current both numbers the new run and marks every earlier run as stopped; since
        // it starts at 0, the first run is 1 and 0 never names a run.
        run = ++m_control->current;
        ++m_control->liveRuns;
        m_control->changed.notify_all();
    }
    // If no thread can be created, the count is undone and the sink hears tapFailed at once, on
    // the caller's thread instead of a tap thread.
    try {
        // Detached: stop() never waits, and the run keeps what it needs alive by itself.
        std::thread(runTap, m_control, m_factory, sink,
                    RunRequest{target, std::move(expiresAt), &m_clock, run})
            .detach();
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

// Does not wait: the number it moves current to is never returned by start, so every existing run
// sees itself superseded.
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
    // True once no run thread is live, false when the timeout passes with runs still going.
    return m_control->changed.wait_for(lock, timeout, [this] { return m_control->liveRuns == 0; });
}

} // namespace norv
