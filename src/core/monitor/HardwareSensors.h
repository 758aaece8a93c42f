#pragma once

#include <optional>

namespace norv {

/**
 * The machine's temperature and fan sensors and fan control, keyed like Apple's System
 * Management Controller. On Linux the answers come from hwmon (the applesmc driver exposes the
 * same keys as labels). Every call is serialized by the implementation, so the sampler and the
 * fan service may share one client from any thread.
 *
 * Fan indices are zero-based; an out-of-range index reads as nothing and writes fail. A fan is
 * never switched off: a speed or duty of 0 is refused.
 */
class HardwareSensors
{
public:
    /** The ways a fan's speed can be set. A fan may offer both, or neither. */
    struct FanControls
    {
        /** A target in RPM that the hardware holds itself (applesmc output, fanN_target). */
        bool rpmTarget = false;
        /** A PWM duty, 1..255 (255 = 100 %), in manual mode (pwmN with pwmN_enable). */
        bool duty = false;
    };

    static constexpr int fullDuty = 255;

    virtual ~HardwareSensors() = default;

    /** Whether any fan or temperature source exists; fixed for the life of the client. */
    virtual bool isAvailable() const = 0;
    /** The first CPU temperature candidate strictly between 5 and 120 degrees Celsius. */
    virtual std::optional<double> cpuTemperatureCelsius() = 0;
    /** 0 when unavailable. */
    virtual int fanCount() = 0;
    virtual std::optional<int> fanActualRPM(int index) = 0;
    virtual std::optional<int> fanTargetRPM(int index) = 0;
    /** The hardware's own minimum and maximum as reported, which may be alarm limits or 0. */
    virtual std::optional<int> fanMinimumRPM(int index) = 0;
    virtual std::optional<int> fanMaximumRPM(int index) = 0;
    virtual FanControls fanControls(int index) = 0;
    /** The PWM duty the fan is driven with now, 0..255; nothing without a PWM output. */
    virtual std::optional<int> fanDuty(int index) = 0;
    /** Takes the fan under manual control (saving its original mode first) and sets its RPM
     *  target, 1..65535. False when the fan has no RPM target, the hardware refuses or the files
     *  are not writable. */
    virtual bool setFanTargetRPM(int index, int rpm) = 0;
    /** Takes the fan under manual PWM control (saving its original mode first) and writes the
     *  duty, 1..255. False when the fan has no PWM output, the value is out of range, the
     *  hardware refuses or the files are not writable. */
    virtual bool setFanDuty(int index, int duty) = 0;
    /** Gives one fan back to the control mode it had before Norv took it. */
    virtual bool restoreAutomaticControl(int index) = 0;
    /** Gives every fan that Norv took back to its saved mode. */
    virtual bool restoreAutomaticControl() = 0;
};

} // namespace norv
