#include "core/monitor/MemoryReclaimService.h"
#include "platform/linux/monitor/LinuxReclaimExecutor.h"
#include "support/TestSupport.h"
#include "unit/monitor/MonitorFakes.h"

#include "integration/monitor/FixtureTree.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::Tree;

namespace {

struct HelperRun
{
    int status;
    QString stderrText;
};

HelperRun runHelper(const QString &root)
{
    QProcess p;
    p.start(LinuxReclaimExecutor::findHelper(), {QStringLiteral("--root"), root});
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(ReclaimHelper, AsksTheHighestWritableCgroupOfItsOwnSubtree)
{
    if (LinuxReclaimExecutor::findHelper().isEmpty())
        GTEST_SKIP() << "norv-reclaim is not built";
    Tree tree("cgroup-v2");
    const HelperRun run = runHelper(tree.dir.path());
    EXPECT_EQ(run.status, 0) << qPrintable(run.stderrText);
    // Every level is writable for root; the walk stops at the top of the tree it belongs to.
    EXPECT_EQ(tree.read(QStringLiteral("sys/fs/cgroup/user.slice/user-1000.slice/memory.reclaim")),
              QStringLiteral("3221225472"));
    EXPECT_EQ(tree.read(QStringLiteral(
                  "sys/fs/cgroup/user.slice/user-1000.slice/user@1000.service/memory.reclaim")),
              QString());
}

TEST(ReclaimHelper, NoWayToReclaimIsAClearFailure)
{
    if (LinuxReclaimExecutor::findHelper().isEmpty())
        GTEST_SKIP() << "norv-reclaim is not built";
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
        EXPECT_TRUE(run.stderrText.contains(QLatin1String(c.message)))
            << qPrintable(run.stderrText);
    }
}

TEST(LinuxReclaimExecutor, RunsTheToolOffTheMainThreadAndReportsItsStatus)
{
    const struct
    {
        const char *tool;
        bool succeeded;
    } cases[] = {{"/bin/true", true}, {"/bin/false", false}, {"/nonexistent/norv-reclaim", false}};
    for (const auto &c : cases) {
        LinuxReclaimExecutor executor(QLatin1String(c.tool));
        std::optional<bool> result;
        Qt::HANDLE thread = nullptr;
        executor.reclaimInactiveMemory([&](bool ok) {
            result = ok;
            thread = QThread::currentThreadId();
        });
        EXPECT_FALSE(result) << "never answers synchronously";
        ASSERT_TRUE(norv::test::processEventsUntil([&] { return result.has_value(); })) << c.tool;
        EXPECT_EQ(*result, c.succeeded) << c.tool;
        EXPECT_EQ(thread, QThread::currentThreadId()) << "the answer comes back on the main thread";
    }
}

TEST(LinuxReclaimExecutor, FailedToolGivesAResultWithNothingReclaimed)
{
    LinuxReclaimExecutor executor(QStringLiteral("/bin/false"));
    norv::test::ManualScheduler scheduler;
    norv::test::ManualClock clock{QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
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
    ASSERT_TRUE(norv::test::processEventsUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reclaimedBytes, 0);
    EXPECT_EQ(result->usedBeforeBytes, 800u);
    EXPECT_EQ(result->usedAfterBytes, 700u);
}
