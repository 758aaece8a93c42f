/*
 * Tests the nook calendar panel's month grid, its circle for today in the accent colour, its event
 * list and hint texts, and its buttons. The panel is built from a date plus optional actions, and
 * it is then fed locale, chrome, events and calendar authorization. Its cells, rects, listed
 * events and hint text are read back to check layout and wording. Buttons call the actions only
 * while actions are enabled.
 */
#include "core/common/L10n.h"
#include "ui/island/nook/IslandNookCalendarPanel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace norv;

namespace {

// A fixed locale keeps month titles and localized hints the same on any machine.
const QLocale kEnglish(QStringLiteral("en_US"));

// Builds count untimed events on 12 August 2026, with ids and titles numbered from 0 and an hour
// of 9 + i, so five events run 09:00 to 13:00.
QList<IslandCalendarEvent> eventsToday(int count)
{
    QList<IslandCalendarEvent> events;
    for (int i = 0; i < count; ++i)
        events.append({QString::number(i),
                       QStringLiteral("Event %1").arg(i),
                       QDateTime(QDate(2026, 8, 12), QTime(9 + i, 0)),
                       {},
                       false});
    return events;
}

} // namespace

TEST(IslandNookCalendarPanel, MonthGridStartsOnSundayWithBlanks)
{
    // March 2026 starts on a Sunday, August 2026 on a Saturday.
    IslandNookCalendarPanel march(QDate(2026, 3, 10), {});
    // A month that starts on Sunday has no leading blank, so day 1 is the first cell; August's
    // Saturday start leaves six blanks and puts day 1 at index 6.
    EXPECT_EQ(march.cells().first(), 1);
    IslandNookCalendarPanel august(QDate(2026, 8, 12), {});
    EXPECT_EQ(august.cells().indexOf(1), 6);
    august.setLocale(kEnglish);
    EXPECT_EQ(august.monthTitle(), QStringLiteral("AUGUST"));
    august.setLocale(QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(august.monthTitle(), QStringLiteral("АВГУСТ"));
}

TEST(IslandNookCalendarPanel, TodayIsCircledInTheAccent)
{
    IslandNookCalendarPanel panel(QDate(2026, 8, 12), {});
    IslandChromeColors chrome;
    // Pure red makes the accent easy to pick out from digits and background in the grabbed image.
    chrome.accent = {1, 0, 0};
    panel.setChrome(chrome);
    panel.resize(320, panel.sizeHint().height());
    const QImage image = panel.grab().toImage();
    const qsizetype todayIndex = panel.cells().indexOf(12);
    const QPointF centre = panel.cellRect(todayIndex).center();
    const auto redAt = [&](QPointF p) {
        const QColor c = image.pixelColor(p.toPoint());
        // The loose thresholds allow for anti-aliasing at the circle's sampled pixels.
        return c.red() > 200 && c.green() < 80 && c.alpha() > 200;
    };
    // Inside the circle, off the digits.
    EXPECT_TRUE(redAt(centre + QPointF(0, 8)));
    // The same offset on the 13th must not be red, so only today is circled.
    EXPECT_FALSE(redAt(panel.cellRect(panel.cells().indexOf(13)).center() + QPointF(0, 8)));
}

TEST(IslandNookCalendarPanel, ListsThreeEventsOrTheHintForTheAuthorization)
{
    IslandNookCalendarPanel panel(QDate(2026, 8, 12), {});
    panel.setLocale(kEnglish);
    panel.setEvents(eventsToday(5));
    // Five events are given but only three are listed, in order, so the last one listed is "Event
    // 2".
    ASSERT_EQ(panel.listedEvents().size(), 3);
    EXPECT_EQ(panel.listedEvents().last().title, QStringLiteral("Event 2"));
    EXPECT_TRUE(panel.hintText().isEmpty());

    // With no events the hint depends on the authorization: full access gives the general hint,
    // denied, restricted and write-only share one key, and an undetermined state asks for access.
    panel.setEvents({});
    using A = CalendarAuthorization;
    for (const auto &[authorization, key] : std::vector<std::pair<A, const char *>>{
             {A::fullAccess, "island.nook.calendar.hint"},
             {A::denied, "island.nook.calendar.denied"},
             {A::restricted, "island.nook.calendar.denied"},
             {A::writeOnly, "island.nook.calendar.denied"},
             {A::notDetermined, "island.nook.calendar.needAccess"}}) {
        panel.setAuthorization(authorization);
        EXPECT_EQ(panel.hintText(), L10n::tr(QString::fromLatin1(key), kEnglish));
    }
}

TEST(IslandNookCalendarPanel, ButtonsActOnlyWithActionsAndShowingAsksForAReload)
{
    int raised = 0;
    int chooser = 0;
    int newEvent = 0;
    IslandNookCalendarPanel panel(
        QDate(2026, 8, 12),
        IslandNookActions{[&] { ++raised; }, {}, {}, [&] { ++chooser; }, [&] { ++newEvent; }});
    QSignalSpy appeared(&panel, &IslandNookCalendarPanel::appeared);
    panel.resize(320, panel.sizeHint().height());
    panel.show();
    // Showing the panel emits appeared once, and the host answers that signal with a reload
    // request.
    EXPECT_EQ(appeared.count(), 1);

    panel.setActionsEnabled(false);
    for (QPushButton *button : {panel.accessButton(), panel.newEventButton()}) {
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // A programmatic click is tried as well as a mouse click, so the buttons must do nothing
        // however they are pressed.
        button->click();
    }
    EXPECT_EQ(raised + chooser + newEvent, 0);

    panel.setActionsEnabled(true);
    QTest::mouseClick(panel.accessButton(), Qt::LeftButton);
    QTest::mouseClick(panel.newEventButton(), Qt::LeftButton);
    // Each button press also raises the island, so two presses count two raises.
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(chooser, 1);
    EXPECT_EQ(newEvent, 1);
}
