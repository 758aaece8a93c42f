#pragma once

#include "core/devicecontrol/InputLockMode.h"

#include <QtGlobal>

#include <chrono>
#include <memory>

namespace norv {

class InputEventSink;
class InputEventTapFactory;

/**
 * Runs the input lock's tap on a thread of its own, one thread per run. A run waits until the
 * previous run has let its devices go, creates its tap, pumps it in slices of kSlice and reads
 * its stop request under a lock between slices, then closes the tap and tells the sink. Each
 * run has its own number: starting or stopping moves the current number on, so an older run
 * always ends (within one slice), at most one run holds the devices at a time, and a run only
 * ever reports about itself. Start and stop never wait for a run. Main thread.
 */
class InputLockEventTapRunner
{
public:
    static constexpr std::chrono::milliseconds kSlice{200};
    /** Name of each run's thread (kernel thread names hold at most 15 bytes). */
    static constexpr const char *kThreadName = "norv.eventtap";

    explicit InputLockEventTapRunner(std::shared_ptr<InputEventTapFactory> factory);
    /** Stops the current run; does not wait for it. */
    ~InputLockEventTapRunner();

    InputLockEventTapRunner(const InputLockEventTapRunner &) = delete;
    InputLockEventTapRunner &operator=(const InputLockEventTapRunner &) = delete;

    /**
     * Ends the previous run and starts a new one for `mode`. The run holds `sink` weakly: a
     * sink already gone when the thread starts means no tap is created and nothing reported.
     * Returns the new run's number.
     */
    quint64 start(InputLockMode mode, std::weak_ptr<InputEventSink> sink);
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
    std::shared_ptr<Control> m_control;
};

} // namespace norv
