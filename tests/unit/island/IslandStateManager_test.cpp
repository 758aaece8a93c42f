/*
 * Drives IslandStateManager with a hand-advanced scheduler and a fake reduce-motion source, so
 * hover delays, collapse delays and presentation durations are checked to the millisecond. The
 * main test replays scripted scenarios, checking phase and presentation mode after each step and
 * comparing the captured "Island phase" log lines at the end. Further tests cover the notification
 * queue, signals on real changes only, and syncing of multiple activities. They also cover delays
 * read when their timers start, teardown with timers pending, and the conversion from seconds to
 * milliseconds.
 */
#include "unit/island/IslandTestFakes.h"

#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace norv;
using namespace std::chrono_literals;
using Phase = IslandInteractionPhase;
using Mode = IslandPresentationMode;

namespace {

// Owns everything one manager needs; each scenario and most tests build a fresh Rig, so no timer
// or state carries over between them.
struct Rig
{
    explicit Rig(double hoverDelay, bool reduceMotion, double notificationDuration)
        : notificationDuration(notificationDuration)
    {
        settings.hoverDelaySeconds = hoverDelay;
        reduce.set(reduceMotion);
        // The lambda returns the rig's settings through this each time it is called, so later
        // edits to rig.settings, as in the hover-delay test, reach the policy. reduce is set first
        // so the policy starts with that answer.
        policy = std::make_unique<IslandAnimationPolicy>([this] { return settings; }, &reduce);
        // The duration callback returns the rig's current notificationDuration, which the
        // three-notification scenario shows is used for presentations enqueued without their own
        // seconds.
        manager = std::make_unique<IslandStateManager>(
            scheduler, *policy, [this] { return this->notificationDuration; });
    }

