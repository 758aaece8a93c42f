#include "integration/island/data/IslandDataTestSupport.h"
#include "unit/island/IslandTestFakes.h"

#include "core/common/L10n.h"
#include "core/island/data/IslandCalendarReader.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/island/data/LibicalCalendarParser.h"
#include "support/ManualTime.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

using namespace norv;

namespace {

QString calendarData(const QString &sub = QString())
{
    return test::dataDir() + QStringLiteral("/island/data/calendar") +
           (sub.isEmpty() ? QString() : QLatin1Char('/') + sub);
}

/** Local time is Moscow (UTC+3 all year) while it lives; now is Monday 3 March 2025, 10:00. */
struct CalendarRig
{
    CalendarRig()
    {
        m_previousTZ = qgetenv("TZ");
        qputenv("TZ", "Europe/Moscow");
        tzset();
        clock.set(QDateTime(QDate(2025, 3, 3), QTime(7, 0), Qt::UTC));
    }
    ~CalendarRig()
    {
        reader.reset();
        if (m_previousTZ.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previousTZ);
        tzset();
    }
    IslandCalendarReader &open(const QString &dataHome, const QStringList &userSources = {})
    {
        if (!userSources.isEmpty())
            prefs->setStringList(QStringLiteral("island.calendar.sources"), userSources);
        reader = std::make_unique<IslandCalendarReader>(*prefs, parser, dataHome, clock);
        waitForLoad();
        return *reader;
    }
    void waitForLoad()
    {
        QSignalSpy done(reader.get(), &IslandCalendarReader::reloaded);
        if (reader->isLoading()) {
            ASSERT_TRUE(done.wait(5000));
        }
    }
    static QDateTime msk(int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone("Europe/Moscow"));
    }

    test::ManualClock clock;
    std::unique_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<LibicalCalendarParser> parser = std::make_shared<LibicalCalendarParser>();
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
    IslandCalendarReader &reader = rig.open(QString(), {file.fileName()});
    ASSERT_EQ(reader.events().size(), 12);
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
        test::LogCapture log("norv.island");
        CalendarRig rig;
        IslandCalendarReader &reader = rig.open(c.dataHome, c.sources);
        EXPECT_EQ(reader.authorization(), c.authorization) << c.name;
        EXPECT_EQ(reader.events().size(), c.events) << c.name;
        EXPECT_EQ(log.lines().filter("Calendar read error: ").size(), c.readErrors) << c.name;
    }
}

TEST(CalendarIntegration, AddingSourcesReloadsAndUnchangedFilesComeFromTheCache)
{
    test::LogCapture log("norv.island");
    CalendarRig rig;
    IslandCalendarReader &reader = rig.open(QString());
    EXPECT_EQ(reader.authorization(), CalendarAuthorization::notDetermined);
    reader.requestAccessAndReload({calendarData("vdir"), "/nonexistent/cal.ics"});
    rig.waitForLoad();
    EXPECT_EQ(reader.authorization(), CalendarAuthorization::fullAccess);
    EXPECT_EQ(reader.events().size(), 3);
    EXPECT_EQ(reader.userSources(), QStringList{calendarData("vdir")});
    EXPECT_EQ(log.lines().filter("Calendar access error: ").size(), 1);

    QSignalSpy changed(&reader, &IslandCalendarReader::eventsChanged);
    reader.reloadEvents();
    rig.waitForLoad();
    EXPECT_EQ(changed.count(), 0);
}

TEST(CalendarIntegration, EvolutionLayoutIsFound)
{
    const QString home = calendarData("home");
    const QStringList files = IslandCalendarReader::sourceFiles(home, {});
    EXPECT_EQ(files, (QStringList{home + "/evolution/calendar/system/calendar.ics",
                                  home + "/korganizer/personal.ics"}));
}
