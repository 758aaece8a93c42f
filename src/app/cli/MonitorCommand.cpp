// "norv monitor" and "norv fans": the monitor engine in a terminal, without a display.

#include "app/cli/CliRegistry.h"
#include "core/base/ByteCountFormat.h"
#include "core/base/TimerScheduler.h"
#include "core/common/L10n.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/monitor/FanGuard.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

using namespace norv;

// Written only by the SIGINT/SIGTERM handlers in runFans. A volatile sig_atomic_t is what a
// handler may safely store into; the Qt timer there reads it because calling Qt from a handler is
// not allowed.
volatile std::sig_atomic_t g_stop = 0;

// Flushes after every line, so each sample reaches a pipe while sampling continues, not only at
// exit.
void print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// No flush here; stderr is unbuffered in C by default.
void printError(const QString &text)
{
    std::fputs(("norv: " + text + '\n').toLocal8Bit().constData(), stderr);
}

// Returns the word after the first occurrence of name, or fallback when name is missing or is the
// last word. {"--samples","5"} gives "5"; a bare trailing "--samples" gives an empty string, which
// then fails toInt.
QString optionValue(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// A missing value becomes JSON null instead of being left out, so every key is always present in
// the output.
QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Builds the JSON form of one dashboard sample. Every byte count is cast to double because
// QJsonObject stores numbers as doubles, and optional fields use null through optionalNumber and
// text.
QJsonObject toJson(const MonitorDashboard &d)
{
    QJsonArray cpuHistory, memHistory, processes;
    for (double v : d.cpu.history)
        cpuHistory.append(v);
    for (double v : d.memory.history)
        memHistory.append(v);
    for (const ProcessUsage &p : d.topProcesses) {
        processes.append(
            QJsonObject{{QStringLiteral("id"), p.id},
                        {QStringLiteral("name"), p.name},
                        {QStringLiteral("cpuPercent"), p.cpuPercent},
                        {QStringLiteral("memoryBytes"), double(p.memoryBytes)},
                        {QStringLiteral("bundleIdentifier"),
                         p.bundleIdentifier ? QJsonValue(*p.bundleIdentifier) : QJsonValue()},
                        {QStringLiteral("executablePath"),
                         p.executablePath ? QJsonValue(*p.executablePath) : QJsonValue()}});
    }
    const auto text = [](const std::optional<QString> &v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    return QJsonObject{
        {QStringLiteral("cpu"), QJsonObject{{QStringLiteral("totalUsage"), d.cpu.totalUsage},
                                            {QStringLiteral("userUsage"), d.cpu.userUsage},
                                            {QStringLiteral("systemUsage"), d.cpu.systemUsage},
                                            {QStringLiteral("coreCount"), d.cpu.coreCount},
                                            {QStringLiteral("history"), cpuHistory}}},
        {QStringLiteral("memory"),
         QJsonObject{{QStringLiteral("totalBytes"), double(d.memory.totalBytes)},
                     {QStringLiteral("usedBytes"), double(d.memory.usedBytes)},
                     {QStringLiteral("freeBytes"), double(d.memory.freeBytes)},
                     {QStringLiteral("wiredBytes"), double(d.memory.wiredBytes)},
                     {QStringLiteral("compressedBytes"), double(d.memory.compressedBytes)},
                     {QStringLiteral("swapUsedBytes"), double(d.memory.swapUsedBytes)},
                     {QStringLiteral("pressure"), d.memory.pressure},
                     {QStringLiteral("history"), memHistory}}},
        {QStringLiteral("disk"),
         QJsonObject{{QStringLiteral("volumeName"), d.disk.volumeName},
                     {QStringLiteral("totalBytes"), double(d.disk.totalBytes)},
                     {QStringLiteral("usedBytes"), double(d.disk.usedBytes)},
                     {QStringLiteral("freeBytes"), double(d.disk.freeBytes)}}},
        {QStringLiteral("temperature"),
         QJsonObject{
             {QStringLiteral("cpuCelsius"), optionalNumber(d.temperature.cpuCelsius)},
             {QStringLiteral("unavailableReasonKey"), text(d.temperature.unavailableReasonKey)}}},
        {QStringLiteral("network"),
         QJsonObject{{QStringLiteral("interfaceName"), d.network.interfaceName},
                     {QStringLiteral("bytesInPerSec"), d.network.bytesInPerSec},
                     {QStringLiteral("bytesOutPerSec"), d.network.bytesOutPerSec}}},
        {QStringLiteral("power"),
         QJsonObject{{QStringLiteral("isOnBattery"), d.power.isOnBattery},
                     {QStringLiteral("levelPercent"), optionalNumber(d.power.levelPercent)},
                     {QStringLiteral("timeRemaining"), text(d.power.timeRemaining)}}},
        {QStringLiteral("topProcesses"), processes},
        {QStringLiteral("uptime"), d.uptime}};
}

// Uses the C locale so digits and separators stay the same whatever the system locale is.
QString bytes(quint64 value)
{
    return ByteCountFormat::string(qint64(value), QLocale::c());
}

// The multi-line human view, used when a single sample is printed without --json.
void printDashboard(const MonitorDashboard &d)
{
    print(QStringLiteral("CPU      %1% (user %2%, system %3%), %4 cores")
              .arg(d.cpu.totalUsage, 0, 'f', 1)
              .arg(d.cpu.userUsage, 0, 'f', 1)
              .arg(d.cpu.systemUsage, 0, 'f', 1)
              .arg(d.cpu.coreCount));
    print(QStringLiteral("Memory   %1 used of %2, %3 free, swap %4 used, pressure %5")
              .arg(bytes(d.memory.usedBytes), bytes(d.memory.totalBytes), bytes(d.memory.freeBytes),
                   bytes(d.memory.swapUsedBytes), d.memory.pressure));
    print(QStringLiteral("Disk     %1: %2 used of %3")
              .arg(d.disk.volumeName, bytes(quint64(d.disk.usedBytes)),
                   bytes(quint64(d.disk.totalBytes))));
    print(QStringLiteral("Network  %1: in %2/s, out %3/s")
              .arg(d.network.interfaceName, bytes(quint64(d.network.bytesInPerSec)),
                   bytes(quint64(d.network.bytesOutPerSec))));
    print(QStringLiteral("Power    %1%2%3")
              .arg(d.power.isOnBattery ? QStringLiteral("battery") : QStringLiteral("mains"),
                   d.power.levelPercent ? QStringLiteral(", %1%").arg(*d.power.levelPercent)
                                        : QString(),
                   d.power.timeRemaining ? QStringLiteral(", %1 left").arg(*d.power.timeRemaining)
                                         : QString()));
    // When no temperature is read, this dereferences unavailableReasonKey, so it expects the
    // service to set a reason whenever cpuCelsius is empty.
    print(QStringLiteral("CPU temp %1")
              .arg(d.temperature.cpuCelsius
                       ? QStringLiteral("%1 °C").arg(*d.temperature.cpuCelsius, 0, 'f', 1)
                       : L10n::tr(*d.temperature.unavailableReasonKey, QLocale(QLocale::English))));
    print(QStringLiteral("Uptime   %1 s").arg(d.uptime, 0, 'f', 0));
    // Header widths 8, 7 and 10 match the row fields below; positive widths right-align, so the
    // numbers line up under the headings.
    print(QStringLiteral("%1 %2 %3 NAME")
              .arg(QStringLiteral("PID"), 8)
              .arg(QStringLiteral("CPU%"), 7)
              .arg(QStringLiteral("RSS"), 10));
    for (const ProcessUsage &p : d.topProcesses)
        print(QStringLiteral("%1 %2 %3 %4")
                  .arg(p.id, 8)
                  .arg(p.cpuPercent, 7, 'f', 1)
                  .arg(bytes(quint64(p.memoryBytes)), 10)
                  .arg(p.name));
}

// Takes samples on the main thread with blocking sleeps, since no event loop runs here. Each
// sample is printed as JSON, as the full dashboard (one sample only) or as a one-line summary. Bad
// --samples or --interval values exit with 64.
int runMonitor(const QStringList &args)
{
    if (args.contains(QStringLiteral("--help"))) {
        print(QStringLiteral("usage: norv monitor --once [--json]\n"
                             "       norv monitor --samples N [--interval SECONDS] [--json]\n"
                             "       [--root DIR]  read /proc and /sys below DIR"));
        return 0;
    }
    const bool json = args.contains(QStringLiteral("--json"));
    bool ok = true;
    // Without --samples one sample is taken. "--samples five" clears ok and "--samples 0" fails
    // the lower bound; both report the error.
    const int samples = args.contains(QStringLiteral("--samples"))
                            ? optionValue(args, QStringLiteral("--samples")).toInt(&ok)
                            : 1;
    if (!ok || samples < 1) {
        printError(QStringLiteral("--samples needs a positive whole number"));
        return 64;
    }
    // ok is reused here, and --interval defaults to "1" when it is absent.
    const double interval =
        optionValue(args, QStringLiteral("--interval"), QStringLiteral("1")).toDouble(&ok);
    if (!ok || interval <= 0) {
        printError(QStringLiteral("--interval needs a positive number of seconds"));
        return 64;
    }
    const QString root = optionValue(args, QStringLiteral("--root"), QStringLiteral("/"));

    // The locale is cut to its language part, e.g. "de_DE" gives "de".
    LinuxMonitorReader reader(root, QString(),
                              QLocale::system().name().section(QLatin1Char('_'), 0, 0));
    // Unlike runFans, which opens the standard preferences file, this uses
    // PreferencesStore::inMemory().
    auto store = PreferencesStore::inMemory();
    HwmonSensors smc(root, *store);
    SystemMonitorService monitor(reader, smc, TimerScheduler::mainThread());
    // The process table needs a first reading too, so the printed percentages are measured.
    monitor.readTopProcesses(0);
    // With --samples the wait is the interval in milliseconds, e.g. 0.25 s gives 250 ms. Otherwise
    // one 500 ms wait separates the first readings from the measured sample.
    const unsigned long waitMs =
        args.contains(QStringLiteral("--samples")) ? ulong(interval * 1000) : 500;
    // Each pass sleeps first and refreshes after, so even the first printed sample has a time span
    // to measure.
    for (int i = 0; i < samples; ++i) {
        QThread::msleep(waitMs);
        monitor.refresh();
        MonitorDashboard d = monitor.dashboard();
        // The service reads the process table on every second sample; a terminal wants it each
        // time.
        if (i % 2 == 1)
            d.topProcesses = monitor.readTopProcesses(SystemMonitorService::dashboardProcessLimit);
        // One sample gives indented JSON; several give one compact object per line. trimmed drops
        // the newline that toJson appends, since print adds its own.
        if (json)
            print(QString::fromUtf8(QJsonDocument(toJson(d)).toJson(samples == 1
                                                                        ? QJsonDocument::Indented
                                                                        : QJsonDocument::Compact))
                      .trimmed());
        else if (samples == 1)
            printDashboard(d);
        else
            print(QStringLiteral("cpu %1%  mem %2 used  in %3/s  out %4/s  top %5")
                      .arg(d.cpu.totalUsage, 5, 'f', 1)
                      .arg(bytes(d.memory.usedBytes))
                      .arg(bytes(quint64(d.network.bytesInPerSec)),
                           bytes(quint64(d.network.bytesOutPerSec)),
                           d.topProcesses.isEmpty() ? QStringLiteral("-")
                                                    : d.topProcesses.first().name));
    }
    return 0;
}

// Describes one fan on one line, with "-" for any reading that is missing. The middle part depends
// on the control kind: the target and range for rpm, the duty and floor in percent for duty, or a
// note when there is no manual control.
QString describeFan(const FanSnapshot &fan)
{
    const auto rpm = [](const std::optional<int> &v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    };
    QString line = QStringLiteral("%1  actual %2 RPM  ").arg(fan.name, rpm(fan.actualRPM));
    switch (fan.control) {
    case FanControl::rpm:
        line += QStringLiteral("target %1 RPM  range %2-%3")
                    .arg(rpm(fan.targetRPM))
                    .arg(fan.minRPM)
                    .arg(fan.maxRPM);
        break;
    case FanControl::duty:
        line += QStringLiteral("duty %1  floor %2%")
                    .arg(fan.duty ? QString::number(FanSnapshot::dutyPercent(*fan.duty)) +
                                        QLatin1Char('%')
                                  : QStringLiteral("-"))
                    .arg(FanSnapshot::dutyPercent(fan.minDuty));
        break;
    case FanControl::none:
        line += QStringLiteral("no manual control");
        break;
    }
    return line + QStringLiteral("  ") +
           (fan.manualControlEnabled ? QStringLiteral("manual") : QStringLiteral("automatic"));
}

// Opens the standard preferences store and a FanGuard, applies any --manual or --auto request,
// lists the fans, and optionally holds until a signal. Fans taken with --manual are given back
// before returning, whether or not the hold ran.
int runFans(const QStringList &args)
{
    if (args.contains(QStringLiteral("--help"))) {
        print(QStringLiteral(
            "usage: norv fans [--root DIR]\n"
            "       norv fans --manual INDEX [--rpm RPM | --duty PERCENT] [--hold]\n"
            "           take a fan (at its current speed when no value is given); with --hold\n"
            "           until Ctrl+C, without it the fan is given back before norv exits\n"
            "       norv fans --auto INDEX                      give a fan back"));
        return 0;
    }
    const QString root = optionValue(args, QStringLiteral("--root"), QStringLiteral("/"));
    PreferencesStore store(PreferencesStore::standardFilePath());
    FanGuard guard;
    HwmonSensors smc(root, store, &guard);
    const bool manual = args.contains(QStringLiteral("--manual"));
    // The recovery mode is giveBackAbandonedFans only when the command changes something; a plain
    // listing uses leaveFansAlone.
    const bool changes = manual || args.contains(QStringLiteral("--auto"));
    FanControlService fans(smc, store, TimerScheduler::mainThread(),
                           changes ? FanControlService::Recovery::giveBackAbandonedFans
                                   : FanControlService::Recovery::leaveFansAlone);
    int status = 0;
    if (manual) {
        // A value that is not a number parses as 0. The error message shows index + 1, so
        // "--manual 1" reports "fan 2".
        const int index = optionValue(args, QStringLiteral("--manual")).toInt();
        bool ok = false;
        if (args.contains(QStringLiteral("--duty"))) {
            const int percent = optionValue(args, QStringLiteral("--duty")).toInt();
            // The percent is clamped to 0..100 and scaled to 0..255 with rounding. 50 gives
            // (12750+50)/100 = 128, 100 gives 255, and 1 gives 3.
            ok = fans.setManualDuty(index, (std::clamp(percent, 0, 100) * 255 + 50) / 100);
        } else if (args.contains(QStringLiteral("--rpm"))) {
            ok = fans.setManualControl(index, true,
                                       optionValue(args, QStringLiteral("--rpm")).toInt());
        } else {
            // With neither --duty nor --rpm, the fan is taken at the speed it runs now.
            ok = fans.keepCurrentSpeed(index);
        }
        if (!ok) {
            printError(QStringLiteral("fan %1 refused manual control (see docs/fans.md for access)")
                           .arg(index + 1));
            status = 1;
        }
    }
    // --auto is also handled after --manual in the same call. A refusal here sets status 1 but
    // prints no message.
    if (args.contains(QStringLiteral("--auto"))) {
        const int index = optionValue(args, QStringLiteral("--auto")).toInt();
        if (!fans.setManualControl(index, false, 0))
            status = 1;
    }

    // With no fans, the translated reason is printed, or L10n's text for an empty key when the
    // service gives none.
    if (!fans.hasFans())
        print(L10n::tr(fans.unavailableReasonKey().value_or(QString()), QLocale(QLocale::English)));
    for (const FanSnapshot &fan : fans.fans())
        print(describeFan(fan));

    // The hold happens only after a successful --manual; without --hold, or on failure, the code
    // goes straight on to give the fans back.
    if (status == 0 && manual && args.contains(QStringLiteral("--hold"))) {
        // Lambdas without captures convert to the plain function pointers that std::signal needs.
        std::signal(SIGINT, [](int) { g_stop = 1; });
        std::signal(SIGTERM, [](int) { g_stop = 1; });
        print(QStringLiteral("holding; Ctrl+C gives the fans back"));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [] {
            if (g_stop)
                QCoreApplication::quit();
        });
        // Polls the flag every 100 ms, so Ctrl+C ends the hold within about a tenth of a second.
        poll.start(100);
        QCoreApplication::exec();
    }
    // Nobody watches the fans once this command ends, so nothing it took stays taken.
    if (manual) {
        // Runs even when the manual request failed, giving back every fan, not only the one
        // requested.
        fans.disableAllManualControl();
        print(QStringLiteral("fans given back to automatic control"));
    }
    return status;
}

norv::cli::Registrar monitorRegistrar{
    {"monitor", "Print the monitor's dashboard (--once, --samples N, --json)", &runMonitor}};
norv::cli::Registrar fansRegistrar{{"fans", "List the fans and their control state", &runFans}};

} // namespace
