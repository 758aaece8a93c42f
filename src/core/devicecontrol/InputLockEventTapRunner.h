#pragma once

#include "core/devicecontrol/InputEventTap.h"

#include <QDateTime>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>

namespace norv {

class Clock;
class InputEventSink;
class InputEventTapFactory;

/**
 * Runs the input lock's tap on a thread of its own, one thread per run. A run waits until the
 * previous run has let its devices go, creates its tap, pumps it in slices of kSlice and reads
 * its stop request under a lock between slices, then closes the tap and tells the sink. Each
 * run has its own number: starting or stopping moves the current number on, so an older run
 * always ends (within one slice), at most one run holds the devices at a time, and a run only
 * ever reports about itself. Start and stop never wait for a run. Main thread.
 *
 * A run also ends the lock by itself, whatever the main thread is doing: between slices it
 * compares the clock with the run's deadline and feeds the Super key to the emergency gesture,
 * and when either says so it lets every device go first and reports afterwards. A run whose
 * devices still have a key held kKeyReleaseWait after they were opened fails with the key
 * "device.keysHeld" rather than wait on.
 */
class InputLockEventTapRunner
{
public:
    /** The longest a run goes without looking at its stop request, deadline and Super. */
    static constexpr std::chrono::milliseconds kSlice{50};
    static constexpr std::chrono::milliseconds kKeyReleaseWait{5000};
    /** Name of each run's thread (kernel thread names hold at most 15 bytes). */
    static constexpr const char *kThreadName = "norv.eventtap";

    /** `clock` is read on the run threads and must outlive the runner. */
    InputLockEventTapRunner(std::shared_ptr<InputEventTapFactory> factory, const Clock &clock);
    /** Stops the current run and waits (briefly) for the run threads, which use the clock. */
    ~InputLockEventTapRunner();

    InputLockEventTapRunner(const InputLockEventTapRunner &) = delete;
    InputLockEventTapRunner &operator=(const InputLockEventTapRunner &) = delete;

    /**
     * Ends the previous run and starts a new one for `target`, which ends by itself at
     * `expiresAt` (never when absent). The run holds `sink` weakly: a sink already gone when
     * the thread starts means no tap is created and nothing reported. Returns the run's number.
     */
    quint64 start(const InputLockTarget &target, std::weak_ptr<InputEventSink> sink,
                  std::optional<QDateTime> expiresAt = std::nullopt);
    /** All devices of the mode that are built in. */
    quint64 start(InputLockMode mode, std::weak_ptr<InputEventSink> sink)
    {
        return start(InputLockTarget{mode, {}}, std::move(sink));
    }
    /** Asks the current run to end. */
    void stop();

    /** The number of the run that may go on; 0 before the first start. */
    quint64 currentRun() const;
    /** Runs whose thread has not finished yet. */
    int liveRuns() const;
    /** Waits until every run has finished; false on timeout. For shutdown and tests. */
    bool waitUntilIdle(std::chrono::milliseconds timeout) const;

    struct Control;

private:
    std::shared_ptr<InputEventTapFactory> m_factory;
    const Clock &m_clock;
    std::shared_ptr<Control> m_control;
};

} // namespace norv
