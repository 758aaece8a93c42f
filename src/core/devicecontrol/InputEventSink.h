#pragma once

#include "core/devicecontrol/InputEvent.h"

#include <QString>

namespace norv {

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
};

} // namespace norv
