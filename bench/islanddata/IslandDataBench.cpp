// Island data benchmarks, each next to a peer measured in the same run:
//
//   sources   all five activity sources running for --seconds (60) against a private PulseAudio
//             with two null sinks, a private bus with one paused fake MPRIS player, and the
//             camera watch on a fixture node; CPU (Norv and its media adapter) against a bare
//             event loop running do-nothing timers of 0.8, 1, 1.5 and 2 s.
//   calendar  a generated 1 MB file of 5,000 events (repeating ones among them): the reload's
//             time and longest main-thread stall, and a second reload of the unchanged file,
//             against a plain libical parse and one-week expansion of the same file.
//   stream    20,000 lines of about 300 bytes through the stream reader (QJsonDocument), against
//             QJsonDocument::fromJson alone on the same lines; the CPU of one update and its
//             share of one core at 10 updates/s; resident size over runs.
//
//   norv_bench_islanddata [sources|calendar|stream ...] [--seconds 60]

#include "core/base/Clock.h"
#include "core/base/QtTimerScheduler.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/events/SystemEventManager.h"
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/MediaStreamReader.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/common/QtChildProcess.h"
#include "platform/linux/island/data/ArtworkFile.h"
#include "platform/linux/island/data/InotifyCameraWatch.h"
#include "platform/linux/island/data/LibdbusNotificationMonitor.h"
#include "platform/linux/island/data/LibicalCalendarParser.h"
#include "platform/linux/island/data/MprisNowPlayingReader.h"
#include "platform/linux/island/data/PulseAudioBackend.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"

#include <libical/ical.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace norv;

namespace {

// Returns the CPU time of every thread of this process, user and system together, as seconds with
// the nanosecond part added. Child processes are not counted, which is why the media adapter is
// measured separately by childCpuSeconds.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

/** CPU seconds of this process's children whose command (as the kernel shortens it to 15
 *  characters) is `comm`, while they run. */
double childCpuSeconds(const QByteArray &comm)
{
    double total = 0;
    // Clock ticks per second. The utime and stime fields of /proc/<pid>/stat are given in these
    // ticks.
    const long ticks = sysconf(_SC_CLK_TCK);
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name may itself contain spaces or parentheses. So the closing parenthesis is
        // searched from the end and the opening one from the start.
        const qsizetype close = line.lastIndexOf(')');
        const qsizetype open = line.indexOf('(');
        if (open < 0 || close < 0 || line.mid(open + 1, close - open - 1) != comm)
            continue;
        // Splitting after ") " makes fields[0] the state and fields[1] the parent pid, with
        // fields[11] and fields[12] holding utime and stime. For example, 150 plus 50 ticks at 100
        // ticks per second adds 2.0 s. Only direct children of this process count, and exited ones
        // have left /proc.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 13 && fields[1] == self.toLatin1())
            total += double(fields[11].toLongLong() + fields[12].toLongLong()) / double(ticks);
    }
    return total;
}

// Reads the resident page count, the second number in /proc/self/statm, and converts it to KiB.
// For example, 1000 pages of 4096 bytes give 4000 KiB. The result is 0 when the file cannot be
// opened or parsed.
long residentKiB()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs a nested event loop for `ms` milliseconds, so timers, D-Bus traffic and process signals are
// delivered while the benchmark waits. The single-shot timer is parented to the loop and quits it.
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------------------------------------

struct Environment
{
    // Holds the PulseAudio socket and script, the runtime and home directories given to the
    // daemon, and the camera node. It is removed with the Environment.
    QTemporaryDir dir;
    QProcess pulse;
    QProcess bus;
    QProcess player;
    // Path of the character device created inside `dir`, which the camera watch observes.
    QString node;
    // Set only when the bus printed an address, the fake player printed "ready" and mknod
    // succeeded. Whether the PulseAudio daemon answered does not enter into it.
    bool ok = false;

