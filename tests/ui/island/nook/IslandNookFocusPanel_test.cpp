/*
 * Tests the focus panel's timer, its minute dial and its scaling by body height, all driven
 * through IslandNookStore. The store holds the duration, the mode and the running state, and it
 * counts down on the manual scheduler. The panel mirrors that state: the dial shows while stopped
 * and the progress bar while running. Its buttons and dial taps write back to the store and call
 * the raise and sound actions. Every control stays visible but inert while actions are disabled.
 */
#include "core/island/data/nook/IslandNookStore.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"
#include "ui/island/nook/IslandFocusMinuteDial.h"
#include "ui/island/nook/IslandNookFocusPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

// The panel is declared after the store it reads, so it is built second. By position, the first
// action raises the island and the second opens the sound choice.
struct Fixture
{
    std::unique_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    test::ManualScheduler scheduler;
    IslandNookStore store{*prefs, scheduler};
    int raised = 0;
    int soundOpened = 0;
    IslandNookFocusPanel panel{
        store, IslandNookActions{[this] { ++raised; }, [this] { ++soundOpened; }, {}, {}, {}}};

    Fixture()
    {
        // English texts and a shown, sized panel make the button labels, visibility and dial
        // geometry checkable.
        panel.setLocale(QLocale(QStringLiteral("en_US")));
        panel.resize(420, 240);
        panel.show();
    }
};

QPoint centreOf(const QRectF &r)
{
    // Mark rects are in floating point; mouse clicks need an integer point.
    return r.center().toPoint();
}

} // namespace

TEST(IslandNookFocusPanel, StoppedTimerReadsItsMinutesAndCountsDownOnceStarted)
{
    Fixture f;
    // A fresh store starts at 25 minutes in concentration mode, stopped.
    ASSERT_EQ(f.store.focusDurationMinutes(), 25);
    EXPECT_EQ(f.panel.timeLabel()->text(), QStringLiteral("25:00"));
    EXPECT_TRUE(f.panel.dial()->isVisible());
    EXPECT_FALSE(f.panel.progressBar()->isVisible());
    EXPECT_EQ(f.panel.startStopButton()->text(), QStringLiteral("Start"));

    QTest::mouseClick(f.panel.startStopButton(), Qt::LeftButton);
    EXPECT_TRUE(f.store.focusRunning());
    EXPECT_EQ(f.raised, 1);
    // Starting does not tick by itself; only the scheduler's advance moves the countdown.
    EXPECT_EQ(f.panel.timeLabel()->text(), QStringLiteral("25:00"));
    f.scheduler.advance(1s);
    EXPECT_EQ(f.panel.timeLabel()->text(), QStringLiteral("24:59"));
    EXPECT_FALSE(f.panel.dial()->isVisible());
    EXPECT_TRUE(f.panel.progressBar()->isVisible());
    // The bar counts seconds: 25 minutes is 1500, and one elapsed second is a value of 1.
    EXPECT_EQ(f.panel.progressBar()->maximum(), 1500);
    EXPECT_EQ(f.panel.progressBar()->value(), 1);
    EXPECT_EQ(f.panel.startStopButton()->text(), QStringLiteral("Stop"));

    // The 25-minute button does nothing to a running timer but bring the island forward.
    f.store.setFocusDurationMinutes(40);
    QTest::mouseClick(f.panel.stopwatchButton(), Qt::LeftButton);
    EXPECT_EQ(f.store.focusDurationMinutes(), 40);

    // Once stopped, the same stopwatch button resets the duration to 25.
    QTest::mouseClick(f.panel.startStopButton(), Qt::LeftButton);
    EXPECT_FALSE(f.store.focusRunning());
    QTest::mouseClick(f.panel.stopwatchButton(), Qt::LeftButton);
    EXPECT_EQ(f.store.focusDurationMinutes(), 25);

    QTest::mouseClick(f.panel.soundButton(), Qt::LeftButton);
    EXPECT_EQ(f.soundOpened, 1);

    QTest::mouseClick(f.panel.modeButton(IslandFocusMode::breakTime), Qt::LeftButton);
    EXPECT_EQ(f.store.focusMode(), IslandFocusMode::breakTime);
    // The mode buttons are exclusive, so checking break time unchecks concentration.
    EXPECT_TRUE(f.panel.modeButton(IslandFocusMode::breakTime)->isChecked());
    EXPECT_FALSE(f.panel.modeButton(IslandFocusMode::concentration)->isChecked());
}

