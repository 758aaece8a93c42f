/*
 * Exercises the norv-reclaim helper and the LinuxReclaimExecutor that runs it. The helper tests
 * launch the built binary against a fixture directory tree given as its root. They then judge it
 * by exit status, by the key=value lines it prints and by the files it leaves in the tree. The
 * executor tests swap in small shell scripts, or a missing path, to check how each exit status and
 * output maps to a MemoryReclaimOutcome, and that the answer arrives later on the calling thread.
 * The last test drives MemoryReclaimService through a failing executor to check the memory figures
 * it still reports.
 */
#include "core/monitor/MemoryReclaimService.h"
#include "platform/linux/monitor/LinuxReclaimExecutor.h"
#include "support/TestSupport.h"
#include "unit/monitor/MonitorFakes.h"

#include "integration/monitor/FixtureTree.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::Tree;

namespace {

// Exit code and decoded stdout and stderr of one helper run.
struct HelperRun
{
    int status;
    QString out;
    QString err;
};

HelperRun runHelper(const QString &root)
{
    QProcess p;
    // --root points the helper at the fixture, so the proc and sys files it reads and writes are
    // the tree's copies, not the machine's.
    p.start(LinuxReclaimExecutor::findHelper(), {QStringLiteral("--root"), root});
    // Waits at most ten seconds; the streams read below hold whatever the helper wrote by then.
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The user service cgroup inside the fixture, relative to the tree root; the helper reports it as
// the part after sys/fs/cgroup.
const QString kSession =
    QStringLiteral("sys/fs/cgroup/user.slice/user-1000.slice/user@1000.service");

// Keeps only the step= lines, so a test can compare the exact sequence of reclaim requests while
// ignoring other output.
QStringList steps(const HelperRun &run)
{
    return run.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^step=")));
}

} // namespace

TEST(ReclaimHelper, AsksTheSessionCgroupForItsColdCacheInSteps)
{
    // Each helper test skips rather than fails when the binary was not built.
    if (LinuxReclaimExecutor::findHelper().isEmpty())
        GTEST_SKIP() << "norv-reclaim is not built";
    Tree tree("cgroup-v2");
    const HelperRun run = runHelper(tree.dir.path());
    // A captured tree does not shrink when written to, so the cgroup released nothing.
    EXPECT_EQ(run.status, 1) << qPrintable(run.err);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("cgroup=/user.slice/user-1000.slice/user@1000.service\n")));
    // inactive_file 600 MiB, memory.current 2 GiB: a quarter, 512 MiB, in two steps.
    EXPECT_EQ(steps(run), QStringList({QStringLiteral("step=268435456 done"),
                                       QStringLiteral("step=268435456 done")}));
    EXPECT_TRUE(run.out.contains(QStringLiteral("stop=finished\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("released=0\n")));
    // Each step asks for 268435456 bytes, 256 MiB, so two steps make the 512 MiB target; the file
    // holds the last request written.
    EXPECT_EQ(tree.read(kSession + QStringLiteral("/memory.reclaim")),
              QStringLiteral("268435456 swappiness=0"));
    // Nothing above the user's service manager, and no system-wide cache drop, even for root.
    EXPECT_EQ(tree.read(QStringLiteral("sys/fs/cgroup/user.slice/user-1000.slice/memory.reclaim")),
              QString());
    // drop_caches keeps its fixture value, so the helper never wrote there.
    EXPECT_EQ(tree.read(QStringLiteral("proc/sys/vm/drop_caches")), QStringLiteral("0"));
}

TEST(ReclaimHelper, HighMemoryPressureStopsBeforeTheFirstStep)
{
    if (LinuxReclaimExecutor::findHelper().isEmpty())
        GTEST_SKIP() << "norv-reclaim is not built";
    Tree tree("cgroup-v2");
    // Raised pressure averages, which the helper must read before any step and then stop.
    tree.write(QStringLiteral("proc/pressure/memory"),
               QStringLiteral("some avg10=25.00 avg60=8.00 avg300=2.00 total=99999\n"
                              "full avg10=3.00 avg60=1.00 avg300=0.20 total=9999"));
    const HelperRun run = runHelper(tree.dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(steps(run).isEmpty()) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("stop=pressure\n")));
    // memory.reclaim is expected empty, so no request was written.
    EXPECT_EQ(tree.read(kSession + QStringLiteral("/memory.reclaim")), QString());
}

TEST(ReclaimHelper, WritesNothingThroughASymbolicLinkOrADotDotPath)
{
    if (LinuxReclaimExecutor::findHelper().isEmpty())
        GTEST_SKIP() << "norv-reclaim is not built";
    // The victim lives outside the fixture tree, so any write that reaches it has left the root.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    // Replaces a tree file with a symbolic link to the victim.
    const auto plant = [&](Tree &tree, const QString &relative) {
        QFile::remove(tree.path(relative));
        QFile::link(victim, tree.path(relative));
    };
    // Each case breaks the path to the session cgroup in a different way.
    const struct
    {
        const char *what;
        std::function<void(Tree &)> prepare;
    } cases[] = {
        {"memory.reclaim is a link",
         [&](Tree &t) { plant(t, kSession + QStringLiteral("/memory.reclaim")); }},
        {"memory.current is a link",
         [&](Tree &t) { plant(t, kSession + QStringLiteral("/memory.current")); }},
        {"a cgroup directory on the way is a link",
         [&](Tree &t) {
             // Moves the real slice aside and links its old name to it, so the path runs through a
             // linked directory while every file still exists.
             QDir(t.path(QStringLiteral("sys/fs/cgroup")))
                 .rename(QStringLiteral("user.slice"), QStringLiteral("elsewhere"));
             QFile::link(t.path(QStringLiteral("sys/fs/cgroup/elsewhere")),
                         t.path(QStringLiteral("sys/fs/cgroup/user.slice")));
         }},
        {"the cgroup path climbs out with ..",
         [&](Tree &t) {
             // The cgroup path read from proc/self/cgroup has enough .. components to climb past
             // sys/fs/cgroup.
             t.write(QStringLiteral("proc/self/cgroup"),
                     QStringLiteral("0::/user.slice/user-1000.slice/../../../../outside"));
         }},
    };
    for (const auto &c : cases) {
        {
            // Refilled before each case, so each check compares against known content.
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("precious\n");
        }
        Tree tree("cgroup-v2");
        // Where an older helper dropped caches through this path, a link made it write anywhere.
        plant(tree, QStringLiteral("proc/sys/vm/drop_caches"));
        c.prepare(tree);
        const HelperRun run = runHelper(tree.dir.path());
        // Status 4 is the helper's refusal of the path; no step may run before it refuses.
        EXPECT_EQ(run.status, 4) << c.what << ": " << qPrintable(run.err);
        EXPECT_TRUE(steps(run).isEmpty()) << c.what;
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("precious\n")) << c.what;
    }
}