    Environment()
    {
        // Anonymous auth on this socket lets the backend and pactl connect without a cookie.
        const QString socket = dir.filePath("native");
        QFile script(dir.filePath("default.pa"));
        script.open(QIODevice::WriteOnly);
        script.write(
            "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket.toUtf8() +
            "\nload-module module-null-sink sink_name=one\n"
            "load-module module-null-sink sink_name=two\n");
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps the daemon's runtime and home paths inside the temporary directory.
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("HOME", dir.path());
        pulse.setProcessEnvironment(env);
        pulse.setStandardErrorFile(QProcess::nullDevice());
        // -n skips the default script and -F loads the generated one. An exit-idle-time of -1
        // keeps the daemon alive while no client is connected.
        pulse.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "-F",
                                   dir.filePath("default.pa")});
        // Set in this process before any client starts, so PulseAudioBackend and pactl reach the
        // private daemon.
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());

        // --print-address=1 writes the bus address to standard output, read below as the first
        // line.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        bus.waitForStarted();
        bus.waitForReadyRead(5000);
        const QByteArray address = bus.readLine().trimmed();
        // Set before the player starts, so the player inherits it. QDBusConnection::sessionBus()
        // in benchSources uses the same private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        player.start(
            "/usr/bin/python3",
            {QStringLiteral(NORV_SOURCE_DIR "/tests/data/island/data/fakes/fake_mpris_player.py"),
             "bench", "Paused", "Some title", "Some artist"});
        // Waits up to 5 s for the player's first output. That output is then checked for "ready".
        player.waitForReadyRead(5000);

        node = dir.filePath("video0");
        // The && chain short-circuits, so the node is only created when the bus and player both
        // came up.
        ok = address.size() > 0 && player.readAll().contains("ready") &&
             ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        QElapsedTimer waited;
        waited.start();
        // Polls "pactl info" every 100 ms or so until it exits with 0, or until more than 5 s have
        // passed. Each attempt may itself wait up to 3 s. A daemon that never answers does not
        // clear `ok`.
        for (;;) { // until the daemon answers
            QProcess pactl;
            pactl.setStandardOutputFile(QProcess::nullDevice());
            pactl.setStandardErrorFile(QProcess::nullDevice());
            pactl.start("pactl", {"info"});
            if ((pactl.waitForFinished(3000) && pactl.exitCode() == 0) || waited.elapsed() > 5000)
                break;
            runLoop(100);
        }
    }
    // The player's stdin is closed and it gets 2 s to exit on its own. Then all three processes
    // are killed and waited for, player first and PulseAudio last.
    ~Environment()
    {
        player.closeWriteChannel();
        player.waitForFinished(2000);
        for (QProcess *p : {&player, &bus, &pulse}) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
};

