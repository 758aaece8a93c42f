/*
 * Tests MemoryReclaimPolicy's threshold checks and MemoryReclaimService's reclaim runs, using a
 * fake executor, a manual scheduler and clock, and a recording diagnostics sink. A reclaim samples
 * memory before and after the executor's run. It records the drop in used bytes, the bytes the
 * outcome says were released, or a reason when reclaim is unavailable. One result goes to the
 * caller's callback, the finished hook and a diagnostics event. Automatic reclaims come from
 * threshold crossings, spaced 60 s after the last automatic one ends, and from an interval timer;
 * a master switch blocks every path, and only one reclaim runs at a time.
 */
#include "core/monitor/MemoryReclaimService.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"
#include "unit/monitor/MonitorFakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;
using namespace std::chrono_literals;

namespace {

// The total defaults to 100 GiB, so used(90ULL << 30) is 90 %.
MemorySnapshot used(quint64 usedBytes, quint64 totalBytes = 100ULL << 30)
{
    MemorySnapshot m;
    m.totalBytes = totalBytes;
    m.usedBytes = usedBytes;
    return m;
}

struct Rig
{
    FakeExecutor executor;
    ManualScheduler scheduler;
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
    MemorySnapshot current = used(90ULL << 30);
    // Counts calls to the service's first callback; the tests expect one sample before and one
    // after a reclaim.
    int samples = 0;
    // Read live through the settings provider, so tests can change it after the service exists and
    // the next decision sees the change.
    MemoryReclaimSettings settings = MemoryReclaimService::builtInSettings();
    QList<MemoryReclaimResult> finished;
    RecordingDiagnosticsSink diagnostics;
    // Declared after every member its lambdas and references use, so all of those are constructed
    // first.
    MemoryReclaimService service{executor,
                                 {[this] { ++samples; }, [this] { return current; }},
                                 scheduler,
                                 clock,
                                 &diagnostics};
    Rig()
    {
        settings.autoReclaimEnabled = true;
        service.setSettingsProvider([this] { return settings; });
        service.setOnReclaimFinished([this](const MemoryReclaimResult &r) { finished.append(r); });
    }
};

} // namespace

TEST(MemoryReclaimPolicy, ThresholdsAreInclusive)
{
    MemoryReclaimSettings percent = MemoryReclaimService::builtInSettings();
    percent.autoReclaimEnabled = true;
    MemoryReclaimSettings gigabytes = percent;
    gigabytes.thresholdUnit = MemoryThresholdUnit::gigabytes;
    const struct
    {
        const char *what;
        MemoryReclaimSettings settings;
        MemorySnapshot memory;
        // With built-in settings the edge is 80 % of the total or, in gigabytes, 12 GiB, and
        // reaching it counts as over.
        bool over;
    } cases[] = {
        {"exactly 80 %", percent, used(80, 100), true},
        {"79.9 %", percent, used(799, 1000), false},
        {"exactly 12 GiB", gigabytes, used(12ULL << 30), true},
        {"one byte under 12 GiB", gigabytes, used((12ULL << 30) - 1), false},
        {"no physical total", percent, used(50, 0), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MemoryReclaimPolicy::overThreshold(c.settings, c.memory), c.over) << c.what;
        EXPECT_EQ(MemoryReclaimPolicy::shouldReclaim(c.settings, c.memory), c.over) << c.what;
    }

    MemoryReclaimSettings manualOnly = percent;
    manualOnly.autoReclaimEnabled = false;
    // shouldReclaim also needs the automatic switch; isOverThreshold needs only the master
    // reclaimEnabled switch.
    EXPECT_FALSE(MemoryReclaimPolicy::shouldReclaim(manualOnly, used(90, 100)));
    EXPECT_TRUE(MemoryReclaimPolicy::isOverThreshold(manualOnly, used(90, 100)));
    manualOnly.reclaimEnabled = false;
    EXPECT_FALSE(MemoryReclaimPolicy::isOverThreshold(manualOnly, used(90, 100)));
}

TEST(MemoryReclaimPolicy, UnitRawValuesAndStoredSettings)
{
    EXPECT_EQ(toString(MemoryThresholdUnit::gigabytes), QStringLiteral("gigabytes"));
    EXPECT_EQ(enumFromString<MemoryThresholdUnit>(QStringLiteral("percent")),
              MemoryThresholdUnit::percent);
    // Parsing is case-sensitive, and an empty string gives nullopt.
    EXPECT_FALSE(enumFromString<MemoryThresholdUnit>(QStringLiteral("Gigabytes")));
    EXPECT_FALSE(enumFromString<MemoryThresholdUnit>(QString()));

    for (const char *stored : {"", "GB", "percent"}) {
        MemoryReclaimSettingsSnapshot snapshot;
        snapshot.thresholdUnit = QLatin1String(stored);
        snapshot.intervalMinutes = 0;
        const MemoryReclaimSettings s = snapshot.toReclaimSettings();
        // Empty or unknown stored units fall back to percent, and an interval of 0 is raised to 1
        // minute.
        EXPECT_EQ(s.thresholdUnit, MemoryThresholdUnit::percent) << stored;
        EXPECT_EQ(s.intervalMinutes, 1);
    }
}