    DynamicIslandSettingsSnapshot settings;
    double notificationDuration;
    test::FakeReduceMotionSource reduce;
    test::ManualScheduler scheduler;
    std::unique_ptr<IslandAnimationPolicy> policy;
    // Declared last, so it is destroyed first, before the policy, scheduler and reduce source it
    // was built with.
    std::unique_ptr<IslandStateManager> manager;
};

using Action = std::function<void(Rig &)>;

// Each helper returns an Action that a Step applies to the rig; passing hoverExpands as false
// covers the scenarios without hover expansion.
Action enter(bool hoverExpands = true)
{
    return [=](Rig &r) { r.manager->hoverChanged(true, hoverExpands); };
}
Action leave(bool hoverExpands = true)
{
    return [=](Rig &r) { r.manager->hoverChanged(false, hoverExpands); };
}
Action wait(std::chrono::milliseconds ms)
{
    return [=](Rig &r) { r.scheduler.advance(ms); };
}
Action tap()
{
    return [](Rig &r) { r.manager->openFromTap(); };
}
Action toggle()
{
    return [](Rig &r) { r.manager->toggleExpanded(); };
}
Action setExpanded(bool expanded)
{
    // This helper always passes programmatic as the source; the tap source is used only in the
    // signal test.
    return [=](Rig &r) { r.manager->setExpanded(expanded, IslandTransitionSource::programmatic); };
}
Action present(Mode mode, std::optional<double> seconds = std::nullopt)
{
    // Leaving seconds empty makes the manager fall back to the rig's notificationDuration, as the
    // 3000 ms steps of the three-notification scenario show.
    return [=](Rig &r) { r.manager->enqueueNotification(mode, seconds); };
}
Action reset()
{
    return [](Rig &r) { r.manager->reset(); };
}
Action liveActivity(bool on)
{
    return [=](Rig &r) { r.manager->showLiveActivity(on); };
}
Action go(Phase phase)
{
    // Jumps straight to a phase, bypassing the hover and tap rules, to reach phases such as
    // multiple or interactive.
    return [=](Rig &r) { r.manager->transition(phase); };
}

// One scripted event and the phase and mode expected right after it; no time passes unless the
// action itself waits.
struct Step
{
    Action act;
    Phase phase;
    Mode mode;
};

// Every entry spells out all six fields, so these defaults are always overridden.
struct Scenario
{
    const char *name;
    double hoverDelay = 0.4;
    bool reduceMotion = false;
    double notificationDuration = 4.0;
    std::vector<Step> steps;
    /** Every "Island phase" line, in order. */
    QStringList log;
};

QString line(const char *from, const char *to)
{
    // Builds the exact text a transition logs, so the expected log can be written as pairs of
    // phase names.
    return QStringLiteral("Island phase %1 → %2").arg(QLatin1String(from), QLatin1String(to));
}

// Each entry gives a name, hover delay, reduce motion, notification duration, steps and expected
// log. With a 0.4 s hover delay the peek appears at 400 ms, not at 399, and collapses 260 ms after
// leaving, which is 0.65 of the delay; re-entering at 250 ms keeps it. Reduce motion makes both
// delays 50 ms. With hover expansion off, entering starts nothing and leaving closes a peek at
// once. While the island is expanded, hover changes nothing, and a tap made while a peek is
// pending cancels that peek.
std::vector<Scenario> scenarios()
{
    // Three queued 3 s notifications each show for 3000 ms, with a pass through idle logged
    // between them. Queued modes keep their own seconds: headphones 2 s, music 3 s, then the 4 s
    // default. A tap during a presentation does nothing, but a toggle expands, and that expansion
    // ends with the presentation: 4 s minus the 1 s waited leaves 3000 ms. After reset, waiting 20
    // s logs nothing, and a new presentation gets its full time. setExpanded(false) and a tap
    // leave liveActivity, which shows music, alone, while setExpanded(true) and toggle open it.
    return {
        {"enter and leave within the hover delay never peeks",
         0.4,
         false,
         4.0,
         {{enter(), Phase::idle, Mode::idle},
          {wait(399ms), Phase::idle, Mode::idle},
          {leave(), Phase::idle, Mode::idle},
          {wait(2s), Phase::idle, Mode::idle}},
         {}},
        {"the peek shows after the delay and collapses 0.26 s after leaving",
         0.4,
         false,
         4.0,
         {{enter(), Phase::idle, Mode::idle},
          {wait(399ms), Phase::idle, Mode::idle},
          {wait(1ms), Phase::hover, Mode::hover},
          {leave(), Phase::hover, Mode::hover},
          {wait(259ms), Phase::hover, Mode::hover},
          {wait(1ms), Phase::idle, Mode::idle}},
         {line("idle", "hover"), line("hover", "idle")}},
        {"re-entering within the collapse delay keeps the peek",
         0.4,
         false,
         4.0,
         {{enter(), Phase::idle, Mode::idle},
          {wait(400ms), Phase::hover, Mode::hover},
          {leave(), Phase::hover, Mode::hover},
          {wait(250ms), Phase::hover, Mode::hover},
          {enter(), Phase::hover, Mode::hover},
          {wait(5s), Phase::hover, Mode::hover}},
         {line("idle", "hover")}},
        {"reduce motion makes both delays 0.05 s whatever the setting",
         0.4,
         true,
         4.0,
         {{enter(), Phase::idle, Mode::idle},
          {wait(49ms), Phase::idle, Mode::idle},
          {wait(1ms), Phase::hover, Mode::hover},
          {leave(), Phase::hover, Mode::hover},
          {wait(49ms), Phase::hover, Mode::hover},
          {wait(1ms), Phase::idle, Mode::idle}},
         {line("idle", "hover"), line("hover", "idle")}},
        {"without hover expansion entering does nothing and leaving closes a peek at once",
         0.4,
         false,
         4.0,
         {{enter(false), Phase::idle, Mode::idle},
          {wait(2s), Phase::idle, Mode::idle},
          {enter(), Phase::idle, Mode::idle},
          {wait(400ms), Phase::hover, Mode::hover},
          {leave(false), Phase::idle, Mode::idle},
          {tap(), Phase::expanded, Mode::expanded}},
         {line("idle", "hover"), line("hover", "idle"), line("idle", "expanded")}},
        {"hover never interrupts an expanded island, and a tap cancels a pending peek",
         0.4,
         false,
         4.0,
         {{enter(), Phase::idle, Mode::idle},
          {tap(), Phase::expanded, Mode::expanded},
          {wait(1s), Phase::expanded, Mode::expanded},
          {leave(), Phase::expanded, Mode::expanded},
          {wait(1s), Phase::expanded, Mode::expanded},
          {tap(), Phase::expanded, Mode::expanded},
          {toggle(), Phase::idle, Mode::idle}},
         {line("idle", "expanded"), line("expanded", "idle")}},
        {"a click during a presentation does not expand, a toggle does, and the end is idle",
         0.4,
         false,
         4.0,
         {{present(Mode::notification), Phase::notification, Mode::notification},
          {tap(), Phase::notification, Mode::notification},
          {enter(), Phase::notification, Mode::notification},
          {wait(1s), Phase::notification, Mode::notification},
          {toggle(), Phase::expanded, Mode::expanded},
          {wait(2999ms), Phase::expanded, Mode::expanded},
          {wait(1ms), Phase::idle, Mode::idle}},
         {line("idle", "notification"), line("notification", "expanded"),
          line("expanded", "idle")}},
        {"three notifications show in order, each for its full duration",
         0.4,
         false,
         3.0,
         {{present(Mode::notification), Phase::notification, Mode::notification},
          {present(Mode::notification), Phase::notification, Mode::notification},
          {present(Mode::notification), Phase::notification, Mode::notification},
          {wait(2999ms), Phase::notification, Mode::notification},
          {wait(1ms), Phase::notification, Mode::notification},
          {wait(2999ms), Phase::notification, Mode::notification},
          {wait(1ms), Phase::notification, Mode::notification},
          {wait(2999ms), Phase::notification, Mode::notification},
          {wait(1ms), Phase::idle, Mode::idle}},
         {line("idle", "notification"), line("notification", "idle"), line("idle", "notification"),
          line("notification", "idle"), line("idle", "notification"),
          line("notification", "idle")}},
        {"headphones and music presentations report their own mode, each for its own duration",
         0.4,
         false,
         4.0,
         {{present(Mode::headphones, 2.0), Phase::notification, Mode::headphones},
          {present(Mode::music, 3.0), Phase::notification, Mode::headphones},
          {present(Mode::notification), Phase::notification, Mode::headphones},
          {wait(1999ms), Phase::notification, Mode::headphones},
          {wait(1ms), Phase::notification, Mode::music},
          {wait(2999ms), Phase::notification, Mode::music},
          {wait(1ms), Phase::notification, Mode::notification},
          {wait(3999ms), Phase::notification, Mode::notification},
          {wait(1ms), Phase::idle, Mode::idle}},
         {line("idle", "notification"), line("notification", "idle"), line("idle", "notification"),
          line("notification", "idle"), line("idle", "notification"),
          line("notification", "idle")}},
        {"a presentation starts over an expanded island and its end returns to idle",
         0.4,
         false,
         4.0,
         {{tap(), Phase::expanded, Mode::expanded},
          {present(Mode::headphones, 2.0), Phase::notification, Mode::headphones},
          {wait(2s), Phase::idle, Mode::idle}},
         {line("idle", "expanded"), line("expanded", "notification"),
          line("notification", "idle")}},
        {"reset during a presentation empties the queue and the late completion only idles",
         0.4,
         false,
         4.0,
         {{present(Mode::notification), Phase::notification, Mode::notification},
          {present(Mode::music), Phase::notification, Mode::notification},
          {wait(1s), Phase::notification, Mode::notification},
          {reset(), Phase::idle, Mode::idle},
          {wait(20s), Phase::idle, Mode::idle}},
         {line("idle", "notification")}},
        {"a presentation queued right after reset runs its full duration",
         0.4,
         false,
         4.0,
         {{present(Mode::notification), Phase::notification, Mode::notification},
          {wait(1s), Phase::notification, Mode::notification},
          {reset(), Phase::idle, Mode::idle},
          {present(Mode::headphones, 2.0), Phase::notification, Mode::headphones},
          {wait(1999ms), Phase::notification, Mode::headphones},
          {wait(1ms), Phase::idle, Mode::idle}},
         {line("idle", "notification"), line("idle", "notification"),
          line("notification", "idle")}},
        {"reset cancels a pending peek and logs nothing",
         0.4,
         false,
         4.0,
         {{tap(), Phase::expanded, Mode::expanded},
          {reset(), Phase::idle, Mode::idle},
          {enter(), Phase::idle, Mode::idle},
          {reset(), Phase::idle, Mode::idle},
          {wait(1s), Phase::idle, Mode::idle}},
         {line("idle", "expanded")}},
        {"setExpanded(false) closes user phases only; setExpanded(true) opens from any",
         0.4,
         false,
         4.0,
         {{setExpanded(false), Phase::idle, Mode::idle},
          {liveActivity(true), Phase::liveActivity, Mode::music},
          {setExpanded(false), Phase::liveActivity, Mode::music},
          {tap(), Phase::liveActivity, Mode::music},
          {setExpanded(true), Phase::expanded, Mode::expanded},
          {liveActivity(false), Phase::expanded, Mode::expanded},
          {go(Phase::interactive), Phase::interactive, Mode::expanded},
          {setExpanded(false), Phase::idle, Mode::idle}},
         {line("idle", "liveActivity"), line("liveActivity", "expanded"),
          line("expanded", "interactive"), line("interactive", "idle")}},
        {"toggle opens any phase that the user did not expand",
         0.4,
         false,
         4.0,
         {{go(Phase::multiple), Phase::multiple, Mode::multiple},
          {toggle(), Phase::expanded, Mode::expanded},
          {toggle(), Phase::idle, Mode::idle},
          {liveActivity(true), Phase::liveActivity, Mode::music},
          {liveActivity(false), Phase::idle, Mode::idle}},
         {line("idle", "multiple"), line("multiple", "expanded"), line("expanded", "idle"),
          line("idle", "liveActivity"), line("liveActivity", "idle")}},
    };
}

} // namespace