TEST(ReclaimHelper, NoWayToReclaimIsAClearFailure)
{
    if (LinuxReclaimExecutor::findHelper().isEmpty())
        GTEST_SKIP() << "norv-reclaim is not built";
    // Each fixture lacks one requirement: a cgroup v1 tree gives status 2, a v2 tree without
    // memory.reclaim gives 3, and stderr must name what is missing.
    const struct
    {
        const char *tree;
        int status;
        const char *message;
    } cases[] = {
        {"cgroup-v1", 2, "cgroup v1"},
        {"cgroup-v2-noreclaim", 3, "memory.reclaim"},
    };
    for (const auto &c : cases) {
        Tree tree(c.tree);
        const HelperRun run = runHelper(tree.dir.path());
        EXPECT_EQ(run.status, c.status) << c.tree;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << qPrintable(run.err);
    }
}

TEST(LinuxReclaimExecutor, RunsTheToolOffTheMainThreadAndReportsItsOutcome)
{
    QTemporaryDir dir;
    // Writes an sh script into the temp folder; owner read and execute bits are enough to run it.
    const auto script = [&](const char *name, const char *body) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("#!/bin/sh\n") + body + '\n');
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path;
    };
    // Status 0 with released= maps to released with that byte count; 0 without output and 1 map to
    // nothingReleased; 2 and 3 to their own statuses; 4, a kill by signal and a missing tool map
    // to failed with 0 bytes, even when released=5 was printed.
    const struct
    {
        QString tool;
        MemoryReclaimOutcome outcome;
    } cases[] = {
        {script("released", "echo step=268435456 done; echo released=314572800; exit 0"),
         {MemoryReclaimStatus::released, 314572800}},
        {script("nothing", "echo stop=pressure; echo released=0; exit 1"),
         {MemoryReclaimStatus::nothingReleased, 0}},
        {script("silent", "exit 0"), {MemoryReclaimStatus::nothingReleased, 0}},
        {script("v1", "echo no cgroup v2 >&2; exit 2"), {MemoryReclaimStatus::noCgroupV2, 0}},
        {script("old", "exit 3"), {MemoryReclaimStatus::noReclaimInterface, 0}},
        {script("unsafe", "echo released=5; exit 4"), {MemoryReclaimStatus::failed, 0}},
        {script("crash", "kill -9 $$"), {MemoryReclaimStatus::failed, 0}},
        {QStringLiteral("/nonexistent/norv-reclaim"), {MemoryReclaimStatus::failed, 0}},
    };
    for (const auto &c : cases) {
        LinuxReclaimExecutor executor(c.tool);
        // Filled only by the callback, so an empty value right after the call shows the work is
        // deferred.
        std::optional<MemoryReclaimOutcome> result;
        Qt::HANDLE thread = nullptr;
        executor.reclaimInactiveMemory([&](MemoryReclaimOutcome outcome) {
            result = outcome;
            thread = QThread::currentThreadId();
        });
        EXPECT_FALSE(result) << "never answers synchronously";
        // Pumps the event loop until the callback runs; the result is delivered through queued
        // events.
        ASSERT_TRUE(norv::test::processEventsUntil([&] { return result.has_value(); }))
            << qPrintable(c.tool);
        EXPECT_EQ(*result, c.outcome) << qPrintable(c.tool);
        // The callback must run on the thread that called reclaimInactiveMemory.
        EXPECT_EQ(thread, QThread::currentThreadId()) << "the answer comes back on the main thread";
    }
}

