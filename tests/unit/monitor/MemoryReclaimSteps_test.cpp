/*
 * Checks the planner that cuts a request to reclaim cold file cache into bounded writes. It also
 * checks the parsers for memory.stat, PSI, /proc/self/cgroup and mountinfo texts, and the list of
 * cgroups a run may target. MemoryReclaimSteps::run is driven by two lambdas: one hands out a
 * scripted pressure reading per step, and the other records each requested byte count and returns
 * a scripted outcome. Each table case therefore compares the steps the run reports with the writes
 * it actually asked for, and then checks the size caps on those writes.
 */
#include "core/monitor/MemoryReclaimSteps.h"

#include <gtest/gtest.h>

#include <numeric>

using norv::MemoryReclaimSteps;
using Outcome = MemoryReclaimSteps::StepOutcome;
using Stop = MemoryReclaimSteps::Stop;

namespace {

constexpr std::uint64_t MiB = 1ULL << 20;
constexpr std::uint64_t GiB = 1ULL << 30;

// Builds an expected step list of n equal sizes, such as the sixteen 256 MiB writes for a 4 GiB
// budget.
std::vector<std::uint64_t> repeated(std::size_t n, std::uint64_t value)
{
    return std::vector<std::uint64_t>(n, value);
}

} // namespace

TEST(MemoryReclaimSteps, AsksForTheColdFileCacheInBoundedSteps)
{
    // An empty optional stands for a pressure file that could not be read.
    const std::optional<double> unreadable;
    // The budget is the smaller of inactiveFile and a quarter of current, handed out in steps of
    // at most 256 MiB. For 600 MiB cold against a 1 GiB quarter, that gives 256, 256 and 88. For a
    // current of 3, the quarter is 0, so nothing is cold. Pressure is read before every write, and
    // only a reading strictly above 10 stops the run. With 2 GiB cold and readings 0.4, 9.9 and
    // 12.0, two writes happen before the third reading stops it.
    const struct
    {
        const char *what;
        std::uint64_t inactiveFile, current;
        /** One reading per step; the last one repeats. */
        std::vector<std::optional<double>> pressure;
        /** One answer per step; `done` after the list. */
        std::vector<Outcome> answers;
        // Every listed step is expected to be written, including the write that was refused or
        // failed and so ended the run.
        std::vector<std::uint64_t> steps;
        Stop stop;
    } cases[] = {
        {"a quarter of memory.current caps",
         1 * GiB,
         2 * GiB,
         {0.4},
         {},
         {256 * MiB, 256 * MiB},
         Stop::finished},
        {"inactive_file caps", 100 * MiB, 8 * GiB, {0.0}, {}, {100 * MiB}, Stop::finished},
        {"the last step takes the remainder",
         600 * MiB,
         4 * GiB,
         {0.0},
         {},
         {256 * MiB, 256 * MiB, 88 * MiB},
         Stop::finished},
        {"a big cache is never asked for in one write",
         10 * GiB,
         16 * GiB,
         {0.0},
         {},
         repeated(16, 256 * MiB),
         Stop::finished},
        {"no inactive file cache", 0, 4 * GiB, {0.0}, {}, {}, Stop::nothingCold},
        {"a cgroup too small for a quarter", 3, 3, {0.0}, {}, {}, Stop::nothingCold},
        {"pressure already above 10", 1 * GiB, 8 * GiB, {10.5}, {}, {}, Stop::pressure},
        {"pressure rising during the run",
         2 * GiB,
         8 * GiB,
         {0.4, 9.9, 12.0},
         {},
         {256 * MiB, 256 * MiB},
         Stop::pressure},
        {"exactly 10 is not above 10",
         512 * MiB,
         4 * GiB,
         {10.0},
         {},
         {256 * MiB, 256 * MiB},
         Stop::finished},
        {"no pressure reading (no PSI) leaves the byte limits",
         512 * MiB,
         4 * GiB,
         {unreadable},
         {},
         {256 * MiB, 256 * MiB},
         Stop::finished},
        {"the first refusal (EAGAIN) ends the run",
         1 * GiB,
         8 * GiB,
         {0.0},
         {Outcome::done, Outcome::refused},
         {256 * MiB, 256 * MiB},
         Stop::refused},
        {"a failed write ends the run",
         1 * GiB,
         8 * GiB,
         {0.0},
         {Outcome::failed},
         {256 * MiB},
         Stop::failed},
    };
    // Each case gets fresh counters, so reads and written never carry over from the previous case.
    for (const auto &c : cases) {
        std::size_t reads = 0;
        std::vector<std::uint64_t> written;
        // The pressure lambda is called once per step and clamps its index to the last entry, so a
        // single-entry list answers every step alike. The writer answers by write count from
        // answers and says done once the list runs out.
        const MemoryReclaimSteps::Run run = MemoryReclaimSteps::run(
            c.inactiveFile, c.current,
            [&] { return c.pressure[std::min(reads++, c.pressure.size() - 1)]; },
            [&](std::uint64_t bytes) {
                written.push_back(bytes);
                return written.size() <= c.answers.size() ? c.answers[written.size() - 1]
                                                          : Outcome::done;
            });
        EXPECT_EQ(run.steps, c.steps) << c.what;
        // Comparing the recorded writes with the planned steps shows that run never plans a step
        // without writing it.
        EXPECT_EQ(written, c.steps) << c.what << ": every planned step is one write";
        EXPECT_EQ(run.stop, c.stop) << c.what;

        // Whatever the case, the caps hold: never the whole memory.current, never more than the
        // cold file cache, never more than 256 MiB at once.
        const std::uint64_t total = std::accumulate(written.begin(), written.end(), 0ULL);
        // In the first case, the quarter of 2 GiB is 512 MiB, and the two 256 MiB writes total
        // exactly that.
        EXPECT_LE(total, c.current / 4) << c.what;
        EXPECT_LE(total, c.inactiveFile) << c.what;
        for (std::uint64_t step : written)
            EXPECT_LE(step, MemoryReclaimSteps::kMaxStepBytes) << c.what;
    }
}