TEST(IslandStateManager, EventSequencesGiveTheExpectedPhasesModesAndLog)
{
    for (const Scenario &scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        // A new capture per scenario, created before the rig, records every transition of that
        // scenario and keeps the scenarios' logs apart.
        test::LogCapture capture("norv.island");
        Rig rig(scenario.hoverDelay, scenario.reduceMotion, scenario.notificationDuration);
        int index = 0;
        for (const Step &step : scenario.steps) {
            // The step index and the scheduler time in the trace locate a failing step within its
            // scenario.
            SCOPED_TRACE(testing::Message()
                         << "step " << index++ << " at " << rig.scheduler.elapsed() << " ms");
            step.act(rig);
            // Comparing strings makes a failure print phase names rather than enum values.
            EXPECT_EQ(toString(rig.manager->phase()), toString(step.phase));
            EXPECT_EQ(toString(rig.manager->presentationMode()), toString(step.mode));
        }
        // The log is compared whole and in order, so a missing, extra or reordered transition
        // fails.
        EXPECT_EQ(capture.lines(), scenario.log);
    }
}

TEST(IslandStateManager, QueueAndOverrideWhilePresentationsRun)
{
    Rig rig(0.4, false, 4.0);
    IslandStateManager &m = *rig.manager;
    // The first presentation starts at once and is both the active one and the override; the other
    // two wait in order.
    m.enqueueNotification(Mode::headphones, 2.0);
    m.enqueueNotification(Mode::music, 3.0);
    m.enqueueNotification(Mode::notification);
    EXPECT_EQ(m.activeNotification(), Mode::headphones);
    EXPECT_EQ(m.presentationOverride(), Mode::headphones);
    EXPECT_EQ(m.notificationQueue(), (QList<Mode>{Mode::music, Mode::notification}));

    // reset drops the queue and the active presentation, and leaves no timer with the scheduler.
    m.reset();
    EXPECT_TRUE(m.notificationQueue().isEmpty());
    EXPECT_EQ(m.activeNotification(), std::nullopt);
    EXPECT_EQ(m.presentationOverride(), std::nullopt);
    EXPECT_EQ(rig.scheduler.pendingTimers(), 0u);
}

