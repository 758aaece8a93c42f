#pragma once

#include "core/island/presentation/IslandCompactInput.h"
#include "core/island/presentation/IslandWidgetID.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace norv {

/**
 * What one compact widget shows: a short label (empty for time, date and music) and its value.
 * For music the value is the track title and `playing` the playing state.
 */
struct IslandCompactWidgetText
{
    IslandWidgetID widget = IslandWidgetID::time;
    QString label;
    QString value;
    bool playing = false;

    bool operator==(const IslandCompactWidgetText &) const = default;

    /**
     * The widget's texts, or none when its switch is off, when it is battery without a battery
     * level, temp without a temperature, or music without a (non-empty) title.
     * cpu, ram, disk and battery read "%.0f%%" (ram and disk 0 when their total is 0, or below
     * 1 for disk); network "↓" with the received bytes per second as a byte count, "0" when not
     * above 0; temp "%.0f°". Labels are "CPU", "RAM" and the localized short names.
     */
    static std::optional<IslandCompactWidgetText>
    of(IslandWidgetID widget, const IslandCompactInput &input, const QLocale &locale);

    /** "%.0f%%" of `percent`. */
    static QString percentText(double percent);
    /** used / total × 100, 0 when total is not above 0. */
    static double usedPercent(double used, double total);
};

} // namespace norv
