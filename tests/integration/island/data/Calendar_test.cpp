/*
 * Tests IslandCalendarReader together with LibicalCalendarParser. The reader takes the .ics files
 * found under a data home plus user sources kept in preferences, loads them in the background for
 * the coming week, keeps the twelve earliest events sorted by start, and reports an authorization
 * state, with read errors going to the log and, when given, to a diagnostics sink. CalendarRig
 * fixes the zone and the clock so every expected time is known, and waits for loads to finish. The
 * second half calls the parser directly with a CalendarLoadBudget to check the bounds on
 * recurrence expansion, text, zone names, file type and size, and the stops by deadline, cancel,
 * occurrence count and the reader's destruction.
 */
#include "integration/island/data/IslandDataTestSupport.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"
#include "unit/island/IslandTestFakes.h"

#include "core/common/L10n.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/island/data/LibicalCalendarParser.h"
#include "support/ManualTime.h"

#include <QDir>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

#include <sys/stat.h>

using namespace norv;

namespace {

QString calendarData(const QString &sub = QString())
{
    // An empty sub gives the calendar data directory itself; otherwise sub is joined to it with a
    // slash.
    return test::dataDir() + QStringLiteral("/island/data/calendar") +
           (sub.isEmpty() ? QString() : QLatin1Char('/') + sub);
}

/** Local time is Moscow (UTC+3 all year) while it lives; now is Monday 3 March 2025, 10:00. */
struct CalendarRig
{
    CalendarRig()
    {
        // The old TZ is kept so the destructor can put it back, and tzset makes the C library's
        // local time follow the new value at once.
        m_previousTZ = qgetenv("TZ");
        qputenv("TZ", "Europe/Moscow");
        tzset();
        // 07:00 UTC is 10:00 in Moscow on Monday 3 March 2025.
        clock.set(QDateTime(QDate(2025, 3, 3), QTime(7, 0), Qt::UTC));
    }
    ~CalendarRig()
    {
        // The reader goes first, so it is destroyed while the test zone is still in force.
        reader.reset();
        // An empty saved value is treated as no TZ at all and unset, not set to an empty string.
        if (m_previousTZ.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previousTZ);
        tzset();
    }
    IslandCalendarReader &open(const QString &dataHome, const QStringList &userSources = {})
    {
        // Sources are written to preferences before the reader is built, since the reader reads
        // them there; an empty list leaves the preferences as they were.
        if (!userSources.isEmpty())
            prefs->setStringList(QStringLiteral("island.calendar.sources"), userSources);
        // A default DeadlineFactory is passed; diagnostics is null unless a test set it.
        reader = std::make_unique<IslandCalendarReader>(*prefs, fileParser, dataHome, clock,
                                                        IslandCalendarReader::DeadlineFactory(),
                                                        diagnostics);
        // The reader starts loading on construction, so open returns only after that load and any
        // reload queued behind it.
        waitForLoad();
        return *reader;
    }
    void waitForLoad()
    {
        // A reload asked for while one runs follows it: wait until no load is left.
        ASSERT_TRUE(test::processEventsUntil([&] { return !reader->isLoading(); },
                                             std::chrono::seconds(30)));
    }
    // A Moscow wall time on a day of March 2025, the form in which the expected events are
    // written.
    static QDateTime msk(int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone("Europe/Moscow"));
    }

    test::ManualClock clock;
    std::unique_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<CalendarFileParser> fileParser = std::make_shared<LibicalCalendarParser>();
    DiagnosticsSink *diagnostics = nullptr;
    std::unique_ptr<IslandCalendarReader> reader;

private:
    QByteArray m_previousTZ;
};

} // namespace