TEST(IslandStateManager, SamePhaseTransitionChangesNothingAndSignalsOnlyRealChanges)
{
    test::LogCapture capture("norv.island");
    Rig rig(0.4, false, 4.0);
    IslandStateManager &m = *rig.manager;
    QSignalSpy phaseSpy(&m, &IslandStateManager::phaseChanged);
    QSignalSpy modeSpy(&m, &IslandStateManager::presentationModeChanged);

    // None of these would change the phase from idle, so none may emit a signal.
    m.transition(Phase::idle);
    m.reset();
    m.setExpanded(false, IslandTransitionSource::tap);
    EXPECT_EQ(phaseSpy.count(), 0);
    EXPECT_EQ(modeSpy.count(), 0);

    // The repeated transition and a tap while already expanded add no second signal.
    m.transition(Phase::expanded);
    m.transition(Phase::expanded);
    m.openFromTap();
    EXPECT_EQ(phaseSpy.count(), 1);
    EXPECT_EQ(modeSpy.count(), 1);
    // interactive shows the same mode as expanded: a phase change without a mode change.
    m.transition(Phase::interactive);
    EXPECT_EQ(phaseSpy.count(), 2);
    EXPECT_EQ(modeSpy.count(), 1);
    EXPECT_EQ(capture.lines(),
              (QStringList{line("idle", "expanded"), line("expanded", "interactive")}));
}