TEST(MemoryReclaimService, ReclaimRecordsTheDropInUsedMemory)
{
    Rig rig;
    QSignalSpy busy(&rig.service, &MemoryReclaimService::isReclaimingChanged);
    std::optional<MemoryReclaimResult> returned;
    bool returnedCalled = false;
    rig.service.reclaimNow(true, [&](std::optional<MemoryReclaimResult> r) {
        returned = r;
        returnedCalled = true;
    });
    EXPECT_TRUE(rig.service.isReclaiming());
    // Used memory is sampled when the reclaim starts, before the executor finishes.
    EXPECT_EQ(rig.samples, 1);
    rig.current = used(70ULL << 30);
    // Used memory drops from 90 to 70 GiB while the tool runs, so 20 GiB is recorded as reclaimed.
    rig.executor.finish(true);

    ASSERT_TRUE(returnedCalled);
    ASSERT_TRUE(returned);
    EXPECT_EQ(returned->reclaimedBytes, qint64(20ULL << 30));
    EXPECT_EQ(returned->usedBeforeBytes, 90ULL << 30);
    EXPECT_EQ(returned->usedAfterBytes, 70ULL << 30);
    EXPECT_TRUE(returned->triggeredByUser);
    EXPECT_EQ(returned->timestamp, rig.clock.now());
    EXPECT_EQ(rig.samples, 2);
    EXPECT_FALSE(rig.service.isReclaiming());
    // isReclaimingChanged fires once on start and once on finish.
    EXPECT_EQ(busy.size(), 2);
    EXPECT_EQ(rig.finished.size(), 1);
    EXPECT_FALSE(rig.service.lastAutomaticReclaimDate()) << "a user reclaim is not automatic";
}

TEST(MemoryReclaimService, GrowthOrAFailedToolGivesZero)
{
    for (const bool toolSucceeded : {true, false}) {
        Rig rig;
        rig.service.reclaimNow(false);
        // On success, used memory grew to 95 GiB; on failure, it fell to 10 GiB. Both record 0
        // reclaimed.
        rig.current = toolSucceeded ? used(95ULL << 30) : used(10ULL << 30);
        rig.executor.finish(toolSucceeded);
        ASSERT_TRUE(rig.service.lastResult());
        EXPECT_EQ(rig.service.lastResult()->reclaimedBytes, 0) << toolSucceeded;
        EXPECT_EQ(rig.finished.size(), 1) << "a failed reclaim is still reported";
    }
}

TEST(MemoryReclaimService, ResultKeepsWhatTheCgroupReleasedBesideTheDropInUsedMemory)
{
    // Dropped cache barely moves used memory: the cgroup's own figure is kept apart from it, and
    // a tool that could not reclaim gives neither figure but a reason.
    const struct
    {
        MemoryReclaimOutcome outcome;
        qint64 released, reclaimed;
        const char *reason;
        const char *diagnosticsKey;
    } cases[] = {
        {{MemoryReclaimStatus::released, 300LL << 20},
         300LL << 20,
         1LL << 20,
         "",
         "diag.event.reclaimFinished.user"},
        {{MemoryReclaimStatus::nothingReleased, 0},
         0,
         1LL << 20,
         "",
         "diag.event.reclaimFinished.user"},
        {{MemoryReclaimStatus::noCgroupV2, 0},
         0,
         0,
         "memory.reclaim.unavailable.cgroupV2",
         "diag.event.reclaimUnsupported"},
        {{MemoryReclaimStatus::noReclaimInterface, 0},
         0,
         0,
         "memory.reclaim.unavailable.interface",
         "diag.event.reclaimUnsupported"},
        {{MemoryReclaimStatus::failed, 5},
         0,
         0,
         "memory.reclaim.failed",
         "diag.event.reclaimFailed"},
    };
    for (const auto &c : cases) {
        Rig rig;
        rig.service.reclaimNow(true);
        // Used memory ends 1 MiB lower, which becomes the reclaimed figure whenever the tool ran;
        // releasedBytes comes from the outcome instead.
        rig.current = used((90ULL << 30) - (1ULL << 20));
        rig.executor.finish(c.outcome);
        ASSERT_TRUE(rig.service.lastResult());
        const MemoryReclaimResult r = *rig.service.lastResult();
        EXPECT_EQ(r.status, c.outcome.status) << c.reason;
        EXPECT_EQ(r.releasedBytes, c.released) << c.reason;
        EXPECT_EQ(r.reclaimedBytes, c.reclaimed) << c.reason;
        EXPECT_EQ(r.unavailableReasonKey(), QLatin1String(c.reason));
        EXPECT_EQ(rig.finished.size(), 1) << "every outcome is reported";
        const auto events = rig.diagnostics.events();
        ASSERT_EQ(events.size(), 1) << c.reason;
        EXPECT_EQ(events.at(0).key, QLatin1String(c.diagnosticsKey));
        EXPECT_EQ(events.at(0).category, NorvLogCategory::monitor);
        // Only a released outcome carries its byte count as the event's first argument.
        if (c.outcome.status == MemoryReclaimStatus::released) {
            EXPECT_EQ(events.at(0).arguments.at(0).value<DiagnosticsBytes>().bytes, c.released);
        }
    }
}