// The floor is measured before the Environment exists, so its CPU contains only the timer wakeups
// of this process.
void benchSources(int seconds)
{
    std::printf("== sources: five activity sources for %d s against bare timers ==\n", seconds);
    // The floor: an event loop with the same timers doing nothing.
    double floorCpu = 0;
    {
        // Four precise timers with the same intervals as the sources but nothing connected, so
        // only the wakeups cost CPU.
        QTimer timers[4];
        const int intervals[4] = {800, 1000, 1500, 2000};
        for (int i = 0; i < 4; ++i) {
            timers[i].setTimerType(Qt::PreciseTimer);
            timers[i].start(intervals[i]);
        }
        const double before = processCpuSeconds();
        runLoop(seconds * 1000);
        floorCpu = processCpuSeconds() - before;
    }

    Environment environment;
    if (!environment.ok) {
        std::printf("environment failed to start (pulseaudio, dbus-daemon, python3-dbus, mknod)\n");
        return;
    }
    // The lambdas below capture this snapshot by reference. Camera and notification events are
    // enabled in it.
    DynamicIslandSettingsSnapshot settings;
    settings.eventCameraEnabled = true;
    settings.eventNotificationsEnabled = true;
    QtTimerScheduler scheduler;
    IslandAnimationPolicy policy([&] { return settings; }, nullptr);
    IslandStateManager interaction(scheduler, policy, [] { return 4.0; });
    IslandSystemEventViewModel viewModel;
    DynamicIslandStateManager store(viewModel, interaction, Clock::system());
    PulseAudioBackend audio;
    // Watches the temporary directory that holds the video0 node.
    InotifyCameraWatch camera(environment.dir.path());
    // Resolves to the private bus, whose address the Environment put into
    // DBUS_SESSION_BUS_ADDRESS.
    QDBusConnection connection = QDBusConnection::sessionBus();
    MprisNowPlayingReader reader(connection);
    // The remote stream starts the adapter at NORV_MEDIA_ADAPTER_PATH as a child process. The
    // kernel truncates its name to the 15 characters matched in childCpuSeconds.
    NowPlayingMonitor nowPlaying(scheduler, &reader,
                                 std::make_unique<IslandMediaRemoteStream>(
                                     scheduler,
                                     [] { return std::optional<QString>(NORV_MEDIA_ADAPTER_PATH); },
                                     QtChildProcess::factory(), &ArtworkFile::readAdapterCover),
                                 &QtArtworkDecoder::decode);
    IslandNotificationFeed feed;
    LibdbusNotificationMonitor notifications(feed, QString(),
                                             [&] { return connection.baseService(); });
    SystemEventManager manager(
        {&audio, &camera, &nowPlaying, &feed, &notifications, [] { return true; }}, store,
        interaction, [&] { return settings; }, scheduler);
    // The sources connect and receive their first data before start(). The extra second after
    // start() keeps startup work out of the measured window.
    runLoop(2000); // connect, first adapter line
    manager.start();
    runLoop(1000);
    const double before = processCpuSeconds();
    const double adapterBefore = childCpuSeconds("norv-media-adap");
    runLoop(seconds * 1000);
    const double norvCpu = processCpuSeconds() - before;
    // Adapter CPU is taken as a difference over the same window. Its ticks are added to Norv's for
    // the total.
    const double adapterCpu = childCpuSeconds("norv-media-adap") - adapterBefore;
    manager.stop();

    // Percent of one core. For example, 0.12 s of CPU over 60 s gives 0.2 %.
    const double floorPct = 100.0 * floorCpu / seconds;
    const double norvPct = 100.0 * (norvCpu + adapterCpu) / seconds;
    std::printf("bare timers        %.3f %% of one core\n", floorPct);
    std::printf("five sources       %.3f %% of one core (Norv %.3f, adapter %.3f)\n", norvPct,
                100.0 * norvCpu / seconds, 100.0 * adapterCpu / seconds);
    // The 0.4-point limit is only printed; nothing checks it.
    std::printf("difference         %.3f percentage points (limit 0.4)  media title: %s\n",
                norvPct - floorPct, qPrintable(nowPlaying.title().value_or("<none>")));
}

// ---------------------------------------------------------------------------------------------

QByteArray generatedCalendar(int events, const QDate &weekStart)
{
    // Seed 42 makes every run generate the same file.
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Norv//bench//EN\r\n";
    QRandomGenerator random(42);
    const QByteArray description(40, 'd');
    for (int i = 0; i < events; ++i) {
        // Days run from 400 before weekStart to 29 after it, since the upper bound is exclusive.
        // Hours run from 7 to 19, and minutes are 0, 15, 30 or 45, so the one-hour end never
        // crosses midnight.
        const QDate day = weekStart.addDays(int(random.bounded(-400, 30)));
        const QTime time(int(random.bounded(7, 20)), int(random.bounded(4)) * 15);
        const QByteArray start = QDateTime(day, time).toString("yyyyMMdd'T'HHmmss").toLatin1();
        const QByteArray end =
            QDateTime(day, time.addSecs(3600)).toString("yyyyMMdd'T'HHmmss").toLatin1();
        ics += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) +
               "@norv\r\nDTSTAMP:20250101T000000Z\r\nDTSTART;TZID=Europe/Berlin:" + start +
               "\r\nDTEND;TZID=Europe/Berlin:" + end + "\r\nSUMMARY:Event number " +
               QByteArray::number(i) + "\r\nDESCRIPTION:" + description + "\r\n";
        // Every tenth event repeats weekly with no end, so even old ones reach the current week.
        // The next one in ten repeats daily for 400 days. The rest occur once.
        if (i % 10 == 0)
            ics += "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n";
        else if (i % 10 == 1)
            ics += "RRULE:FREQ=DAILY;COUNT=400\r\n";
        ics += "END:VEVENT\r\n";
    }
    ics += "END:VCALENDAR\r\n";
    return ics;
}

