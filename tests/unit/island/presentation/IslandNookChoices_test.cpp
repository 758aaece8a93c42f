/*
 * Checks the plain choice functions behind the expanded island: which dock sections appear, layout
 * values derived from the available width, and the monitor tiles built from a dashboard snapshot.
 * It also covers focus timer texts and dial marks, and calendar grid cells and texts. Calls take
 * plain values and, wherever text is formatted, an explicit locale, so every expectation is a
 * fixed string or number.
 */
#include "core/island/presentation/IslandNookChoices.h"

#include <gtest/gtest.h>

using namespace norv;
namespace C = IslandNookChoices;

namespace {
const QLocale kEnglish(QStringLiteral("en_US"));
}

TEST(IslandNookChoices, DockOffersFocusAndCalendarAlwaysAndTasksNever)
{
    DynamicIslandSettingsSnapshot s;
    // A default snapshot offers music and monitor ahead of focus and calendar. Turning off media
    // and metrics events removes only those two sections.
    EXPECT_EQ(C::dockSections(s),
              (QList<IslandNookSection>{IslandNookSection::music, IslandNookSection::monitor,
                                        IslandNookSection::focus, IslandNookSection::calendar}));
    s.eventMediaEnabled = false;
    s.eventSystemMetricsEnabled = false;
    EXPECT_EQ(C::dockSections(s),
              (QList<IslandNookSection>{IslandNookSection::focus, IslandNookSection::calendar}));
    // Tasks maps to the monitor panel, while calendar maps to itself.
    EXPECT_EQ(C::panelSection(IslandNookSection::tasks), IslandNookSection::monitor);
    EXPECT_EQ(C::panelSection(IslandNookSection::calendar), IslandNookSection::calendar);
    // 300 gives 292, while 100 is raised to 120, so small heights hit a floor.
    EXPECT_DOUBLE_EQ(C::panelMaxHeight(300), 292);
    EXPECT_DOUBLE_EQ(C::panelMaxHeight(100), 120);
}