TEST(MemoryReclaimService, MasterSwitchOffBlocksEveryPath)
{
    Rig rig;
    rig.service.reclaimNow(true);
    rig.executor.finish(true);
    const auto previous = rig.service.lastResult();
    rig.settings.reclaimEnabled = false;

    std::optional<MemoryReclaimResult> returned;
    // With the master switch off, the callback still gets the previous result and nothing reaches
    // the executor.
    rig.service.reclaimNow(true, [&](auto r) { returned = r; });
    rig.service.evaluateThreshold(used(99ULL << 30));
    rig.service.syncAutoTimer(true, 1);
    rig.scheduler.advance(61s);
    // Only the first reclaim, made before the switch went off, ever ran.
    EXPECT_EQ(rig.executor.runs, 1);
    EXPECT_EQ(returned, previous);
    EXPECT_EQ(rig.service.lastResult(), previous);
}

TEST(MemoryReclaimService, ThresholdPathIsSpacedSixtySecondsFromTheLastAutomaticReclaim)
{
    Rig rig;
    rig.service.evaluateThreshold(used(95ULL << 30));
    ASSERT_EQ(rig.executor.runs, 1);
    rig.scheduler.advance(5s);
    rig.executor.finish(true); // the automatic reclaim ends at t = 5
    EXPECT_TRUE(rig.service.lastAutomaticReclaimDate());

    // Crossings at 30 s and at 59.9 s after that end start nothing.
    rig.scheduler.advance(30s);
    rig.service.evaluateThreshold(used(95ULL << 30));
    rig.scheduler.advance(29900ms);
    rig.service.evaluateThreshold(used(95ULL << 30));
    EXPECT_EQ(rig.executor.runs, 1) << "crossings within 60 s of the end start nothing";

    // Exactly 60 s after the last automatic reclaim ended, a crossing starts one.
    rig.scheduler.advance(100ms);
    rig.service.evaluateThreshold(used(95ULL << 30));
    EXPECT_EQ(rig.executor.runs, 2);
    rig.executor.finish(true);

    // A user reclaim does not move the spacing.
    rig.scheduler.advance(60s);
    rig.service.reclaimNow(true);
    rig.executor.finish(true);
    rig.service.evaluateThreshold(used(95ULL << 30));
    // The user reclaim is run 3 and the crossing right after it is run 4, because the spacing
    // counts only from automatic reclaims.
    EXPECT_EQ(rig.executor.runs, 4);
}

TEST(MemoryReclaimService, ThresholdPathNeedsAutomaticSwitchAndCrossing)
{
    Rig rig;
    rig.service.evaluateThreshold(used(10ULL << 30));
    rig.settings.autoReclaimEnabled = false;
    // The first call is under threshold; the second is over, but the automatic switch is now off.
    rig.service.evaluateThreshold(used(95ULL << 30));
    EXPECT_EQ(rig.executor.runs, 0);
}

TEST(MemoryReclaimService, OnlyOneReclaimAtATime)
{
    Rig rig;
    rig.service.evaluateThreshold(used(95ULL << 30));
    std::optional<MemoryReclaimResult> returned = MemoryReclaimResult{};
    // Asked while the automatic reclaim runs, the service calls back at once with the previous
    // result and starts nothing.
    rig.service.reclaimNow(true, [&](auto r) { returned = r; });
    EXPECT_EQ(rig.executor.runs, 1);
    EXPECT_FALSE(returned) << "the busy service returns the previous result: none";
    rig.executor.finish(true);
    // The only result recorded is the automatic one.
    EXPECT_FALSE(rig.service.lastResult()->triggeredByUser);
}

TEST(MemoryReclaimService, AutoTimerTicksStartUnforcedReclaims)
{
    Rig rig;
    // An interval of 0, or a disabled switch, leaves no timer.
    rig.service.syncAutoTimer(true, 0);
    EXPECT_FALSE(rig.service.hasAutoTimer());
    rig.service.syncAutoTimer(false, 5);
    EXPECT_FALSE(rig.service.hasAutoTimer());

    rig.service.syncAutoTimer(true, 2);
    rig.service.syncAutoTimer(true, 2);
    // Syncing twice with the same values keeps one timer.
    EXPECT_EQ(rig.scheduler.pendingTimers(), 1u);
    rig.current = used(10ULL << 30); // under threshold: the tick does nothing
    // The timer ticks every 2 minutes, and each tick reclaims only if the current reading is over
    // threshold.
    rig.scheduler.advance(120s);
    EXPECT_EQ(rig.executor.runs, 0);
    rig.current = used(95ULL << 30);
    rig.scheduler.advance(120s);
    EXPECT_EQ(rig.executor.runs, 1);
    rig.executor.finish(true);

    // Disabling removes the pending timer.
    rig.service.syncAutoTimer(false, 0);
    EXPECT_EQ(rig.scheduler.pendingTimers(), 0u);
}