TEST(IslandStateManager, SyncMultipleActivityPhaseOnlyLeavesMultipleForOneActivityOrNone)
{
    // Every phase is crossed with counts of 0, 1, 2 and 5, each on a fresh rig: only multiple with
    // at most one activity drops to idle.
    for (Phase start : kAllIslandInteractionPhases) {
        for (int count : {0, 1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << toString(start).toStdString() << " with " << count);
            Rig rig(0.4, false, 4.0);
            rig.manager->transition(start);
            rig.manager->syncMultipleActivityPhase(count);
            const Phase expected = (start == Phase::multiple && count <= 1) ? Phase::idle : start;
            EXPECT_EQ(rig.manager->phase(), expected);
        }
    }
}

TEST(IslandStateManager, HoverDelaysFollowTheSettingsAndReduceMotionAtTheTimeTheyStart)
{
    Rig rig(0.2, false, 4.0);
    IslandStateManager &m = *rig.manager;
    // A 0.2 s hover delay makes the peek appear after exactly 200 ms.
    m.hoverChanged(true, true);
    rig.scheduler.advance(200ms);
    ASSERT_EQ(m.phase(), Phase::hover);

    // Reduce motion switched on while peeking: the collapse that starts now uses 0.05 s.
    rig.reduce.set(true);
    m.hoverChanged(false, true);
    rig.scheduler.advance(50ms);
    EXPECT_EQ(m.phase(), Phase::idle);

    // An answer that goes away counts as motion allowed again.
    rig.reduce.set(std::nullopt);
    // Each delay is read when its timer starts: the new 1.0 s delay, with motion allowed, gives
    // 1000 ms, so the island is still idle at 999 ms.
    rig.settings.hoverDelaySeconds = 1.0;
    m.hoverChanged(true, true);
    rig.scheduler.advance(999ms);
    EXPECT_EQ(m.phase(), Phase::idle);
    rig.scheduler.advance(1ms);
    EXPECT_EQ(m.phase(), Phase::hover);
}

TEST(IslandStateManager, DestroyedManagerLeavesNoTimerBehind)
{
    test::ManualScheduler scheduler;
    DynamicIslandSettingsSnapshot settings;
    IslandAnimationPolicy policy([&] { return settings; });
    {
        // Leaves a hover timer and a presentation timer pending when the block ends.
        IslandStateManager manager(scheduler, policy, [] { return 4.0; });
        manager.hoverChanged(true, true);
        manager.enqueueNotification(Mode::notification);
    }
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    // Advancing after destruction would run any timer left behind against the destroyed manager.
    scheduler.advance(10s);
}

TEST(IslandStateManager, DelayConversionNeverGivesTheSchedulerNonsense)
{
    struct Case
    {
        double seconds;
        qint64 ms;
    };
    // Seconds round to milliseconds (0.26 → 260), and a tiny positive delay becomes 1 ms rather
    // than zero. Zero, negative and NaN give 0, while huge and infinite values are capped at 30
    // days, 2 592 000 000 ms.
    const Case cases[] = {{0.4, 400},
                          {0.26, 260},
                          {0.0005, 1},
                          {0, 0},
                          {-3, 0},
                          {std::nan(""), 0},
                          {1e300, 30LL * 24 * 3600 * 1000},
                          {std::numeric_limits<double>::infinity(), 30LL * 24 * 3600 * 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(IslandStateManager::delayFromSeconds(c.seconds).count(), c.ms);
    }
}