TEST(IslandNookChoices, WidthRulesAt359And360)
{
    struct Case
    {
        double width;
        int columns;
        double base, side;
    };
    // Below a width of 360 there are 2 columns and an art base of 48; from 360 on, 3 columns and
    // 64. The side scales the base by width / 420, floored at 0.7 (200 gives 48 × 0.7) and capped
    // at 1 (500 gives 64).
    for (const Case &c : std::vector<Case>{{200, 2, 48, 48 * 0.7},
                                           {359, 2, 48, 48 * 359 / 420.0},
                                           {360, 3, 64, 64 * 360 / 420.0},
                                           {500, 3, 64, 64}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(C::monitorColumns(c.width), c.columns);
        EXPECT_DOUBLE_EQ(C::musicArtBase(c.width), c.base);
        EXPECT_DOUBLE_EQ(C::musicArtSide(c.width), c.side);
    }
}

TEST(IslandNookChoices, MonitorTilesInOrderWithTheirValues)
{
    DynamicIslandSettingsSnapshot s;
    s.widgetShowsCPU = s.widgetShowsRAM = s.widgetShowsBattery = s.widgetShowsDisk = true;
    s.widgetShowsNetwork = s.widgetShowsTemperature = true;
    MonitorDashboard d;
    d.cpu.totalUsage = 41.2;
    // 2,500,000.9 prints as 2.5 MB and 999.9 as 999 B. So megabytes divide by 1,000,000, and bytes
    // drop their fraction rather than rounding it.
    d.network.bytesInPerSec = 2'500'000.9;
    d.network.bytesOutPerSec = 999.9;

    // No battery: no battery tile; no temperature: an em dash; zero totals: 0 %.
    QList<IslandNookMetricTile> tiles = C::monitorTiles(s, d, kEnglish);
    QStringList titles;
    for (const auto &t : tiles)
        titles << t.title;
    // The tiles follow a fixed order, and Battery is left out entirely when there is no battery
    // reading.
    EXPECT_EQ(titles, (QStringList{"CPU", "RAM", "Disk", "Network", "Temperature"}));
    EXPECT_EQ(tiles[0].value, QStringLiteral("41%"));
    EXPECT_EQ(tiles[0].sparkline, IslandNookMetricTile::Sparkline::cpu);
    EXPECT_EQ(tiles[1].value, QStringLiteral("0%"));
    EXPECT_EQ(tiles[1].sparkline, IslandNookMetricTile::Sparkline::ram);
    EXPECT_EQ(tiles[2].value, QStringLiteral("0%"));
    EXPECT_EQ(tiles[3].value, QStringLiteral("↓2.5 MB ↑999 B"));
    EXPECT_EQ(tiles[4].value, QStringLiteral("—"));

    // Once a level and a temperature exist, the battery tile slots in third and 61.2 degrees
    // prints as 61°.
    d.power.levelPercent = 77;
    d.temperature.cpuCelsius = 61.2;
    tiles = C::monitorTiles(s, d, kEnglish);
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(tiles[2].title, QStringLiteral("Battery"));
    EXPECT_EQ(tiles[2].symbol, QStringLiteral("battery-full"));
    EXPECT_EQ(tiles[2].value, QStringLiteral("77%"));
    EXPECT_EQ(tiles[5].value, QStringLiteral("61°"));

    s.widgetShowsCPU = s.widgetShowsBattery = false;
    // With CPU and battery off, RAM becomes the first tile.
    EXPECT_EQ(C::monitorTiles(s, d, kEnglish).first().title, QStringLiteral("RAM"));
}

TEST(IslandNookChoices, FocusLabelProgressAndDial)
{
    // With no remaining time the full session is shown. Minutes are unpadded (65 seconds gives
    // 1:05), while seconds always take two digits.
    EXPECT_EQ(C::focusTimeText(std::nullopt, 25), QStringLiteral("25:00"));
    EXPECT_EQ(C::focusTimeText(1499, 25), QStringLiteral("24:59"));
    EXPECT_EQ(C::focusTimeText(65, 25), QStringLiteral("1:05"));
    // The font size steps from 28 to 36 at a width of 210.
    EXPECT_DOUBLE_EQ(C::focusTimeFontSize(209), 28);
    EXPECT_DOUBLE_EQ(C::focusTimeFontSize(210), 36);
    // The total is minutes × 60, or 60 when minutes is zero. The value is elapsed seconds, so 1500
    // - 1499 gives 1, and it is 0 with no remaining time.
    EXPECT_EQ(C::focusProgressTotal(25), 1500);
    EXPECT_EQ(C::focusProgressTotal(0), 60);
    EXPECT_EQ(C::focusProgressValue(1499, 25), 1);
    EXPECT_EQ(C::focusProgressValue(std::nullopt, 25), 0);
    EXPECT_EQ(C::focusDialMarks(), (QList<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
    // Marks run every 5 minutes up to 60, but only 5 and the multiples of 10 carry a label.
    QList<int> labelled;
    for (int m : C::focusDialMarks())
        if (C::focusDialMarkLabelled(m))
            labelled << m;
    EXPECT_EQ(labelled, (QList<int>{5, 10, 20, 30, 40, 50, 60}));
}

TEST(IslandNookChoices, MonthGridAndCalendarTexts)
{
    // March 2026 starts on a Sunday, August 2026 on a Saturday.
    const QList<int> march = C::monthCells(2026, 3);
    EXPECT_EQ(march.first(), 1);
    EXPECT_EQ(march.size(), 31);
    const QList<int> august = C::monthCells(2026, 8);
    EXPECT_EQ(august.mid(0, 7), (QList<int>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(august.size(), 6 + 31);
    EXPECT_EQ(C::monthCells(2026, 2).size(), 0 + 28); // February 2026 starts on a Sunday
    // An out-of-range month gives no cells at all.
    EXPECT_TRUE(C::monthCells(2026, 13).isEmpty());

    // Titles are the upper-cased month name in its nominative form, "ДЕКАБРЬ" for Russian.
    EXPECT_EQ(C::monthTitle(2026, 12, kEnglish), QStringLiteral("DECEMBER"));
    EXPECT_EQ(C::monthTitle(2026, 12, QLocale(QStringLiteral("ru_RU"))), QStringLiteral("ДЕКАБРЬ"));

    using A = CalendarAuthorization;
    // Only full access gets the plain hint. Restricted, denied and write-only share the denied
    // text, while not determined and any unknown value, such as A(7), ask for access.
    const std::vector<std::pair<A, const char *>> hints{
        {A::fullAccess, "island.nook.calendar.hint"},
        {A::restricted, "island.nook.calendar.denied"},
        {A::denied, "island.nook.calendar.denied"},
        {A::writeOnly, "island.nook.calendar.denied"},
        {A::notDetermined, "island.nook.calendar.needAccess"},
        {A(7), "island.nook.calendar.needAccess"}};
    for (const auto &[authorization, key] : hints)
        EXPECT_EQ(C::calendarHintKey(authorization), QString::fromLatin1(key));

    QList<IslandCalendarEvent> events;
    // Five timed events an hour apart; listedEvents keeps the first three in input order, so the
    // last one kept is E2.
    for (int i = 0; i < 5; ++i)
        events.append({QString::number(i),
                       QStringLiteral("E%1").arg(i),
                       QDateTime(QDate(2026, 12, 12), QTime(9 + i, 30)),
                       {},
                       false});
    EXPECT_EQ(C::listedEvents(events).size(), 3);
    EXPECT_EQ(C::listedEvents(events).last().title, QStringLiteral("E2"));
    // A timed event shows a short locale time, while an all-day event shows its date instead.
    EXPECT_EQ(C::eventTime(events[0], kEnglish), QStringLiteral("9:30 AM"));
    events[0].isAllDay = true;
    EXPECT_EQ(C::eventTime(events[0], kEnglish), QStringLiteral("Dec 12, 2026"));
}
