#pragma once

#include <QDateTime>
#include <QString>

namespace norv {

/** One occurrence in the calendar panel; compared field by field. */
struct IslandCalendarEvent
{
    /** The event's UID plus the occurrence's start, so each occurrence has its own id. */
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;

    friend bool operator==(const IslandCalendarEvent &, const IslandCalendarEvent &) = default;
};

/** Whether Norv can read calendars (the numbering of the calendar store it stands in for). */
enum class CalendarAuthorization {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    fullAccess = 3,
    writeOnly = 4
};

/** One occurrence as a calendar file gives it. */
struct CalendarOccurrence
{
    QString uid;
    /** Empty when the event has no SUMMARY. */
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;

    friend bool operator==(const CalendarOccurrence &, const CalendarOccurrence &) = default;
};

/** Reads the occurrences of one iCalendar file that overlap a range. Any thread. */
class CalendarFileParser
{
public:
    virtual ~CalendarFileParser() = default;

    struct Result
    {
        bool ok = false;
        /** Why the file could not be read. */
        QString error;
        QList<CalendarOccurrence> occurrences;
    };
    /** Occurrences with start < `end` and end > `start` (recurrences expanded). */
    virtual Result parse(const QString &path, const QDateTime &start,
                         const QDateTime &end) const = 0;
};

} // namespace norv
