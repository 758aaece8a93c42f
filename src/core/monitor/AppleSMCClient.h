#pragma once

#include <optional>

namespace norv {

/**
 * The machine's temperature and fan sensors and fan control, keyed like Apple's System
 * Management Controller. On Linux the answers come from hwmon (the applesmc driver exposes the
 * same keys as labels). Every call is serialized by the implementation, so the sampler and the
 * fan service may share one client from any thread.
 *
 * Fan indices are zero-based; an out-of-range index reads as nothing and writes fail.
 */
class AppleSMCClient
{
public:
    virtual ~AppleSMCClient() = default;

    /** Whether any fan or temperature source exists; fixed for the life of the client. */
    virtual bool isAvailable() const = 0;
    /** The first CPU temperature candidate strictly between 5 and 120 degrees Celsius. */
    virtual std::optional<double> cpuTemperatureCelsius() = 0;
    /** 0 when unavailable. */
    virtual int fanCount() = 0;
    virtual std::optional<int> fanActualRPM(int index) = 0;
    virtual std::optional<int> fanTargetRPM(int index) = 0;
    virtual std::optional<int> fanMinimumRPM(int index) = 0;
    virtual std::optional<int> fanMaximumRPM(int index) = 0;
    /** Takes the fan under manual control (saving its original mode first) and sets its target,
     *  clamped to 0..65535. False when the hardware refuses or the files are not writable. */
    virtual bool setFanTargetRPM(int index, int rpm) = 0;
    /** Gives one fan back to the control mode it had before Norv took it. */
    virtual bool restoreAutomaticControl(int index) = 0;
    /** Gives every fan that Norv took back to its saved mode. */
    virtual bool restoreAutomaticControl() = 0;
};

} // namespace norv