TEST(IslandNookFocusPanel, TimeFontFollowsTheBodyHeight)
{
    Fixture f;
    // The time font steps from 28 to 36 pixels at a body height of 210.
    for (const auto &[height, pixels] : {std::pair{209.0, 28}, std::pair{210.0, 36}}) {
        IslandContentMetrics metrics;
        metrics.bodyHeight = height;
        f.panel.setContentMetrics(metrics);
        EXPECT_EQ(f.panel.timeLabel()->font().pixelSize(), pixels);
    }
}

TEST(IslandFocusMinuteDial, TappingAMarkSetsTheMinutesAndScrollsItToTheCentre)
{
    Fixture f;
    IslandFocusMinuteDial *dial = f.panel.dial();
    ASSERT_GT(dial->width(), 100);
    // Shown: the selected 25 sits at the centre without animation.
    EXPECT_NEAR(dial->markRect(25).center().x(), dial->width() / 2.0, 1.0);

    const QRectF fifteen = dial->markRect(15);
    ASSERT_FALSE(fifteen.isEmpty());
    // A tap on a mark's centre sets the store's duration, and the time label follows.
    QTest::mouseClick(dial, Qt::LeftButton, {}, centreOf(fifteen));
    EXPECT_EQ(f.store.focusDurationMinutes(), 15);
    EXPECT_EQ(f.panel.timeLabel()->text(), QStringLiteral("15:00"));

    // The scroll to the new selection eases out over 0.2 s.
    QVariantAnimation *scroll = dial->scrollAnimation();
    ASSERT_EQ(scroll->state(), QAbstractAnimation::Running);
    // Driving the animation's current time by hand makes its easing measurable without waiting.
    EXPECT_EQ(scroll->duration(), 200);
    const double start = scroll->startValue().toDouble();
    const double end = scroll->endValue().toDouble();
    scroll->setCurrentTime(100);
    const double half = dial->scrollOffset();
    EXPECT_GT(std::abs(half - start), std::abs(end - start) / 2); // ease-out: past half-way
    scroll->setCurrentTime(200);
    EXPECT_NEAR(dial->markRect(15).center().x(), dial->width() / 2.0, 1.0);

    // A tap beside the marks changes nothing.
    QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(1, dial->height() / 2));
    EXPECT_EQ(f.store.focusDurationMinutes(), 15);
}

TEST(IslandNookFocusPanel, WithoutActionsEveryControlShowsAndDoesNothing)
{
    Fixture f;
    f.panel.setActionsEnabled(false);
    const QList<QAbstractButton *> buttons{f.panel.modeButton(IslandFocusMode::concentration),
                                           f.panel.modeButton(IslandFocusMode::breakTime),
                                           f.panel.startStopButton(), f.panel.soundButton(),
                                           f.panel.stopwatchButton()};
    // The duration is changed in the store directly, so the panel must follow it even while its
    // own controls are inert.
    f.store.setFocusDurationMinutes(40);
    for (QAbstractButton *button : buttons) {
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        button->click(); // even a programmatic click stays inert
    }
    // A dial tap on the 10 mark is ignored as well, and the dial keeps showing the store's 40.
    QTest::mouseClick(f.panel.dial(), Qt::LeftButton, {}, centreOf(f.panel.dial()->markRect(10)));
    EXPECT_TRUE(f.panel.dial()->isVisible());
    EXPECT_EQ(f.store.focusMode(), IslandFocusMode::concentration);
    EXPECT_FALSE(f.store.focusRunning());
    EXPECT_EQ(f.store.focusDurationMinutes(), 40);
    EXPECT_EQ(f.panel.dial()->minutes(), 40);
    EXPECT_EQ(f.raised, 0);
    EXPECT_EQ(f.soundOpened, 0);
}