TEST(CalendarIntegration, FixtureWeekExpandsRecurrencesZonesAndOverrides)
{
    CalendarRig rig;
    IslandCalendarReader &reader = rig.open(calendarData("home"), {calendarData("vdir")});
    EXPECT_EQ(reader.authorization(), CalendarAuthorization::fullAccess);
    struct Expected
    {
        QString title;
        QDateTime start;
        QDateTime end;
        bool allDay;
    };
    using R = CalendarRig;
    // Ordered by start. The night shift ends at 04:00 UTC, 07:00 in Moscow and before the clock's
    // 10:00, yet it is listed, so the kept week runs from the start of the day and not from now;
    // the untitled event gets the localised untitled text.
    const QList<Expected> expected{
        {"Night shift", QDateTime(QDate(2025, 3, 2), QTime(20, 0), Qt::UTC),
         QDateTime(QDate(2025, 3, 3), QTime(4, 0), Qt::UTC), false}, // began yesterday
        {"Standup", R::msk(3, 12), R::msk(3, 12, 15), false},        // 10:00 Berlin
        {"Gym", R::msk(3, 18), R::msk(3, 19), false},
        {"Birthday", R::msk(4, 0), R::msk(5, 0), true},
        {"Call with Berlin", R::msk(4, 12), R::msk(4, 12, 30), false}, // 09:00 UTC
        {"Gym", R::msk(4, 18), R::msk(4, 19), false},
        {"Dentist", R::msk(5, 8, 30), R::msk(5, 9), false},
        // Wednesday's standup is an exception date.
        {"Gym", R::msk(5, 18), R::msk(5, 19), false},
        {L10n::tr("island.nook.calendar.untitled"), R::msk(6, 10), R::msk(6, 11), false},
        {"Standup (moved)", R::msk(7, 17), R::msk(7, 17, 15), false}, // 15:00 Berlin
    };
    const QList<IslandCalendarEvent> events = reader.events();
    ASSERT_EQ(events.size(), expected.size());
    QSet<QString> ids;
    for (qsizetype i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].title, expected[i].title) << i;
        EXPECT_EQ(events[i].start, expected[i].start) << qPrintable(events[i].title);
        EXPECT_EQ(events[i].end, expected[i].end) << qPrintable(events[i].title);
        EXPECT_EQ(events[i].isAllDay, expected[i].allDay) << qPrintable(events[i].title);
        ids.insert(events[i].id);
    }
    // Gym recurs three times this week and each occurrence still has its own id.
    EXPECT_EQ(ids.size(), events.size()) << "every occurrence has its own id";
    EXPECT_TRUE(reader.lastRefresh().isValid());
}

TEST(CalendarIntegration, TwentyEventsKeepTheTwelveEarliest)
{
    CalendarRig rig;
    QTemporaryDir dir;
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n";
    // Written latest first, so that the sort is what orders them.
    for (int i = 19; i >= 0; --i) {
        // Event i starts at 06:00 UTC plus two hours times i: E0 at 09:00 in Moscow and E19 at
        // 20:00 UTC on Tuesday, all inside the week.
        const QDateTime at = QDateTime(QDate(2025, 3, 3), QTime(6, 0), Qt::UTC).addSecs(i * 7200);
        ics += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) +
               "\r\nDTSTART:" + at.toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() +
               "\r\nDTEND:" + at.addSecs(1800).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() +
               "\r\nSUMMARY:E" + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    }
    ics += "END:VCALENDAR\r\n";
    QFile file(dir.filePath("many.ics"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ics);
    file.close();
    // An empty data home leaves the file as the only source.
    IslandCalendarReader &reader = rig.open(QString(), {file.fileName()});
    ASSERT_EQ(reader.events().size(), 12);
    // After sorting, the twelve kept are E0 to E11.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(reader.events()[i].title, QStringLiteral("E%1").arg(i));
}