void benchCalendar()
{
    std::printf("== calendar: 5,000 events ==\n");
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    const QByteArray ics = generatedCalendar(5000, today);
    const QString path = dir.filePath("big.ics");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(ics);
    file.close();

    // The peer: libical's own parse and one-week expansion; the best of three runs, as for
    // the reader below (the machine is shared, the best run is the steadiest figure).
    const icaltimetype weekStart = icaltime_from_timet_with_zone(
        QDateTime(today.startOfDay()).toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    const icaltimetype weekEnd =
        icaltime_from_timet_with_zone(QDateTime(today.addDays(7).startOfDay()).toSecsSinceEpoch(),
                                      0, icaltimezone_get_utc_timezone());
    // plainBest starts at the largest value so the first run always wins. parseMs and expandMs
    // always come from the same best run.
    qint64 parseMs = 0, expandMs = 0, plainBest = std::numeric_limits<qint64>::max();
    int plainCount = 0;
    QElapsedTimer t;
    for (int run = 0; run < 3; ++run) {
        t.start();
        QFile input(path);
        input.open(QIODevice::ReadOnly);
        // The parse time includes reading the file.
        icalcomponent *root = icalparser_parse_string(input.readAll().constData());
        const qint64 parsed = t.elapsed();
        // The count is reset each run, so it reflects the last run. All runs count the same file.
        plainCount = 0;
        t.restart();
        // The captureless lambda converts to the C callback. It counts occurrences through the
        // user-data pointer.
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            icalcomponent_foreach_recurrence(
                c, weekStart, weekEnd,
                [](icalcomponent *, struct icaltime_span *, void *n) { ++*static_cast<int *>(n); },
                &plainCount);
        const qint64 expanded = t.elapsed();
        icalcomponent_free(root);
        if (parsed + expanded < plainBest) {
            plainBest = parsed + expanded;
            parseMs = parsed;
            expandMs = expanded;
        }
    }

    auto prefs = PreferencesStore::inMemory();
    prefs->setStringList("island.calendar.sources", {path});
    // A 2 ms precise tick records the longest gap between ticks. A gap well above 2 ms means the
    // main thread was blocked. For example, a 12 ms block shows as about 12.
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    sinceTick.start();
    tick.start(2);
    // There is no timeout, so this blocks until the reader emits reloaded.
    auto waitForReload = [](IslandCalendarReader &reader) {
        QEventLoop loop;
        QObject::connect(&reader, &IslandCalendarReader::reloaded, &loop, &QEventLoop::quit);
        loop.exec();
    };
    qint64 reloadMs = std::numeric_limits<qint64>::max();
    std::unique_ptr<IslandCalendarReader> reader;
    // Only construction precedes the wait, so constructing the reader begins its load. The best of
    // three runs is kept.
    for (int run = 0; run < 3; ++run) {
        // A new reader each time: its cache starts empty.
        t.restart();
        reader = std::make_unique<IslandCalendarReader>(
            *prefs, std::make_shared<LibicalCalendarParser>(), QString(), Clock::system());
        waitForReload(*reader);
        reloadMs = std::min(reloadMs, t.elapsed());
    }
    // Taken before the second reload, so the stall covers only the three first reloads.
    const qint64 stall = longestStall;
    t.restart();
    // The last reader's cache already holds the file, so this measures a reload of an unchanged
    // file.
    reader->reloadEvents();
    waitForReload(*reader);
    const qint64 secondMs = t.elapsed();
    tick.stop();

    std::printf("file               %.2f MB, %d occurrences in the week by libical, %lld shown\n",
                ics.size() / 1e6, plainCount, (long long)reader->events().size());
    std::printf("libical parse      %lld ms, one-week expansion %lld ms, together %lld ms\n",
                (long long)parseMs, (long long)expandMs, (long long)(parseMs + expandMs));
    std::printf("                   (best of three runs each)\n");
    std::printf("reader reload      %lld ms = %.2fx the plain parse and expansion (limit 1.3x)\n",
                (long long)reloadMs,
                double(reloadMs) / double(std::max<qint64>(1, parseMs + expandMs)));
    std::printf("longest stall      %lld ms on the main thread during the reload (limit 16)\n",
                (long long)stall);
    std::printf("second reload      %lld ms for the unchanged file (limit 5)\n",
                (long long)secondMs);
}

// ---------------------------------------------------------------------------------------------

void benchStream()
{
    std::printf("== stream: 20,000 lines of about 300 bytes through the stream reader ==\n");
    // Each line carries its index, so no two lines are the same. Each includes multi-byte UTF-8
    // text.
    QList<QByteArray> lines;
    for (int i = 0; i < 20000; ++i) {
        lines.append(
            R"({"type":"data","payload":{"playing":true,"title":"Track number )" +
            QByteArray::number(i) +
            R"( — Песня о тревожной молодости","artist":"Ансамбль, Orchestra","album":"Album of the year )" +
            QByteArray::number(i % 97) +
            R"(","bundleIdentifier":"org.gnome.Rhythmbox3","artworkPath":"/run/user/1000/norv/media-cover-4242-)" +
            QByteArray::number(i % 7) + R"("}})");
    }
    // The lines joined with newlines form the byte stream that the stream reader consumes.
    QByteArray all;
    for (const QByteArray &line : lines)
        all += line + '\n';

    // The peer parses each line on its own and counts the ones that are JSON objects. It returns
    // fractional milliseconds and that count.
    auto peer = [&] {
        QElapsedTimer t;
        t.start();
        qsizetype objects = 0;
        for (const QByteArray &line : lines)
            objects += QJsonDocument::fromJson(line).isObject() ? 1 : 0;
        return std::pair(t.nsecsElapsed() / 1e6, objects);
    };
    // fromRawData wraps 64 KiB slices of `all` without copying. The boundaries fall inside lines,
    // so lines reach the reader split across calls. The updates are summed over every call.
    auto reader = [&] {
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer t;
        t.start();
        MediaStreamReader r; // no cover reader: the parse alone
        qsizetype updates = 0;
        for (qsizetype at = 0; at < all.size(); at += 65536)
            updates +=
                r.consume(QByteArray::fromRawData(all.constData() + at,
                                                  std::min<qsizetype>(65536, all.size() - at)))
                    .size();
        return std::tuple(t.nsecsElapsed() / 1e6, updates, processCpuSeconds() - cpuBefore);
    };
    // Both are run once and their results discarded, so first-use costs stay out of the five
    // measured runs.
    peer();
    reader(); // warm up
    double peerBest = 1e9, readerBest = 1e9, cpuBest = 1e9;
    qsizetype peerObjects = 0, updates = 0;
    // Resident size after the first measured run is compared with the size after the fifth, to
    // show growth across repeated runs.
    long rssAfterFirst = 0;
    for (int run = 0; run < 5; ++run) {
        const auto [p, n] = peer();
        const auto [r, u, cpu] = reader();
        peerBest = std::min(peerBest, p);
        readerBest = std::min(readerBest, r);
        cpuBest = std::min(cpuBest, cpu);
        // The counts come from the last run, since every run processes the same lines.
        peerObjects = n;
        updates = u;
        if (run == 0)
            rssAfterFirst = residentKiB();
    }
    const long rssAfterLast = residentKiB();
    // CPU per update in microseconds. For example, 0.2 s over 20,000 updates is 10 us. At 10
    // updates/s that is 100 us per second, or 0.01 % of one core.
    const double perLineUs = cpuBest * 1e6 / double(std::max<qsizetype>(1, updates));
    std::printf("QJsonDocument      %.1f ms for %lld objects\n", peerBest, (long long)peerObjects);
    std::printf("stream reader      %.1f ms for %lld updates = %.2fx\n", readerBest,
                (long long)updates, readerBest / peerBest);
    std::printf("per update         %.2f us of CPU; at 10 updates/s %.4f %% of one core "
                "(limit 1 %%)\n",
                perLineUs, perLineUs * 10 / 1e6 * 100);
    std::printf("resident size      %ld KiB after run 1, %ld KiB after run 5 (growth %ld KiB)\n",
                rssAfterFirst, rssAfterLast, rssAfterLast - rssAfterFirst);
}

} // namespace

int main(int argc, char **argv)
{
    // The event loops, timers, QProcess and D-Bus used by the benchmarks all need the application
    // object.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int seconds = 60;
    // The flag and its value are removed so that only benchmark names remain. A non-numeric value
    // gives 0, which is raised to 1. A trailing "--seconds" with no value stays in the list and is
    // skipped as an unknown name.
    const qsizetype at = args.indexOf("--seconds");
    if (at >= 0 && at + 1 < args.size()) {
        seconds = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    if (args.isEmpty())
        args = {"stream", "calendar", "sources"};
    // Names run in the given order. A repeated name runs again, and an unknown name is ignored.
    for (const QString &what : args) {
        if (what == "stream")
            benchStream();
        else if (what == "calendar")
            benchCalendar();
        else if (what == "sources")
            benchSources(seconds);
    }
    return 0;
}
