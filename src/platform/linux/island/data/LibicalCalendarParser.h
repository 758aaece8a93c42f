#pragma once

#include "core/island/data/calendar/IslandCalendarEvent.h"

namespace norv {

/**
 * iCalendar files through libical 3: VEVENTs with their recurrences expanded (RRULE, RDATE,
 * EXDATE, RECURRENCE-ID overrides; cancelled overrides removed). Times are read in their TZID
 * through the system's zone data (also for a TZID without a VTIMEZONE), UTC times as UTC,
 * floating times and all-day dates in local time; a DATE start makes an all-day event.
 *
 * The files are untrusted: only regular files are read (opened without blocking), at most
 * kMaxFileBytes; only the properties the panel uses reach libical, one event at a time, with
 * SUMMARY cut to kMaxTitleChars; recurrences are expanded from the range on, not from DTSTART.
 */
class LibicalCalendarParser final : public CalendarFileParser
{
public:
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kMaxTitleChars = 256;
    /** Occurrences a single rule may step through (a guard for rules with COUNT, which have to
     *  be counted from DTSTART, and for rules libical cannot start at the range). */
    static constexpr int kMaxIterations = 100000;

    Result parse(const QString &path, const QDateTime &start, const QDateTime &end, int keep,
                 CalendarLoadBudget &budget) const override;
    /** The same for text already read (tests and the benchmark). */
    Result parseText(const QByteArray &text, const QDateTime &start, const QDateTime &end, int keep,
                     CalendarLoadBudget &budget) const;
};

} // namespace norv