TEST(MemoryReclaimSteps, ReadsTheKernelTexts)
{
    const char *stat = "anon 805306368\nfile 1275068416\ninactive_anon 402653184\n"
                       "active_file 645922816\ninactive_file 629145600\nunevictable 0\n";
    // flatKey reads the number after the named key on its own line of the flat key-value text.
    EXPECT_EQ(MemoryReclaimSteps::flatKey(stat, "inactive_file"), 629145600u);
    EXPECT_EQ(MemoryReclaimSteps::flatKey(stat, "active_file"), 645922816u);
    EXPECT_FALSE(MemoryReclaimSteps::flatKey(stat, "file_dirty"));
    // A value that is not a number yields nothing rather than a partial parse.
    EXPECT_FALSE(MemoryReclaimSteps::flatKey("inactive_file lots\n", "inactive_file"));

    // Only the avg10 figure of the "some" line counts; the larger "full" figure is ignored.
    EXPECT_EQ(MemoryReclaimSteps::someAvg10("some avg10=12.50 avg60=3.00 avg300=0.50 total=99\n"
                                            "full avg10=40.00 avg60=0.00 avg300=0.00 total=5\n"),
              12.5);
    // Without a "some" line there is no reading, even though "full" has one.
    EXPECT_FALSE(MemoryReclaimSteps::someAvg10("full avg10=40.00 avg60=0.00\n"));
    EXPECT_FALSE(MemoryReclaimSteps::someAvg10("some avg10=x avg60=0.00\n"));
    EXPECT_FALSE(MemoryReclaimSteps::someAvg10(""));

    // The "0::" line is the unified hierarchy's entry; the v1 "memory" controller line is skipped.
    EXPECT_EQ(
        MemoryReclaimSteps::unifiedCgroupPath("4:memory:/user.slice\n0::/user.slice/a.scope\n"),
        std::string("/user.slice/a.scope"));
    // With no "0::" line, there is no unified cgroup path.
    EXPECT_FALSE(MemoryReclaimSteps::unifiedCgroupPath("4:memory:/user.slice\n"));

    // In mountinfo, the mount point is the fifth field and the filesystem type follows the " - "
    // separator; only type cgroup2 is accepted.
    EXPECT_EQ(MemoryReclaimSteps::cgroup2Mount(
                  "22 27 0:21 / /sys rw shared:7 - sysfs sysfs rw\n"
                  "28 22 0:25 / /sys/fs/cgroup rw shared:9 master:1 - cgroup2 cgroup2 rw\n"),
              std::string("/sys/fs/cgroup"));
    // The octal escape \040 in the mount point is decoded back to a space.
    EXPECT_EQ(
        MemoryReclaimSteps::cgroup2Mount("28 22 0:25 / /run/my\\040cgroup rw - cgroup2 none rw\n"),
        std::string("/run/my cgroup"));
    EXPECT_FALSE(MemoryReclaimSteps::cgroup2Mount(
        "30 22 0:27 / /sys/fs/cgroup/memory rw shared:13 - cgroup cgroup rw,memory\n"));
}

TEST(MemoryReclaimSteps, CandidatesStayInsideTheSession)
{
    using List = std::vector<std::string>;
    const struct
    {
        const char *own;
        List candidates;
    } cases[] = {
        {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-norv-1.scope",
         {"/user.slice/user-1000.slice/user@1000.service",
          "/user.slice/user-1000.slice/user@1000.service/app.slice",
          "/user.slice/user-1000.slice/user@1000.service/app.slice/app-norv-1.scope"}},
        {"/user.slice/user-1000.slice/session-2.scope",
         {"/user.slice/user-1000.slice", "/user.slice/user-1000.slice/session-2.scope"}},
        // Outside a user session only the own cgroup: never system.slice or the root.
        {"/system.slice/cron.service", {"/system.slice/cron.service"}},
        {"/", {}},
        {"/user.slice/user-1000.slice/../../system.slice", {}},
        {"/user.slice/./user-1000.slice", {}},
        {"user.slice/user-1000.slice", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MemoryReclaimSteps::candidates(c.own), c.candidates) << c.own;
}
