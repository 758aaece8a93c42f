/*
 * Loads the calendar panel's events on a one-thread pool and publishes them on the main thread.
 * reloadEvents snapshots the range, sources, parser and a fresh cancel flag and budget, then
 * queues a task that lists the files, runs load and posts the result back to apply. A reload asked
 * for meanwhile only sets m_reloadAgain, which apply honours once the running load ends. load
 * shares the per-file cache across loads under m_cacheMutex and replaces it with entries for the
 * files it read in full. apply sorts and trims the occurrences, builds ids and titles, and emits
 * only the signals whose state changed.
 */
#include "core/island/data/calendar/IslandCalendarReader.h"

#include "core/base/Clock.h"
#include "core/base/NorvLogger.h"
#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/settings/PreferencesStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>

namespace norv {

namespace {

const QString kSourcesKey = QStringLiteral("island.calendar.sources");

// Only readable regular *.ics files directly in dir, by name, as absolute paths; subfolders are
// not searched, and a missing dir gives an empty list.
QStringList icsFilesIn(const QString &dir)
{
    QStringList out;
    const QFileInfoList entries = QDir(dir).entryInfoList({QStringLiteral("*.ics")},
                                                          QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &entry : entries)
        out.append(entry.absoluteFilePath());
    return out;
}

// Counts from construction, and the factory is called in reloadEvents, so time spent waiting for
// the pool counts against the load.
class TimerDeadline final : public CalendarDeadline
{
public:
    explicit TimerDeadline(int ms)
        : m_timer(ms)
    {}
    bool passed() const override { return m_timer.hasExpired(); }

private:
    QDeadlineTimer m_timer;
};

} // namespace

IslandCalendarReader::IslandCalendarReader(PreferencesStore &store,
                                           std::shared_ptr<CalendarFileParser> parser,
                                           QString dataHome, const Clock &clock,
                                           DeadlineFactory startDeadline,
                                           DiagnosticsSink *diagnostics, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_parser(std::move(parser))
    , m_dataHome(std::move(dataHome))
    , m_clock(clock)
    , m_startDeadline(std::move(startDeadline))
    , m_diagnostics(diagnostics)
{
    if (!m_startDeadline)
        m_startDeadline = [] { return std::make_shared<TimerDeadline>(kLoadTimeMs); };
    m_pool.setMaxThreadCount(1);
    // Quitting does not wait for a load: it is told to stop at once.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &IslandCalendarReader::cancelLoad);
    reloadEvents();
}

IslandCalendarReader::~IslandCalendarReader()
{
    cancelLoad();
    // Cancelling first lets the load stop at its next budget check; the wait is needed because the
    // task captures this and uses m_cache and m_cacheMutex.
    m_pool.waitForDone();
}

void IslandCalendarReader::cancelLoad()
{
    // Clearing this keeps a queued reload from starting after quit or during destruction.
    m_reloadAgain = false;
    if (m_cancel)
        m_cancel->store(true);
}

QStringList IslandCalendarReader::userSources() const
{
    return m_store.stringListValue(kSourcesKey).value_or(QStringList());
}

// The order is Evolution folders by name, then KOrganizer files by name, then the user's sources
// as stored; removeDuplicates keeps the first copy, so a user source already found under dataHome
// keeps its earlier place. An empty dataHome skips both desktop locations.
QStringList IslandCalendarReader::sourceFiles(const QString &dataHome,
                                              const QStringList &userSources)
{
    QStringList files;
    if (!dataHome.isEmpty()) {
        const QString evolution = dataHome + QStringLiteral("/evolution/calendar");
        for (const QString &sub :
             QDir(evolution).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString file =
                evolution + QLatin1Char('/') + sub + QStringLiteral("/calendar.ics");
            // Only existing calendar.ics files are listed, so an Evolution folder without one is
            // never counted as an unreadable source.
            if (QFileInfo::exists(file))
                files.append(file);
        }
        files += icsFilesIn(dataHome + QStringLiteral("/korganizer"));
    }
    for (const QString &source : userSources) {
        const QFileInfo info(source);
        if (info.isDir())
            files += icsFilesIn(source);
        else
            files.append(source); // a missing file counts as a source that cannot be read
    }
    files.removeDuplicates();
    return files;
}

void IslandCalendarReader::requestAccessAndReload(const QStringList &paths)
{
    QStringList sources = userSources();
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // An unreadable path is reported and skipped while the others are still added; the list is
        // written and a reload started even when nothing was added.
        if (!info.exists() || !info.isReadable()) {
            if (m_diagnostics)
                m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::island,
                                      QStringLiteral("diag.event.calendarUnreadable"), {path});
            else
                qCCritical(NorvLogger::log(NorvLogCategory::island)).noquote()
                    << QStringLiteral("Calendar access error: %1")
                           .arg(QStringLiteral("cannot read %1").arg(path));
            continue;
        }
        const QString absolute = info.absoluteFilePath();
        if (!sources.contains(absolute))
            sources.append(absolute);
    }
    m_store.setStringList(kSourcesKey, sources);
    reloadEvents();
}

