#pragma once

#include <QString>

#include <linux/input.h>

#include <memory>
#include <vector>

struct libevdev;

namespace norv {

/** A virtual twin of a grabbed device: what the lock lets through is emitted here. Tap thread. */
class PassThroughDevice
{
public:
    virtual ~PassThroughDevice() = default;
    /** Emits one frame; the last event is the SYN_REPORT that ends it. False on failure. */
    virtual bool emitFrame(const std::vector<input_event> &frame) = 0;
};

/** Creates the twin of a device. Tap thread. */
class PassThroughDeviceFactory
{
public:
    virtual ~PassThroughDeviceFactory() = default;
    /** nullptr with a reason in `error` when no twin can be made. */
    virtual std::unique_ptr<PassThroughDevice> create(const libevdev *source, QString *error) = 0;
};

/** Twins have this name prefix, so the lock never takes hold of its own devices. */
inline constexpr const char *kPassThroughNamePrefix = "Norv pass-through: ";

} // namespace norv
