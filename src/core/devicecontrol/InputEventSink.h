#pragma once

#include "core/devicecontrol/InputEvent.h"

#include <QString>

namespace norv {

/** Why a run ended by itself, without being asked to stop. */
enum class InputLockEnd { deadline, emergencyGesture };

/**
 * The side of the input lock that the tap thread talks to. Every call comes from the tap
 * thread; implementations must not block and must hand anything that touches main-thread state
 * over to the main thread. `run` identifies the tap run (increasing per runner, never 0).
 */
class InputEventSink
{
public:
    virtual ~InputEventSink() = default;

    /** Decides one event of a grabbed device. Called for every event: compare and return. */
    virtual InputEventDecision handleEvent(const InputEvent &event) = 0;
    /** The run's devices are open and its pass-through is ready. */
    virtual void tapInstalled(quint64 run) = 0;
    /** The run released its devices (called even when it failed). */
    virtual void tapRemoved(quint64 run) = 0;
    /** The run could not set up or keep its lock; `reasonKey` is a text key. */
    virtual void tapFailed(quint64 run, const QString &reasonKey) = 0;
    /** The number of devices the run holds exclusively changed (0 once it let them go). */
    virtual void grabbedDevicesChanged(quint64 run, int count)
    {
        Q_UNUSED(run);
        Q_UNUSED(count);
    }
    /** The run has already let every device go because its deadline passed or the emergency
     *  gesture was made. */
    virtual void tapEnded(quint64 run, InputLockEnd why)
    {
        Q_UNUSED(run);
        Q_UNUSED(why);
    }
};

} // namespace norv