TEST(CalendarIntegration, AuthorizationStatesAndMalformedFiles)
{
    struct Case
    {
        const char *name;
        QString dataHome;
        QStringList sources;
        CalendarAuthorization authorization;
        int events;
        int readErrors;
    };
    // A data home that does not exist and no sources gives notDetermined; sources that all fail to
    // read give denied with one logged error each; the two bad files in broken beside the vdir
    // folder still give fullAccess with that folder's three events.
    const std::vector<Case> cases{
        {"no source at all",
         QDir::tempPath() + "/norv-no-such-home",
         {},
         CalendarAuthorization::notDetermined,
         0,
         0},
        {"only unreadable sources",
         QString(),
         {calendarData("broken/error-page.ics"), calendarData("broken/truncated.ics")},
         CalendarAuthorization::denied,
         0,
         2},
        {"a malformed file beside good ones",
         QString(),
         {calendarData("broken"), calendarData("vdir")},
         CalendarAuthorization::fullAccess,
         3,
         2},
    };
    for (const Case &c : cases) {
        // LogCapture gathers the lines of the category named in the call, from which the read
        // errors are counted.
        test::LogCapture log("norv.island");
        CalendarRig rig;
        IslandCalendarReader &reader = rig.open(c.dataHome, c.sources);
        EXPECT_EQ(reader.authorization(), c.authorization) << c.name;
        EXPECT_EQ(reader.events().size(), c.events) << c.name;
        EXPECT_EQ(log.lines().filter("Calendar read error: ").size(), c.readErrors) << c.name;

        // Given the diagnostics log, the same files are reported there, each with its path.
        test::RecordingDiagnosticsSink diagnostics;
        // A second reader over the same sources, now with the sink, must report each read error
        // there under diag.event.calendarBroken with the file's path as its first argument.
        CalendarRig reported;
        reported.diagnostics = &diagnostics;
        reported.open(c.dataHome, c.sources);
        EXPECT_EQ(diagnostics.keys().count(QStringLiteral("diag.event.calendarBroken")),
                  c.readErrors)
            << c.name;
        for (const auto &event : diagnostics.events())
            EXPECT_TRUE(event.arguments.value(0).toString().endsWith(QStringLiteral(".ics")));
    }
}

TEST(CalendarIntegration, AddingAndRemovingSourcesReloadsAndUnchangedFilesComeFromTheCache)
{
    test::LogCapture log("norv.island");
    CalendarRig rig;
    IslandCalendarReader &reader = rig.open(QString());
    EXPECT_EQ(reader.authorization(), CalendarAuthorization::notDetermined);
    // The folder is kept among userSources while the missing path is logged once as an access
    // error and dropped.
    reader.requestAccessAndReload({calendarData("vdir"), "/nonexistent/cal.ics"});
    rig.waitForLoad();
    EXPECT_EQ(reader.authorization(), CalendarAuthorization::fullAccess);
    EXPECT_EQ(reader.events().size(), 3);
    EXPECT_EQ(reader.userSources(), QStringList{calendarData("vdir")});
    EXPECT_EQ(log.lines().filter("Calendar access error: ").size(), 1);

    QSignalSpy changed(&reader, &IslandCalendarReader::eventsChanged);
    // The files are unchanged, so this reload gives no eventsChanged.
    reader.reloadEvents();
    rig.waitForLoad();
    EXPECT_EQ(changed.count(), 0);

    // Removing the folder forgets it and its events; removing what was never added does nothing.
    reader.removeSourceAndReload(QStringLiteral("/never/added.ics"));
    EXPECT_EQ(reader.userSources(), QStringList{calendarData("vdir")});
    reader.removeSourceAndReload(calendarData("vdir"));
    rig.waitForLoad();
    EXPECT_TRUE(reader.userSources().isEmpty());
    EXPECT_TRUE(reader.events().isEmpty());
}

TEST(CalendarIntegration, EvolutionLayoutIsFound)
{
    const QString home = calendarData("home");
    // With no user sources, sourceFiles finds the two files in their layouts under home, in this
    // order.
    const QStringList files = IslandCalendarReader::sourceFiles(home, {});
    EXPECT_EQ(files, (QStringList{home + "/evolution/calendar/system/calendar.ics",
                                  home + "/korganizer/personal.ics"}));
}

