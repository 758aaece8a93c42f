#pragma once

#include "core/island/data/calendar/IslandCalendarEvent.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace norv {

class Clock;
class DiagnosticsSink;
class PreferencesStore;

/**
 * The calendar panel's events: the occurrences of the user's iCalendar files from the start of
 * today through the next 7 days, sorted by start (stable), the first 12. The files are
 * Evolution's local calendars ($XDG_DATA_HOME/evolution/calendar/<id>/calendar.ics),
 * KOrganizer's ($XDG_DATA_HOME/korganizer/<name>.ics), and the files and vdir folders the user
 * added ("island.calendar.sources"). Loading runs on the reader's own thread (not the global
 * pool, which application exit waits for) within a budget: kLoadTime and the occurrences of
 * CalendarLoadBudget; quitting or destroying the reader cancels it. Each file's shown
 * occurrences are cached by path, size, modification time and range, for the current sources
 * only. Authorization: full access when a source was read, denied when sources exist but none
 * could be read, not determined without any.
 */
class IslandCalendarReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxEvents = 12;
    /** The time one load may take. */
    static constexpr int kLoadTimeMs = 2000;

    /** Starts the deadline of one load. */
    using DeadlineFactory = std::function<std::shared_ptr<const CalendarDeadline>()>;

    /**
     * `dataHome`: $XDG_DATA_HOME. Loads at once when sources exist. `startDeadline` defaults to
     * kLoadTimeMs on a monotonic timer.
     */
    /** `diagnostics` hears of every calendar file that cannot be read or parsed. */
    IslandCalendarReader(PreferencesStore &store, std::shared_ptr<CalendarFileParser> parser,
                         QString dataHome, const Clock &clock, DeadlineFactory startDeadline = {},
                         DiagnosticsSink *diagnostics = nullptr, QObject *parent = nullptr);
    ~IslandCalendarReader() override;

    CalendarAuthorization authorization() const { return m_authorization; }
    QList<IslandCalendarEvent> events() const { return m_events; }
    /** Invalid until the first successful load. */
    QDateTime lastRefresh() const { return m_lastRefresh; }
    bool isLoading() const { return m_loading; }

    /** The files and folders the user added. */
    QStringList userSources() const;
    /**
     * The Linux act of granting access: adds files or vdir folders (kept under
     * "island.calendar.sources") and reloads. A path that cannot be read is logged as
     * "Calendar access error: %s" and not added.
     */
    void requestAccessAndReload(const QStringList &paths);
    /** Forgets a file or folder the user added (nothing when it is not one) and reloads. */
    void removeSourceAndReload(const QString &path);
    /** Rescans the sources and reloads in the background; a reload while one runs is queued. */
    void reloadEvents();

    /** The language of the title given to events without one, from the next load on; none
     *  gives L10n's default. */
    void setLocale(const QLocale &locale) { m_locale = locale; }

    /** Every .ics file of the sources, in a fixed order (disk access: any thread). */
    static QStringList sourceFiles(const QString &dataHome, const QStringList &userSources);

signals:
    void authorizationChanged();
    void eventsChanged();
    /** A reload finished (whether or not anything changed). */
    void reloaded();

private:
    struct CacheEntry
    {
        qint64 size = -1;
        QDateTime modified;
        QDateTime rangeStart;
        CalendarFileParser::Result result;
    };
    struct LoadResult
    {
        CalendarAuthorization authorization = CalendarAuthorization::notDetermined;
        QList<CalendarOccurrence> occurrences;
        bool cancelled = false;
    };
    static LoadResult load(const QStringList &files, const CalendarFileParser &parser,
                           const QDateTime &start, const QDateTime &end, CalendarLoadBudget &budget,
                           QMutex &cacheMutex, QHash<QString, CacheEntry> &cache,
                           DiagnosticsSink *diagnostics);
    void apply(const LoadResult &result);
    void cancelLoad();

    PreferencesStore &m_store;
    std::shared_ptr<CalendarFileParser> m_parser;
    QString m_dataHome;
    const Clock &m_clock;
    std::optional<QLocale> m_locale;
    CalendarAuthorization m_authorization = CalendarAuthorization::notDetermined;
    QList<IslandCalendarEvent> m_events;
    QDateTime m_lastRefresh;
    bool m_loading = false;
    bool m_reloadAgain = false;
    DeadlineFactory m_startDeadline;
    DiagnosticsSink *const m_diagnostics;
    /** The running load's; set to cancel it. */
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QMutex m_cacheMutex;
    QHash<QString, CacheEntry> m_cache;
    /** One thread; the destructor cancels the load and waits for it. */
    QThreadPool m_pool;
};

} // namespace norv
