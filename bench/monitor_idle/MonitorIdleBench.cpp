// Idle benchmark: how much CPU the running Norv takes while nobody touches it, with the tray, the
// side panel and 2-second sampling on, first on its start page and then with the system monitor
// screen open. Each phase measures Norv and a minimal Qt window (the floor) over the same
// interval, from the run times of its threads (/proc/<pid>/task/*/schedstat), and prints both in %
// of one core with their ratio.
//
// Usage: norv_bench_monitor_idle [--seconds N] [--norv PATH]   (default 60 s per phase; the norv
// next to this program, else the one of the build). Needs a display (scripts/bench gives one);
// opening the monitor screen uses xdotool (Home, Down, Down in the focused sidebar).
#include "core/settings/PreferencesStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

/** utime + stime of a process in seconds (10 ms resolution), from /proc/<pid>/stat. */
std::optional<double> statCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the command name: field 3 is the state; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(fields.at(11).toULongLong() + fields.at(12).toULongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

/**
 * CPU time of a process in seconds. The clock-tick figures of /proc/<pid>/stat are too coarse
 * for an idle window, so the nanosecond run times of its live threads (first field of
 * /proc/<pid>/task/<tid>/schedstat) are summed when the kernel offers them; threads that ended
 * are then missing, which an idle process does not do.
 */
std::optional<double> cpuSeconds(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList tids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    double total = 0;
    bool any = false;
    for (const QString &tid : tids) {
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qulonglong ns = schedstat.readAll().split(' ').value(0).toULongLong(&ok);
        if (ok) {
            total += double(ns) / 1e9;
            any = true;
        }
    }
    return any ? std::optional<double>(total) : statCpuSeconds(pid);
}

struct Pair
{
    double norv = -1;
    double floor = -1;
};

/** CPU of both processes over `seconds`, in % of one core. */
Pair measure(qint64 norvPid, qint64 floorPid, int seconds)
{
    const auto n0 = cpuSeconds(norvPid);
    const auto f0 = cpuSeconds(floorPid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto n1 = cpuSeconds(norvPid);
    const auto f1 = cpuSeconds(floorPid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    Pair result;
    if (n0 && n1)
        result.norv = (*n1 - *n0) / wall * 100.0;
    if (f0 && f1)
        result.floor = (*f1 - *f0) / wall * 100.0;
    return result;
}

bool runTool(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
        return false;
    if (out)
        *out = tool.readAllStandardOutput();
    return true;
}

/** Focuses Norv's main window and walks its sidebar to the system monitor (third entry). */
bool openMonitorScreen(qint64 norvPid)
{
    QByteArray ids;
    if (!runTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(norvPid), QStringLiteral("--name"),
                  QStringLiteral("^Norv$")},
                 &ids))
        return false;
    // The side panel matches the search too; the main window is the one titled exactly "Norv".
    QString window;
    for (const QString &id :
         QString::fromLatin1(ids).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QByteArray name;
        if (runTool({QStringLiteral("getwindowname"), id}, &name) && name.trimmed() == "Norv") {
            window = id;
            break;
        }
    }
    if (window.isEmpty())
        return false;
    if (!runTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}))
        runTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    return runTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                    QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down")});
}

void printPhase(const char *name, const Pair &p)
{
    if (p.floor > 0) {
        std::printf("%-30s norv %7.3f %%   floor %7.3f %%   ratio %7.1fx\n", name, p.norv, p.floor,
                    p.norv / p.floor);
    } else {
        std::printf("%-30s norv %7.3f %%   floor %7.3f %%   ratio n/a (floor used nothing)\n", name,
                    p.norv, p.floor);
    }
}

QString findNorv(const QStringList &args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--norv"));
    if (at >= 0 && at + 1 < args.size())
        return args.at(at + 1);
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/norv");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(NORV_BIN);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int seconds = 60;
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at >= 0)
        seconds = std::max(1, args.value(at + 1).toInt());
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "monitor idle bench: no display; run it through scripts/bench\n");
        return 2;
    }
    const QString norvBin = findNorv(args);

    // A private configuration with the tray readout, the side panel and 2-second sampling on.
    QTemporaryDir config;
    qputenv("NORV_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("NORV_LOG_STDERR", "1");
    {
        norv::PreferencesStore store(norv::PreferencesStore::standardFilePath());
        store.setDouble(QStringLiteral("monitor.interval"), 2.0);
        store.setBool(QStringLiteral("sidebar.monitor.enabled"), true);
        for (const char *key : {"menubar.cpu", "menubar.ram", "menubar.disk", "menubar.temp"})
            store.setBool(QString::fromLatin1(key), true);
    }

    QProcess norv;
    norv.setStandardOutputFile(config.filePath(QStringLiteral("norv.log")));
    norv.setStandardErrorFile(config.filePath(QStringLiteral("norv.log")), QIODevice::Append);
    norv.start(norvBin, {});
    QProcess floor;
    floor.setStandardOutputFile(QProcess::nullDevice());
    floor.setStandardErrorFile(QProcess::nullDevice());
    floor.start(QStringLiteral(FLOOR_BIN), {});
    if (!norv.waitForStarted(5000) || !floor.waitForStarted(5000)) {
        std::fprintf(stderr, "monitor idle bench: could not start %s or the floor\n",
                     qPrintable(norvBin));
        return 1;
    }
    // Start-up work (store, first samples, window layout) is not idle time.
    std::this_thread::sleep_for(std::chrono::seconds(5));

    std::printf("norv: %s\nidle phases of %d s each, CPU in %% of one core\n", qPrintable(norvBin),
                seconds);
    std::fflush(stdout);
    const Pair idle = measure(norv.processId(), floor.processId(), seconds);
    printPhase("idle (tray, panel, 2 s)", idle);
    std::fflush(stdout);

    const bool opened = openMonitorScreen(norv.processId());
    if (!opened)
        std::printf("could not open the monitor screen (is xdotool installed?)\n");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const Pair monitor = measure(norv.processId(), floor.processId(), seconds);
    printPhase("monitor screen open", monitor);

    const bool alive = norv.state() == QProcess::Running;
    norv.terminate();
    floor.terminate();
    norv.waitForFinished(5000);
    floor.waitForFinished(5000);
    if (!alive || idle.norv < 0 || monitor.norv < 0) {
        std::fprintf(stderr, "monitor idle bench: norv ended early; its log:\n");
        QFile log(config.filePath(QStringLiteral("norv.log")));
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s\n", log.readAll().constData());
        return 1;
    }
    std::printf("targets: idle < 1 %% (%s), monitor screen < 3 %% (%s)\n",
                idle.norv < 1.0 ? "met" : "missed", monitor.norv < 3.0 ? "met" : "missed");
    return opened ? 0 : 1;
}