TEST(LinuxReclaimExecutor, FailedToolGivesAResultWithNothingReclaimed)
{
    LinuxReclaimExecutor executor(QStringLiteral("/nonexistent/norv-reclaim"));
    norv::test::ManualScheduler scheduler;
    norv::test::ManualClock clock{QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
    // Each call of the first callback lowers usedBytes by 100; the expected 800 before and 700
    // after mean one call precedes each snapshot: 900, 800, 700.
    quint64 usedBytes = 900;
    MemoryReclaimService service(executor,
                                 {[&] { usedBytes -= 100; },
                                  [&] {
                                      MemorySnapshot m;
                                      m.totalBytes = 1000;
                                      m.usedBytes = usedBytes;
                                      return m;
                                  }},
                                 scheduler, clock);
    std::optional<MemoryReclaimResult> result;
    bool done = false;
    service.reclaimNow(true, [&](auto r) {
        result = r;
        done = true;
    });
    // The failure still completes through the callback, once events are processed.
    ASSERT_TRUE(norv::test::processEventsUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, MemoryReclaimStatus::failed);
    // Nothing reclaimed because the tool could not start, while usage before and after still comes
    // from the snapshot callback.
    EXPECT_EQ(result->reclaimedBytes, 0);
    EXPECT_EQ(result->usedBeforeBytes, 800u);
    EXPECT_EQ(result->usedAfterBytes, 700u);
}
