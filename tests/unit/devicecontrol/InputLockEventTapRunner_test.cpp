/*
 * Tests the thread that owns the event tap for a lock, using the fake tap factory and a recording
 * sink. Each start() returns a run number and replaces any earlier run; the tests check that only
 * the newest run is ever installed or holding devices, that stop() ends a run within one slice,
 * and that failures reach the sink once, with the tap key, and only for runs still current.
 */
#include "unit/devicecontrol/DeviceControlFakes.h"

#include "core/devicecontrol/InputLockEventTapRunner.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using namespace std::chrono_literals;
using devicetest::FakeTapFactory;
using devicetest::RecordingSink;

// Polls every 5 ms until `done` holds or the deadline passes, then asks `done` once more, so a
// condition that turns true on the last sleep still counts.
template <typename Pred> bool waitFor(Pred done, std::chrono::milliseconds timeout = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return done();
}

class TapRunnerTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeTapFactory> taps = std::make_shared<FakeTapFactory>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    test::ManualClock clock;
    // Declared after `taps` and `clock` because it is built from them; as the last member it is
    // also destroyed first, so its threads end before the factory and clock go.
    InputLockEventTapRunner runner{taps, clock};

    quint64 installedRun() const
    {
        // The sink's callbacks take this mutex when they set or clear `current`, so it is read
        // under the same lock.
        std::lock_guard lock(sink->mutex);
        return sink->current;
    }
};

TEST_F(TapRunnerTest, QuickRestartsLeaveOnlyTheNewestRun)
{
    runner.start(InputLockMode::keyboard, sink);
    runner.start(InputLockMode::keyboard, sink);
    const quint64 last = runner.start(InputLockMode::trackpad, sink);

    // Three quick starts: only the third run may end up installed, and the runner must have
    // dropped the other two.
    ASSERT_TRUE(waitFor([&] { return installedRun() == last && runner.liveRuns() == 1; }));
    // The older runs' threads are gone; the newest goes through a few slices before anything is
    // looked at again.
    ASSERT_TRUE(taps->waitForTicks(3, 30s));
    EXPECT_EQ(installedRun(), last);
    EXPECT_EQ(runner.liveRuns(), 1);
    const FakeTapFactory::Counters counters = taps->counters();
    EXPECT_EQ(counters.openNow, 1);
    // The factory counts open taps, so any moment when an older run still held the devices while
    // the newest opened shows up as a maximum of 2 or more.
    EXPECT_EQ(counters.maxOpenAtOnce, 1) << "two runs held the devices at once";

    runner.stop();
    ASSERT_TRUE(runner.waitUntilIdle(2s));
    // Stopping removes the last run, which clears `current` because the removed run matches it.
    EXPECT_EQ(installedRun(), 0u);
    EXPECT_EQ(taps->counters().openNow, 0);
    std::lock_guard lock(sink->mutex);
    EXPECT_TRUE(sink->failures.empty());
}

TEST_F(TapRunnerTest, RestartWhileTheOldRunIsInItsSliceNeverClearsTheNewTap)
{
    const quint64 first = runner.start(InputLockMode::keyboard, sink);
    ASSERT_TRUE(waitFor([&] { return installedRun() == first; }));
    const quint64 second = runner.start(InputLockMode::keyboard, sink);
    ASSERT_TRUE(waitFor([&] { return installedRun() == second && runner.liveRuns() == 1; }));
    std::lock_guard lock(sink->mutex);
    // RecordingSink clears `current` only when the removed run matches it, so this checks that the
    // first run's removal came for the first run alone and the second stays installed.
    EXPECT_EQ(sink->removed, std::vector<quint64>{first});
}

TEST_F(TapRunnerTest, StopEndsARunWithinOneSlice)
{
    runner.start(InputLockMode::keyboard, sink);
    ASSERT_TRUE(waitFor([&] { return installedRun() != 0; }));
    runner.stop();
    // Counted in slices, not milliseconds: the run may finish the slice it is in (a look at
    // Super follows each slice), but starts no other.
    const int ticksAtStop = taps->counters().ticks;
    ASSERT_TRUE(runner.waitUntilIdle(30s));
    // The fake's pump sleeps a whole slice and a look at Super follows each one, so at most one
    // more tick means no new slice started after stop().
    EXPECT_LE(taps->counters().ticks - ticksAtStop, 1);
    EXPECT_EQ(taps->counters().closed, 1);
}

TEST_F(TapRunnerTest, ReleasedSinkCreatesNoTapAndReportsNothing)
{
    std::weak_ptr<RecordingSink> gone = sink;
    sink.reset();
    // The runner takes the sink as a weak pointer; one that has already expired leads to no tap
    // being created at all.
    runner.start(InputLockMode::keyboard, gone);
    ASSERT_TRUE(runner.waitUntilIdle(2s));
    EXPECT_EQ(taps->counters().created, 0);
}

TEST_F(TapRunnerTest, FailureIsReportedOnceWithTheTapKey)
{
    struct Case
    {
        const char *what;
        bool failOpen;
        bool failPump;
    };
    // Each case gets its own factory, sink and runner so counters and failures never carry over.
    // The fake gives different error texts for open and pump, yet both must report the same key.
    for (const Case c : {Case{"open", true, false}, Case{"pump", false, true}}) {
        SCOPED_TRACE(c.what);
        auto failingTaps = std::make_shared<FakeTapFactory>();
        failingTaps->failOpen = c.failOpen;
        failingTaps->failPump = c.failPump;
        auto failingSink = std::make_shared<RecordingSink>();
        InputLockEventTapRunner failing(failingTaps, clock);
        const quint64 run = failing.start(InputLockMode::keyboard, failingSink);
        ASSERT_TRUE(failing.waitUntilIdle(2s));
        std::lock_guard lock(failingSink->mutex);
        ASSERT_EQ(failingSink->failures.size(), 1u);
        EXPECT_EQ(failingSink->failures[0],
                  std::make_pair(run, QStringLiteral("device.tap.failed")));
        EXPECT_EQ(failingSink->current, 0u);
        EXPECT_EQ(failingTaps->counters().openNow, 0);
    }
}

TEST_F(TapRunnerTest, RunStoppedBeforeItsFailureReportsNothing)
{
    taps->failOpen = true;
    taps->openWaitsForGate = true;
    runner.start(InputLockMode::keyboard, sink);
    ASSERT_TRUE(waitFor([&] { return taps->counters().created == 1; }));
    runner.stop();
    // The fake's open() blocks until the gate opens, so stop() lands while the run is inside
    // open(); the failure that follows belongs to a stopped run and must not be reported.
    taps->openGate();
    ASSERT_TRUE(runner.waitUntilIdle(2s));
    std::lock_guard lock(sink->mutex);
    EXPECT_TRUE(sink->failures.empty());
}

TEST_F(TapRunnerTest, NoFactoryEndsAsAFailure)
{
    // Without a factory, start() still hands out a run number, and that run ends with exactly one
    // failure.
    InputLockEventTapRunner bare(nullptr, clock);
    const quint64 run = bare.start(InputLockMode::trackpad, sink);
    ASSERT_TRUE(bare.waitUntilIdle(2s));
    std::lock_guard lock(sink->mutex);
    ASSERT_EQ(sink->failures.size(), 1u);
    EXPECT_EQ(sink->failures[0].first, run);
}

} // namespace
} // namespace norv
