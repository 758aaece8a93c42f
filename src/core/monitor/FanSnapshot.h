#pragma once

#include <QString>

#include <optional>

namespace norv {

/** How Norv may set a fan's speed by hand. */
enum class FanControl {
    /** Neither a usable RPM range nor a PWM output: the fan can only be watched. */
    none,
    /** An RPM target between `minRPM` and `maxRPM`. */
    rpm,
    /** A PWM duty between `minDuty` and 255 (100 %). */
    duty,
};

/** One fan as the fan section shows it. */
struct FanSnapshot
{
    /** Zero-based. */
    int index = 0;
    /** "Fan 1" for index 0. */
    QString name;
    std::optional<int> actualRPM;
    /** The RPM target; nothing for a fan driven by duty. */
    std::optional<int> targetRPM;
    /**
     * For an RPM fan, the hardware's range (1200 and 6000 when it does not read). For a duty fan,
     * the speeds the fan is estimated to turn at `minDuty` and at full duty, from its current
     * speed and duty; requests in RPM are mapped onto duty through that same estimate.
     */
    int minRPM = 1200;
    int maxRPM = 6000;
    bool manualControlEnabled = false;
    FanControl control = FanControl::rpm;
    /** The PWM duty now, 0..255; nothing without a PWM output. */
    std::optional<int> duty;
    /** The lowest duty Norv writes, 0..255: the larger of 30 % and the duty measured when the
     *  fan last reported its lowest non-zero speed. 0 for a fan without duty control. */
    int minDuty = 0;

    bool operator==(const FanSnapshot &) const = default;

    /** 0..255 as a whole percentage, rounded to nearest. */
    static int dutyPercent(int duty) { return (duty * 100 + 127) / 255; }
};

} // namespace norv
