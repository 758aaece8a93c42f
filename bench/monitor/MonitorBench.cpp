// Measures one full monitor sample (CPU, memory, disk, network, power, temperature, uptime and
// the process table) with about 500 extra processes running, next to `ps -e -o pid,comm,%cpu,rss`
// and `top -b -n 1` measured in the same run; then the resident size over 10,000 samples.
//
//   norv_bench_monitor [--extra 500] [--samples 10000]
//   norv_bench_monitor --inner N      (N full samples, for instruction counts under callgrind)

#include "core/base/TimerScheduler.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so each child gets this program's own environment.
extern char **environ;

using namespace norv;

namespace {

// Counts only the calling thread's CPU time, in nanoseconds, so time spent by other threads of the
// process or waiting for the scheduler stays out of the sample cost.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double seconds(const timeval &tv)
{
    // Turns an rusage timeval into seconds; for example, 1 s and 250000 µs gives 1.25.
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

long residentKiB()
{
    // statm reports sizes in pages; its second field is the resident set.
    FILE *f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        // An unreadable or malformed statm yields 0 rather than a partial value.
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // Pages to KiB: with 4096-byte pages, 3000 resident pages become 3000 × 4 = 12000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/** User and system CPU of `runs` runs of a program, its output discarded. */
std::pair<double, double> childCost(const std::vector<const char *> &argv, int runs)
{
    double user = 0, system = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The children's stdout goes to /dev/null, so the cost of writing to a terminal or pipe stays
    // out of the measurement; stderr is left alone. The same actions serve every run.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const char *a : argv)
        args.push_back(const_cast<char *>(a));
    args.push_back(nullptr);
    for (int i = 0; i < runs; ++i) {
        pid_t pid = -1;
        // A spawn failure reports {-1, -1} for the whole measurement instead of a partial average.
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            return {-1, -1};
        int status = 0;
        rusage usage{};
        // wait4 reports the resource use of this one child, so runs don't mix; the sums are then
        // divided by `runs` for a per-run average.
        wait4(pid, &status, 0, &usage);
        user += seconds(usage.ru_utime);
        system += seconds(usage.ru_stime);
    }
    posix_spawn_file_actions_destroy(&actions);
    return {user / runs, system / runs};
}

/** Instructions (callgrind's Ir) of one run of a command; -1 when valgrind is not there. */
double callgrindInstructions(const QStringList &command)
{
    QProcess p;
    p.start(QStringLiteral("valgrind"),
            QStringList{QStringLiteral("--tool=callgrind"),
                        QStringLiteral("--callgrind-out-file=/dev/null")} +
                command);
    // A run longer than ten minutes, or valgrind missing, gives -1, as does output without the
    // total.
    if (!p.waitForFinished(600000))
        return -1;
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const auto match = QRegularExpression(QStringLiteral("Collected : (\\d+)")).match(err);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// Members are built in declaration order, so the store exists before the sensors read it, and the
// reader and sensors before the service that refers to them.
struct Engine
{
    LinuxMonitorReader reader;
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    HwmonSensors smc{QStringLiteral("/"), *store};
    SystemMonitorService monitor{reader, smc, TimerScheduler::mainThread()};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Reads the integer after `name`, or `fallback` when the flag is absent or last; "--extra 200"
    // gives 200.
    const auto option = [&](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };

    // Child mode for callgrind: each iteration is one light and one full sample, so N iterations
    // are N pairs.
    if (args.contains(QStringLiteral("--inner"))) {
        Engine engine;
        const int n = option("--inner", 1);
        for (int i = 0; i < n; ++i) {
            engine.monitor.refresh();
            engine.monitor.refresh();
        }
        return 0;
    }

    const int extra = option("--extra", 500);
    const int samples = option("--samples", 10000);

    std::vector<pid_t> sleepers;
    // Sleeping children enlarge the process table that a full sample walks; failed spawns are
    // skipped, and the printed count shows how many started.
    for (int i = 0; i < extra; ++i) {
        pid_t pid = -1;
        char sleepArg[] = "sleep";
        char duration[] = "600";
        char *sleepArgv[] = {sleepArg, duration, nullptr};
        if (posix_spawnp(&pid, "sleep", nullptr, nullptr, sleepArgv, environ) == 0)
            sleepers.push_back(pid);
    }
    // Gives the new processes time to appear in /proc before the table is read.
    usleep(300000);

    Engine engine;
    std::vector<ProcessTimes> table;
    engine.reader.readProcessTimes(table);
    std::printf("processes running: %zu (%zu extra)\n", table.size(), sleepers.size());

    // CPU of one full sample: the sample that reads the process table, timed on its own.
    const int timed = 200;
    engine.monitor.refresh(); // the creation sample was tick 1; this is tick 2
    double cpu = 0;
    // Ticks alternate, so timing only the second refresh of each pair measures just the samples
    // that read the process table.
    for (int i = 0; i < timed; ++i) {
        engine.monitor.refresh(); // odd tick: no process table, untimed
        const double start = threadCpuSeconds();
        engine.monitor.refresh(); // even tick: the full sample
        cpu += threadCpuSeconds() - start;
    }
    const double ours = cpu / timed;

    const auto ps = childCost({"ps", "-e", "-o", "pid,comm,%cpu,rss"}, 50);
    const auto top = childCost({"top", "-b", "-n", "1"}, 20);
    std::printf("\nCPU time per full sample (user + system):\n");
    std::printf("  norv sample        %8.3f ms\n", ours * 1000);
    std::printf("  ps -e -o ...       %8.3f ms (user %.3f, system %.3f)   norv/ps  = %.3f\n",
                (ps.first + ps.second) * 1000, ps.first * 1000, ps.second * 1000,
                ours / (ps.first + ps.second));
    std::printf("  top -b -n 1        %8.3f ms (user %.3f, system %.3f)   norv/top = %.3f\n",
                (top.first + top.second) * 1000, top.first * 1000, top.second * 1000,
                ours / (top.first + top.second));

    if (!args.contains(QStringLiteral("--no-callgrind"))) {
        const QString self = QCoreApplication::applicationFilePath();
        // Subtracting the 1-iteration run from the 11-iteration run cancels start-up and the
        // creation sample: 40M and 60M instructions give (60M − 40M) / 10 = 2M per pair.
        const double one =
            callgrindInstructions({self, QStringLiteral("--inner"), QStringLiteral("1")});
        const double eleven =
            callgrindInstructions({self, QStringLiteral("--inner"), QStringLiteral("11")});
        const double psIr =
            callgrindInstructions({QStringLiteral("ps"), QStringLiteral("-e"), QStringLiteral("-o"),
                                   QStringLiteral("pid,comm,%cpu,rss")});
        if (one > 0 && eleven > 0 && psIr > 0) {
            const double perSample = (eleven - one) / 10.0; // a full and a light sample each
            std::printf("\nInstructions (callgrind):\n");
            std::printf("  norv full + light sample %12.0f\n", perSample);
            std::printf("  ps -e -o ...             %12.0f   norv/ps = %.3f\n", psIr,
                        perSample / psIr);
        } else {
            std::printf("\nInstructions: callgrind not available\n");
        }
    }

    // Steady memory: resident size after warming up and after `samples` samples.
    for (int i = 0; i < 200; ++i)
        engine.monitor.refresh();
    const long warm = residentKiB();
    // glibc's count of heap bytes currently allocated, which shows growth that the resident size
    // can hide.
    const std::size_t warmHeap = mallinfo2().uordblks;
    std::printf("\nSteady memory:\n  after warm-up: resident %ld KiB, heap in use %zu KiB\n", warm,
                warmHeap / 1024);
    for (int i = 1; i <= samples; ++i) {
        engine.monitor.refresh();
        // With the default 10000 samples this prints at 2000, 4000, … 10000.
        if (i % (samples / 5) == 0)
            std::printf("  after %5d more samples: resident %ld KiB, heap in use %zu KiB\n", i,
                        residentKiB(), mallinfo2().uordblks / 1024);
    }
    const long end = residentKiB();
    std::printf(
        "  growth over %d samples: resident %ld KiB, heap in use %lld KiB\n", samples, end - warm,
        (static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(warmHeap)) / 1024);
    std::printf("per-process time entries held: %zu\n", engine.monitor.trackedProcessCount());

    // Killing and then reaping every sleeper leaves no zombie children behind.
    for (pid_t pid : sleepers)
        kill(pid, SIGKILL);
    for (pid_t pid : sleepers)
        waitpid(pid, nullptr, 0);
    return 0;
}