void IslandCalendarReader::removeSourceAndReload(const QString &path)
{
    QStringList sources = userSources();
    // Matches the exact stored string, which is the absolute path saved by requestAccessAndReload;
    // with nothing removed, neither the store nor the events change.
    if (sources.removeAll(path) == 0)
        return;
    m_store.setStringList(kSourcesKey, sources);
    reloadEvents();
}

void IslandCalendarReader::reloadEvents()
{
    // Requests made during a load collapse into one more load after it; three calls during a load
    // give one reload, not three.
    if (m_loading) {
        m_reloadAgain = true;
        return;
    }
    m_loading = true;
    const QDateTime now = m_clock.now().toLocalTime();
    const QDateTime start = now.date().startOfDay();
    // Local midnight today up to local midnight seven days later; at 15:30 on the 10th the range
    // is the 10th 00:00 up to the 17th 00:00.
    const QDateTime end = now.date().addDays(7).startOfDay();
    const QString dataHome = m_dataHome;
    const QStringList user = userSources();
    std::shared_ptr<CalendarFileParser> parser = m_parser;
    // A new flag for each load, so cancelling a finished load's flag cannot stop a later one, and
    // the running task's flag stays alive through its budget.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto budget = std::make_shared<CalendarLoadBudget>(m_cancel, m_startDeadline());
    // The destructor waits for this task, so the reader outlives it.
    m_pool.start([this, dataHome, user, parser, budget, start, end] {
        const QStringList files = sourceFiles(dataHome, user);
        LoadResult result =
            load(files, *parser, start, end, *budget, m_cacheMutex, m_cache, m_diagnostics);
        // A queued call, so the reader's state outside the cache changes only on the reader's own
        // thread.
        QMetaObject::invokeMethod(
            this, [this, result] { apply(result); }, Qt::QueuedConnection);
    });
}

