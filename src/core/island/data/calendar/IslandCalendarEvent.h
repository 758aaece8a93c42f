#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>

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

/** When a load must give up. The reader's own reads a monotonic timer; tests pass their own. */
class CalendarDeadline
{
public:
    virtual ~CalendarDeadline() = default;
    /** Any thread; cheap enough to ask once per occurrence. */
    virtual bool passed() const = 0;
};

/**
 * What one load of all the calendar files may spend: occurrences kept, recurrence steps taken,
 * time (through a deadline) and a cancel flag that another thread may set. A parser asks it
 * between components and between occurrences and stops once it says no, keeping what it has.
 * Shared by the files of one load, used by one thread at a time.
 */
class CalendarLoadBudget
{
public:
    /** Occurrences kept across all the files of one load. */
    static constexpr int kOccurrences = 10000;
    /** Recurrence steps across all the files of one load (each costs about a microsecond). */
    static constexpr qint64 kSteps = 1000000;

    enum class Stop { none, cancelled, deadline, occurrences, steps };

    explicit CalendarLoadBudget(std::shared_ptr<const std::atomic<bool>> cancelled = {},
                                std::shared_ptr<const CalendarDeadline> deadline = {},
                                int occurrences = kOccurrences, qint64 steps = kSteps)
        : m_cancelled(std::move(cancelled))
        , m_deadline(std::move(deadline))
        , m_occurrences(occurrences)
        , m_steps(steps)
    {}

    /** Whether work may go on (cancel and deadline checked now). */
    bool ok()
    {
        if (m_stop != Stop::none)
            return false;
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            m_stop = Stop::cancelled;
        else if (m_deadline && m_deadline->passed())
            m_stop = Stop::deadline;
        return m_stop == Stop::none;
    }
    /** Takes one recurrence step; false (and nothing taken) once the load must stop. */
    bool step()
    {
        if (!ok())
            return false;
        if (m_steps <= 0) {
            m_stop = Stop::steps;
            return false;
        }
        --m_steps;
        return true;
    }
    /** Takes one kept occurrence; false once the load must stop. */
    bool keep()
    {
        if (!ok())
            return false;
        if (m_occurrences <= 0) {
            m_stop = Stop::occurrences;
            return false;
        }
        --m_occurrences;
        return true;
    }
    Stop stop() const { return m_stop; }

private:
    std::shared_ptr<const std::atomic<bool>> m_cancelled;
    std::shared_ptr<const CalendarDeadline> m_deadline;
    int m_occurrences;
    qint64 m_steps;
    Stop m_stop = Stop::none;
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
        /** Sorted by start (stable), at most `keep` of them. */
        QList<CalendarOccurrence> occurrences;
        /** False when the budget stopped the parse before the end of the file. */
        bool complete = true;
    };
    /**
     * The `keep` earliest occurrences with start < `end` and end > `start` (recurrences
     * expanded), spending `budget`; the earliest ones are all an island of `keep` rows shows.
     */
    virtual Result parse(const QString &path, const QDateTime &start, const QDateTime &end,
                         int keep, CalendarLoadBudget &budget) const = 0;
};

} // namespace norv