// ---------------------------------------------------------------------------------------------
// Hostile calendars: each one cost minutes or gigabytes, or never finished, before it was bounded.

namespace {

// The parser's window: Monday 3 March 2025 00:00 UTC up to the next Monday.
const QDateTime kWeekStart(QDate(2025, 3, 3), QTime(0, 0), Qt::UTC);
const QDateTime kWeekEnd = kWeekStart.addDays(7);

QByteArray utc(const QDateTime &at)
{
    // The iCalendar UTC form, 20250303T000000Z for kWeekStart.
    return at.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
}

QByteArray vevent(const QByteArray &uid, const QByteArray &lines)
{
    // The lines passed in must end in CRLF themselves, as every caller's lines do.
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + lines + "END:VEVENT\r\n";
}

QByteArray vcalendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n" + events + "END:VCALENDAR\r\n";
}

CalendarFileParser::Result parseWeek(const QByteArray &ics, CalendarLoadBudget &budget)
{
    // Parses text rather than a file, keeping at most kMaxEvents and charging the caller's budget.
    return LibicalCalendarParser().parseText(ics, kWeekStart, kWeekEnd,
                                             IslandCalendarReader::kMaxEvents, budget);
}

/** Passes after a number of checks, so a test decides exactly where a load runs out. */
class CountingDeadline final : public CalendarDeadline
{
public:
    // passed() counts every call: with passAfter 100, calls 1 to 100 answer false and calls from
    // 101 on answer true. When atLastCheck is set, call number passAfter runs it and still answers
    // false.
    explicit CountingDeadline(int passAfter, std::function<void()> atLastCheck = {})
        : m_passAfter(passAfter)
        , m_atLastCheck(std::move(atLastCheck))
    {}
    bool passed() const override
    {
        const int n = ++m_checks;
        if (n == m_passAfter && m_atLastCheck) {
            m_atLastCheck();
            return false;
        }
        return n > m_passAfter;
    }
    int checks() const { return m_checks; }

private:
    int m_passAfter;
    std::function<void()> m_atLastCheck;
    // Mutable so that the const passed() can count.
    mutable std::atomic<int> m_checks{0};
};

} // namespace

