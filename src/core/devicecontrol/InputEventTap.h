#pragma once

#include "core/devicecontrol/InputDeviceInfo.h"
#include "core/devicecontrol/InputLockMode.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace norv {

class InputEventSink;

/** What one lock takes hold of. */
struct InputLockTarget
{
    InputLockMode mode = InputLockMode::none;
    /** The devices of the mode to take, by InputDeviceInfo::id; empty: the built-in ones. */
    QStringList deviceIds;

    bool operator==(const InputLockTarget &other) const = default;
};

/**
 * Intercepts the input devices of one lock: one object per tap run, used only on that run's
 * thread. open() takes hold of the devices, pump() moves events for at most one slice, close()
 * lets everything go again.
 */
class InputEventTap
{
public:
    virtual ~InputEventTap() = default;

    /** Opens every device of the target and prepares its pass-through. False, with a reason
     *  in `error`, when the lock cannot be set up; close() is still called afterwards. */
    virtual bool open(const InputLockTarget &target, QString *error) = 0;
    /**
     * Waits at most `slice` for input, takes exclusive hold of devices as soon as none of their
     * keys is held, asks `sink` about every event and passes on what it lets through. False,
     * with a reason in `error`, on a failure that ends the lock.
     */
    virtual bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) = 0;
    /** Releases every device with no key left pressed on the pass-through, closes every
     *  descriptor. Safe to call more than once. */
    virtual void close() = 0;

    /** Devices under exclusive hold now. */
    virtual int grabbedDevices() const = 0;
    /** Some open device is not held yet because one of its keys or buttons is down. */
    virtual bool waitingForRelease() const = 0;
    /** Whether Super (Command) is down on any keyboard, locked or not. Must not block. */
    virtual bool isCommandKeyDown() = 0;
    /** A text key that explains the last failure to the user; empty for the generic one. */
    virtual QString failureKey() const { return {}; }
};

/** Creates the tap of each run; called on the tap thread. */
class InputEventTapFactory
{
public:
    virtual ~InputEventTapFactory() = default;
    /** nullptr when no tap can be made at all. */
    virtual std::unique_ptr<InputEventTap> createTap() = 0;
    /** The keyboards and pointing devices present now, unsorted; empty when they cannot be
     *  read. Any thread; may block briefly on the device nodes. */
    virtual QList<InputDeviceInfo> listDevices() { return {}; }
};

} // namespace norv
