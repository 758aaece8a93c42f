#pragma once

#include "core/island/data/IslandCalendarEvent.h"

namespace norv {

/**
 * iCalendar files through libical 3: VEVENTs with their recurrences expanded (RRULE, RDATE,
 * EXDATE, RECURRENCE-ID overrides; cancelled overrides removed). Times are read in their TZID
 * through the system's zone data (also for a TZID without a VTIMEZONE), UTC times as UTC,
 * floating times and all-day dates in local time; a DATE start makes an all-day event.
 */
class LibicalCalendarParser final : public CalendarFileParser
{
public:
    /** Occurrences a single rule may produce before expansion stops (a guard, not a limit a
     *  real calendar reaches within a week). */
    static constexpr int kMaxIterations = 100000;

    Result parse(const QString &path, const QDateTime &start, const QDateTime &end) const override;
    /** The same for text already read (tests and the benchmark). */
    Result parseText(const QByteArray &text, const QDateTime &start, const QDateTime &end) const;
};

} // namespace norv
