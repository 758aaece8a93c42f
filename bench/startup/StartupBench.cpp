// Start-up benchmark: time from launch to the main window's first painted frame and the peak
// resident memory of the process, for Norv and for the floor (a minimal Qt Widgets window) run
// alternately in the same session. Prints medians and the ratios against the floor.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    double milliseconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

Sample runOnce(const char *binary, const std::vector<std::string> &args)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The programs' own log lines would bury the figures.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(binary));
        for (const auto &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0)
        return {};
    const auto end = std::chrono::steady_clock::now();
    Sample sample;
    sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    sample.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

// Desktop sessions have a session bus, and both programs reach it at start-up (Qt's accessibility
// bridge asks it whether a screen reader runs). Without one, libdbus auto-launches a bus daemon
// for every run (dbus-launch, a forked dbus-daemon that lingers for half a minute), which costs
// more than the difference being measured and piles up daemons over a session. So the runs share
// one private bus unless one is already there. Returns the daemon, or nullptr when a bus was set.
struct StopDaemon
{
    void operator()(QProcess *daemon) const
    {
        daemon->terminate();
        daemon->waitForFinished(2000);
        delete daemon;
    }
};
using Daemon = std::unique_ptr<QProcess, StopDaemon>;

Daemon ensureSessionBus()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return nullptr;
    Daemon daemon(new QProcess);
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    QByteArray address;
    if (daemon->waitForStarted(5000)) {
        while (!address.contains('\n') && daemon->waitForReadyRead(5000))
            address += daemon->readAllStandardOutput();
    }
    address = address.trimmed();
    if (address.isEmpty()) {
        std::fprintf(stderr,
                     "startup bench: no private session bus (dbus-daemon: %s); every run "
                     "will auto-launch its own\n",
                     qPrintable(daemon->errorString()));
        return nullptr;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    return daemon;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "startup bench: no display; run it through scripts/bench\n");
        return 2;
    }
    // A private configuration so the user's own Norv and settings are not involved; one warm-up
    // run of each program creates the store and fills the file cache.
    QTemporaryDir config;
    setenv("NORV_CONFIG_HOME", qPrintable(config.path()), 1);
    setenv("NORV_LOG_STDERR", "0", 1);
    const Daemon bus = ensureSessionBus();
    const std::vector<std::string> norvArgs{"--exit-after-first-paint"};
    runOnce(NORV_BIN, norvArgs);
    runOnce(FLOOR_BIN, {});

    // A launch that never reports its first frame (it gives up after 3 s) is left out and
    // counted; more than one in ten fails the benchmark.
    std::vector<double> norvTime, norvMemory, floorTime, floorMemory;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const Sample norv = runOnce(NORV_BIN, norvArgs);
        const Sample floor = runOnce(FLOOR_BIN, {});
        if (!norv.ok || !floor.ok) {
            std::fprintf(stderr, "startup bench: run %d failed (norv %s, floor %s)\n", i + 1,
                         norv.ok ? "ok" : "failed", floor.ok ? "ok" : "failed");
            if (++failed * 10 > runs)
                return 1;
            continue;
        }
        norvTime.push_back(norv.milliseconds);
        norvMemory.push_back(norv.peakMegabytes);
        floorTime.push_back(floor.milliseconds);
        floorMemory.push_back(floor.peakMegabytes);
    }

    const double nt = median(norvTime), ft = median(floorTime);
    const double nm = median(norvMemory), fm = median(floorMemory);
    std::printf("Start-up to first painted main window, %d runs each, medians\n", runs - failed);
    if (failed > 0)
        std::printf("  (%d failed run%s left out)\n", failed, failed == 1 ? "" : "s");
    std::printf("  %-28s %8.1f ms   peak RSS %6.1f MB\n", "norv", nt, nm);
    std::printf("  %-28s %8.1f ms   peak RSS %6.1f MB\n", "floor (minimal Qt window)", ft, fm);
    std::printf("  time ratio   %.2fx  (target <= 1.30x)  %s\n", nt / ft,
                nt / ft <= 1.3 ? "within" : "OVER");
    std::printf("  memory delta %+.1f MB (target <= +30 MB) %s\n", nm - fm,
                nm - fm <= 30 ? "within" : "OVER");
    return 0;
}