IslandCalendarReader::LoadResult
IslandCalendarReader::load(const QStringList &files, const CalendarFileParser &parser,
                           const QDateTime &start, const QDateTime &end, CalendarLoadBudget &budget,
                           QMutex &cacheMutex, QHash<QString, CacheEntry> &cache,
                           DiagnosticsSink *diagnostics)
{
    LoadResult out;
    // Only the current sources stay cached.
    QHash<QString, CacheEntry> kept;
    // Counts files read successfully, cached or not; it alone decides fullAccess against denied.
    int read = 0;
    for (const QString &file : files) {
        if (!budget.ok())
            break;
        const QFileInfo info(file);
        CalendarFileParser::Result result;
        bool cached = false;
        {
            QMutexLocker lock(&cacheMutex);
            const auto it = cache.constFind(file);
            // A changed size or modification time, or a new day that moves rangeStart, misses the
            // cache and parses the file again.
            if (it != cache.constEnd() && it->size == info.size() &&
                it->modified == info.lastModified() && it->rangeStart == start) {
                result = it->result;
                cached = true;
                kept.insert(file, *it);
            }
        }
        if (!cached) {
            // kMaxEvents also caps each file, since apply keeps no more than that across all
            // files.
            result = parser.parse(file, start, end, kMaxEvents, budget);
            // A parse the budget cut short is tried again next time.
            if (result.complete)
                kept.insert(file, CacheEntry{info.size(), info.lastModified(), start, result});
        }
        if (!result.ok) {
            // A failure is reported only when the file is actually parsed to its end, so a cached
            // failure stays silent on later loads and a budget-cut parse is never reported.
            if (!cached && result.complete && diagnostics)
                diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::island,
                                    QStringLiteral("diag.event.calendarBroken"),
                                    {file, result.error});
            else if (!cached && result.complete)
                qCCritical(NorvLogger::log(NorvLogCategory::island)).noquote()
                    << QStringLiteral("Calendar read error: %1").arg(result.error);
            continue;
        }
        ++read;
        out.occurrences += result.occurrences;
    }
    {
        QMutexLocker lock(&cacheMutex);
        // Removed sources, files skipped after a budget stop and budget-cut parses all drop out of
        // the cache.
        cache = std::move(kept);
    }
    switch (budget.stop()) {
    case CalendarLoadBudget::Stop::none:
        break;
    case CalendarLoadBudget::Stop::cancelled:
        // No authorization is set; apply returns early and leaves events and authorization as they
        // were.
        out.cancelled = true;
        return out;
    case CalendarLoadBudget::Stop::deadline:
    case CalendarLoadBudget::Stop::occurrences:
    case CalendarLoadBudget::Stop::steps:
        qCWarning(NorvLogger::log(NorvLogCategory::island)).noquote()
            << QStringLiteral("Calendar load stopped at its budget; showing what was read");
        break;
    }
    // No files leaves notDetermined. Otherwise one readable file gives fullAccess even if others
    // are broken, and a budget stop before any file is read gives denied.
    if (files.isEmpty())
        return out;
    out.authorization =
        read > 0 ? CalendarAuthorization::fullAccess : CalendarAuthorization::denied;
    return out;
}

void IslandCalendarReader::apply(const LoadResult &result)
{
    // Cleared first, so a slot that calls reloadEvents while handling the signals below starts a
    // new load instead of only queuing one.
    m_loading = false;
    if (result.cancelled) {
        emit reloaded();
        return;
    }
    if (result.authorization != m_authorization) {
        m_authorization = result.authorization;
        emit authorizationChanged();
    }
    if (m_authorization == CalendarAuthorization::fullAccess) {
        QList<CalendarOccurrence> sorted = result.occurrences;
        // Equal starts keep file order, and trimming after the merge keeps the earliest across all
        // files.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const CalendarOccurrence &a, const CalendarOccurrence &b) {
                             return a.start < b.start;
                         });
        if (sorted.size() > kMaxEvents)
            sorted.resize(kMaxEvents);
        QList<IslandCalendarEvent> events;
        for (const CalendarOccurrence &o : sorted) {
            const QString uid =
                o.uid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : o.uid;
            events.append(IslandCalendarEvent{
                uid + QLatin1Char('@') + o.start.toUTC().toString(Qt::ISODate),
                o.title.isEmpty()
                    ? L10n::tr(QStringLiteral("island.nook.calendar.untitled"), m_locale)
                    : o.title,
                o.start, o.end, o.isAllDay});
        }
        // Moves only on a load with full access.
        m_lastRefresh = m_clock.now();
        if (events != m_events) {
            m_events = events;
            emit eventsChanged();
        }
    } else if (!m_events.isEmpty()) {
        // No readable source is left (the last one was removed, or none can be read): the
        // events of the earlier load are no longer anyone's.
        m_events.clear();
        emit eventsChanged();
    }
    emit reloaded();
    // Runs after this load's signals and reads the sources as they are now.
    if (m_reloadAgain) {
        m_reloadAgain = false;
        reloadEvents();
    }
}

} // namespace norv