TEST(CalendarBounds, RepeatingSeriesExpandOnlyOverTheWeekWithinTheBudget)
{
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime nine = kWeekStart.addSecs(9 * 3600);
    // The hours and days from the epoch to the week set each COUNT so that a series ends at a
    // chosen point.
    const qint64 hoursToWeek = epoch.secsTo(kWeekStart) / 3600;
    const qint64 daysToWeek = epoch.date().daysTo(kWeekStart.date());
    // 1970-01-05 and 2025-03-03 are both Mondays.
    const qint64 weeksToWeek = QDate(1970, 1, 5).daysTo(kWeekStart.date()) / 7;
    struct Case
    {
        const char *name;
        QByteArray events;
        qint64 steps; // the budget: a small multiple of what the week needs
        QList<QDateTime> starts;
        QStringList uids; // of the starts, when they matter
    };
    QByteArray secondly, hourlyFrom1970;
    // Each SECONDLY series starts on 1 January, over five million seconds before the week; 100
    // steps per series suffice only if expansion does not walk each of those seconds.
    for (int i = 0; i < 60; ++i)
        secondly += vevent("s" + QByteArray::number(i),
                           "DTSTART:20250101T000000Z\r\nDTEND:20250101T000001Z\r\n"
                           "RRULE:FREQ=SECONDLY\r\nSUMMARY:tick\r\n");
    // COUNT=1000000 reaches past the week, roughly 480,000 hours after 1970, so each of the 200
    // series has occurrences inside it.
    for (int i = 0; i < 200; ++i)
        hourlyFrom1970 +=
            vevent("h" + QByteArray::number(i), "DTSTART:19700101T000000Z\r\nDURATION:PT30M\r\n"
                                                "RRULE:FREQ=HOURLY;COUNT=1000000\r\n");
    // Twelve starts at the week's start, the first moved a second earlier for the meeting that
    // began before the week and is still running.
    QList<QDateTime> twelveAtStart(12, kWeekStart);
    twelveAtStart[0] = kWeekStart.addSecs(-1);
    // The HOURLY COUNT of hoursToWeek + 5 ends at index hoursToWeek + 4, so the week sees 00:00 to
    // 04:00; the DAILY COUNT of daysToWeek + 3 ends on Wednesday at 09:00.
    const std::vector<Case> cases{
        {"60 SECONDLY series and one meeting that began a second before the week",
         secondly + vevent("meeting", "DTSTART:" + utc(kWeekStart.addSecs(-1)) +
                                          "\r\nDTEND:" + utc(kWeekStart.addSecs(1800)) + "\r\n"),
         60 * 100,
         twelveAtStart,
         {"meeting", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10"}},
        {"200 HOURLY series with COUNT from 1970",
         hourlyFrom1970,
         200 * 100,
         QList<QDateTime>(12, kWeekStart),
         {}},
        {"HOURLY with COUNT ending five hours into the week",
         vevent("h", "DTSTART:19700101T000000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=" +
                         QByteArray::number(hoursToWeek + 5) + "\r\n"),
         100,
         {kWeekStart, kWeekStart.addSecs(3600), kWeekStart.addSecs(7200), kWeekStart.addSecs(10800),
          kWeekStart.addSecs(14400)},
         {}},
        {"DAILY with COUNT ending on Wednesday",
         vevent("d", "DTSTART:19700101T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=" +
                         QByteArray::number(daysToWeek + 3) + "\r\n"),
         100,
         {nine, nine.addDays(1), nine.addDays(2)},
         {}},
        {"WEEKLY by day with COUNT ending on this Monday (counted from 1970)",
         vevent("w", "DTSTART:19700105T090000Z\r\nDURATION:PT1H\r\n"
                     "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=" +
                         QByteArray::number(2 * weeksToWeek + 1) + "\r\n"),
         CalendarLoadBudget::kSteps,
         {nine},
         {}},
    };
    for (const Case &c : cases) {
        // The arguments are the cancel flag, the deadline, the occurrence budget and the step
        // budget, the first two left empty.
        CalendarLoadBudget budget({}, {}, CalendarLoadBudget::kOccurrences, c.steps);
        const CalendarFileParser::Result result = parseWeek(vcalendar(c.events), budget);
        ASSERT_TRUE(result.ok) << c.name;
        // complete means no limit ran out; stop() names the limit when one did.
        EXPECT_TRUE(result.complete) << c.name << ": stopped by " << int(budget.stop());
        QList<QDateTime> starts;
        QStringList uids;
        for (const CalendarOccurrence &o : result.occurrences) {
            starts.append(o.start);
            uids.append(o.uid);
        }
        EXPECT_EQ(starts, c.starts) << c.name;
        // Uids are compared only where the order among equal starts is under test.
        if (!c.uids.isEmpty()) {
            EXPECT_EQ(uids, c.uids) << c.name;
        }
    }
}

TEST(CalendarBounds, TextAndZoneNamesAreBounded)
{
    // 2 MiB of text, of which the title keeps only kMaxTitleChars.
    const QByteArray longSummary(2 * 1024 * 1024, 'x');
    QByteArray folded = "SUMMARY:";
    // 20000 folded continuation lines of 74 characters; unfolding joins them into one summary that
    // is cut to kMaxTitleChars.
    for (int i = 0; i < 20000; ++i)
        folded += QByteArray(74, 'y') + "\r\n ";
    QByteArray longZone;
    // 40000 repetitions of "a/" put 80000 characters before the zone name.
    for (int i = 0; i < 40000; ++i)
        longZone += "a/";
    longZone += "Europe/Berlin";
    const QByteArray day = "DTSTART:20250304T100000Z\r\nDTEND:20250304T110000Z\r\n";
    const QByteArray ics = vcalendar(
        vevent("long", day + "SUMMARY:" + longSummary + "\r\n") +
        vevent("folded", day + folded + "end\r\n") +
        vevent("zone", "DTSTART;TZID=" + longZone +
                           ":20250305T100000\r\nDURATION:PT1H\r\n"
                           "SUMMARY:Berlin\r\n") +
        vevent("description", day + "DESCRIPTION:" + longSummary + "\r\nSUMMARY:short\r\n"));
    CalendarLoadBudget budget;
    const CalendarFileParser::Result result = parseWeek(ics, budget);
    ASSERT_TRUE(result.ok);
    // The three Tuesday events keep their file order, then Wednesday's Berlin event follows.
    ASSERT_EQ(result.occurrences.size(), 4);
    EXPECT_EQ(result.occurrences[0].title,
              QString(LibicalCalendarParser::kMaxTitleChars, QLatin1Char('x')));
    EXPECT_EQ(result.occurrences[1].title,
              QString(LibicalCalendarParser::kMaxTitleChars, QLatin1Char('y')));
    EXPECT_EQ(result.occurrences[2].title, "short");
    EXPECT_EQ(result.occurrences[3].title, "Berlin");
    EXPECT_EQ(result.occurrences[3].start, QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC))
        << "10:00 in Berlin, found at the end of the long TZID";
}

TEST(CalendarBounds, OnlyRegularFilesUpToTheLimitAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The FIFO sits in a subfolder of its own.
    const QString fifo = dir.filePath("fifo/calendar.ics");
    ASSERT_TRUE(QDir(dir.path()).mkpath("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.ics");
    // zero.ics is a symbolic link to /dev/zero, so the file check has to look at the link's
    // target.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString large = dir.filePath("large.ics");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(vcalendar({}));
        // resize extends the file with a hole, one byte over kMaxFileBytes without writing those
        // bytes.
        ASSERT_TRUE(file.resize(LibicalCalendarParser::kMaxFileBytes + 1)); // sparse
    }
    struct Case
    {
        QString path;
        QString reason;
    };
    const std::vector<Case> cases{{fifo, "not a regular file"},
                                  {zero, "not a regular file"},
                                  {large, "larger than 16 MB"},
                                  {dir.filePath("missing.ics"), "No such file"}};
    for (const Case &c : cases) {
        CalendarLoadBudget budget;
        const CalendarFileParser::Result result =
            LibicalCalendarParser().parse(c.path, kWeekStart, kWeekEnd, 12, budget);
        EXPECT_FALSE(result.ok) << qPrintable(c.path);
        // Every error starts with the path and a colon, then the reason.
        EXPECT_TRUE(result.error.startsWith(c.path + ": ")) << qPrintable(result.error);
        EXPECT_TRUE(result.error.contains(c.reason)) << qPrintable(result.error);
    }

    // The reader goes on past them to the calendar that can be read.
    test::LogCapture log("norv.island");
    CalendarRig rig;
    // The three refused paths each log a read error, and the vdir folder's three events still
    // load.
    IslandCalendarReader &reader = rig.open(QString(), {fifo, zero, large, calendarData("vdir")});
    EXPECT_EQ(reader.authorization(), CalendarAuthorization::fullAccess);
    EXPECT_EQ(reader.events().size(), 3);
    EXPECT_EQ(log.lines().filter("Calendar read error: ").size(), 3);
}

TEST(CalendarBounds, APassedDeadlineOrACancelStopsTheParseAtOnce)
{
    QByteArray events;
    for (int i = 0; i < 500; ++i)
        events += vevent("e" + QByteArray::number(i),
                         "DTSTART:" + utc(kWeekStart.addSecs(60 * (500 - i))) +
                             "\r\nDURATION:PT30M\r\nRRULE:FREQ=MINUTELY;INTERVAL=7\r\n");
    const QByteArray ics = vcalendar(events);

    {
        // With passAfter 100 the 101st check is the first that passes.
        auto deadline = std::make_shared<CountingDeadline>(100);
        CalendarLoadBudget budget({}, deadline);
        const CalendarFileParser::Result result = parseWeek(ics, budget);
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(budget.stop(), CalendarLoadBudget::Stop::deadline);
        EXPECT_EQ(deadline->checks(), 101) << "not asked again once it passed";
        // At most twelve are kept even when the parse stops early.
        EXPECT_LE(result.occurrences.size(), 12);
    }
    {
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        // At the 300th check the callback raises the cancel flag and the deadline still answers
        // false.
        auto deadline = std::make_shared<CountingDeadline>(300, [cancel] { *cancel = true; });
        CalendarLoadBudget budget(cancel, deadline);
        const CalendarFileParser::Result result = parseWeek(ics, budget);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(budget.stop(), CalendarLoadBudget::Stop::cancelled);
        EXPECT_EQ(deadline->checks(), 300) << "the cancel was seen at the next check";
    }
    {
        // The load's budget of occurrences, shared by the files.
        CalendarLoadBudget budget({}, {}, 5);
        const CalendarFileParser::Result result = parseWeek(ics, budget);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(budget.stop(), CalendarLoadBudget::Stop::occurrences);
        // Exactly five are kept, the size of the budget.
        EXPECT_EQ(result.occurrences.size(), 5);
    }
}

namespace {

/** Parses until it is told to stop, as a calendar that never ends would. */
class EndlessParser final : public CalendarFileParser
{
public:
    Result parse(const QString &, const QDateTime &, const QDateTime &, int,
                 CalendarLoadBudget &budget) const override
    {
        // Records whether it runs on a global-pool thread and releases started so the test knows
        // it is running, then spins until the budget stops it and records why.
        onGlobalPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
        started.release();
        while (budget.ok())
            QThread::yieldCurrentThread();
        stoppedBy = budget.stop();
        // Returns ok but incomplete, with no occurrences.
        return Result{true, {}, {}, false};
    }
    // Mutable because parse is const; the atomics are read by the test's thread while parse writes
    // them on the load's thread.
    mutable QSemaphore started;
    mutable std::atomic<bool> onGlobalPool{true};
    mutable std::atomic<CalendarLoadBudget::Stop> stoppedBy{CalendarLoadBudget::Stop::none};
};

/** Never passes. */
class OpenDeadline final : public CalendarDeadline
{
public:
    bool passed() const override { return false; }
};

} // namespace

TEST(CalendarBounds, DestroyingTheReaderCancelsARunningLoadOffTheGlobalPool)
{
    CalendarRig rig;
    auto parser = std::make_shared<EndlessParser>();
    // The source is set before construction, so the reader starts a load at once.
    rig.prefs->setStringList("island.calendar.sources", {calendarData("vdir")});
    rig.reader = std::make_unique<IslandCalendarReader>(
        *rig.prefs, parser, QString(), rig.clock, [] { return std::make_shared<OpenDeadline>(); });
    // Allows up to 5 seconds for the load to begin.
    ASSERT_TRUE(parser->started.tryAcquire(1, 5000));
    EXPECT_TRUE(rig.reader->isLoading());
    EXPECT_FALSE(parser->onGlobalPool) << "application exit waits for the global pool";
    rig.reader.reset(); // returns once the load saw the cancel
    // cancelled, and not deadline, shows that the reader's destruction is what stopped the load.
    EXPECT_EQ(parser->stoppedBy.load(), CalendarLoadBudget::Stop::cancelled);
}
