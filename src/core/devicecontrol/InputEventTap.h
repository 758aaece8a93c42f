#pragma once

#include "core/devicecontrol/InputLockMode.h"

#include <QString>

#include <chrono>
#include <memory>

namespace norv {

class InputEventSink;

/**
 * Intercepts the input devices of one lock: one object per tap run, used only on that run's
 * thread. open() takes hold of the devices, pump() moves events for at most one slice, close()
 * lets everything go again.
 */
class InputEventTap
{
public:
    virtual ~InputEventTap() = default;

    /** Opens every device of `mode` and prepares its pass-through. False, with a reason in
     *  `error`, when the lock cannot be set up; close() is still called afterwards. */
    virtual bool open(InputLockMode mode, QString *error) = 0;
    /**
     * Waits at most `slice` for input, takes exclusive hold of devices as soon as none of their
     * keys is held, asks `sink` about every event and passes on what it lets through. False,
     * with a reason in `error`, on a failure that ends the lock.
     */
    virtual bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) = 0;
    /** Releases every device with no key left pressed on the pass-through, closes every
     *  descriptor. Safe to call more than once. */
    virtual void close() = 0;
};

/** Creates the tap of each run; called on the tap thread. */
class InputEventTapFactory
{
public:
    virtual ~InputEventTapFactory() = default;
    /** nullptr when no tap can be made at all. */
    virtual std::unique_ptr<InputEventTap> createTap() = 0;
};

/** Reads whether the Command key (Super on Linux) is held on any keyboard, grabbed or not. */
class CommandKeyState
{
public:
    virtual ~CommandKeyState() = default;
    /** Main thread; must not block. */
    virtual bool isCommandKeyDown() = 0;
};

} // namespace norv
