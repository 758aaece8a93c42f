/*
 * Checks IslandClock's locale-dependent date text and its ticking, driven by a manual clock and
 * scheduler. A clock built with false formats its strings once and leaves no timer. One built with
 * true ticks every second and emits change signals only when the formatted text changes. It also
 * reformats on setLocale and cancels its timer when destroyed.
 */
#include "core/island/presentation/IslandClock.h"

#include "support/ManualTime.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

TEST(IslandClock, MediumDateInBothLanguages)
{
    const QDate day(2026, 12, 12);
    EXPECT_EQ(IslandClock::mediumDate(day, QLocale(QStringLiteral("en_US"))),
              QStringLiteral("Dec 12, 2026"));
    EXPECT_EQ(IslandClock::mediumDate(day, QLocale(QStringLiteral("ru_RU"))),
              QStringLiteral("12 дек. 2026 г."));
    EXPECT_EQ(IslandClock::mediumDate(QDate(2026, 5, 3), QLocale(QStringLiteral("ru_RU"))),
              QStringLiteral("3 мая 2026 г."));
    EXPECT_EQ(IslandClock::mediumDate(QDate(2026, 5, 3), QLocale(QStringLiteral("en_US"))),
              QStringLiteral("May 3, 2026"));
    // An invalid date yields an empty string.
    EXPECT_TRUE(IslandClock::mediumDate(QDate(), QLocale(QStringLiteral("en_US"))).isEmpty());
}

TEST(IslandClock, TicksOnceWhenMadeThenEverySecondWhileLive)
{
    // Starting two seconds before midnight lets two ticks cross both a minute and a day.
    test::ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 58), Qt::LocalTime));
    test::ManualScheduler scheduler(clock);
    {
        IslandClock still(clock, scheduler, QLocale(QStringLiteral("en_US")), false);
        EXPECT_EQ(still.timeString(), QStringLiteral("23:59"));
        EXPECT_EQ(still.dateString(), QStringLiteral("Dec 12, 2026"));
        // A clock that is not live leaves no pending timer behind.
        EXPECT_EQ(scheduler.pendingTimers(), 0u);
    }

    auto live =
        std::make_unique<IslandClock>(clock, scheduler, QLocale(QStringLiteral("ru_RU")), true);
    EXPECT_TRUE(live->isLive());
    EXPECT_EQ(live->timeString(), QStringLiteral("23:59"));
    EXPECT_EQ(live->dateString(), QStringLiteral("12 дек. 2026 г."));
    QSignalSpy times(live.get(), &IslandClock::timeStringChanged);
    QSignalSpy dates(live.get(), &IslandClock::dateStringChanged);

    scheduler.advance(1s); // 23:59:59: nothing changes, nothing is announced
    EXPECT_EQ(times.count(), 0);
    scheduler.advance(1s); // midnight
    EXPECT_EQ(live->timeString(), QStringLiteral("00:00"));
    EXPECT_EQ(live->dateString(), QStringLiteral("13 дек. 2026 г."));
    EXPECT_EQ(times.count(), 1);
    // The day change produces exactly one date signal, together with the one time signal.
    EXPECT_EQ(dates.count(), 1);

    live->setLocale(QLocale(QStringLiteral("en_US")));
    // setLocale reformats the date at once, without waiting for the next tick.
    EXPECT_EQ(live->dateString(), QStringLiteral("Dec 13, 2026"));

    live.reset(); // releasing the clock ends its ticking
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}
