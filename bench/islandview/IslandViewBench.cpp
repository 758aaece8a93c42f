// Island drawing benchmark, on a real X server (Xvfb under scripts/bench):
//  - paint time p95 of one frame of the expanded nook with the monitor panel (six tiles, two
//    sparklines of 24 samples) and with the music panel (a 512-pixel cover), against the bare
//    pill (the chrome alone, as the window's own benchmark paints it);
//  - hover to nook: XTest motion into the pill until the first frame showing the nook's panel,
//    minus the hover delay; floor: a bare window repainting on enter. Median of N;
//  - idle CPU over D seconds of the island with the time, date, cpu and ram widgets and 2 s
//    sampling, against the plain island of the window's benchmark, side by side in children;
//  - resident memory of norv with the island showing a cover (a fake MPRIS player on a private
//    bus) against norv with the island off;
//  - the media pill's paint p95 while a 3000 x 3000 JPEG cover arrives (decoded the way the
//    now-playing monitor takes it, then reduced by the artwork processor), against the same
//    pill before it arrives, with the longest gap between two 16 ms frames meanwhile.
// Usage: norv_bench_islandview [--samples N] [--duration SECONDS]
#include "core/base/Clock.h"
#include "core/base/TimerScheduler.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandChromeStyle.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/media/NowPlayingSource.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/presentation/IslandClock.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/island/X11IslandEnvironment.h"
#include "platform/linux/island/X11IslandWindowBackend.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/island/DynamicIslandView.h"
#include "ui/island/IslandHostView.h"
#include "ui/island/IslandPassThroughHostingView.h"
#include "ui/island/IslandScreenReader.h"
#include "ui/island/nook/IslandNookPanelHost.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"
#include "unit/monitor/MonitorFakes.h"

#include "../support/BenchSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "../support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace norv;
using namespace norv::bench;

namespace {

/** A cover like a real one: a gradient with some structure, so scaling has work to do. */
QImage cover(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, QColor(224, 96, 42));
    g.setColorAt(1, QColor(90, 26, 138));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), side / 100.0));
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), side * i / 80.0, side * i / 90.0);
    return image;
}

class FakeNowPlaying final : public NowPlayingSource
{
public:
    std::optional<QString> title() const override { return QStringLiteral("Night Drive"); }
    std::optional<QString> artist() const override { return QStringLiteral("Norv Test Band"); }
    bool isPlaying() const override { return true; }
    void refresh() override {}
};

/** The floor: a bare frameless window that repaints when the pointer enters. */
class FloorWindow : public QWidget
{
public:
    FloorWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint)
    {
        setGeometry(100, 600, 240, 32);
    }
    double paintedAt = -1;
    bool lit = false;

protected:
    void enterEvent(QEnterEvent *) override
    {
        lit = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        lit = false;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), lit ? Qt::darkGray : Qt::black);
        paintedAt = nowMs();
    }
};

/** Calls `onPaint` for every paint event of any widget. */
class PaintWatch : public QObject
{
public:
    std::function<void(QObject *)> onPaint;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && onPaint)
            onPaint(watched);
        return false;
    }
};

/** The services a live island view reads, on fakes where the machine has nothing to show. */
struct Services
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration configuration{*store};
    IslandAnimationPolicy policy{[this] { return configuration.appliedSnapshot(); }};
    IslandStateManager state{TimerScheduler::mainThread(), policy, [] { return 4.0; }};
    IslandSystemEventViewModel events;
    DynamicIslandStateManager activities{events, state, Clock::system()};
    IslandNookStore nook{*store, TimerScheduler::mainThread()};
    IslandClock clock{Clock::system(), TimerScheduler::mainThread(),
                      QLocale(QStringLiteral("en_US")), true};
    test::FakeReader reader;
    test::FakeSensors smc;
    SystemMonitorService fakeMonitor{reader, smc, TimerScheduler::mainThread()};
    /** The monitor as norv runs it, on this machine's /proc and /sys. */
    LinuxMonitorReader liveReader{QStringLiteral("/"), QString(), QStringLiteral("en")};
    HwmonSensors liveSMC{QStringLiteral("/"), *store, nullptr};
    SystemMonitorService liveMonitor{liveReader, liveSMC, TimerScheduler::mainThread()};
    FakeNowPlaying nowPlaying;
    IslandArtworkProcessor artwork;

    Services()
    {
        reader.power.levelPercent = 76;
        reader.network = NetworkReading{QStringLiteral("eth0"), 1'200'000, 300'000};
    }
    void set(const std::function<void(DynamicIslandSettingsSnapshot &)> &change)
    {
        DynamicIslandSettingsSnapshot s = configuration.draftSnapshot();
        change(s);
        configuration.setDraftSnapshot(s);
        configuration.applyPendingChanges();
    }
    DynamicIslandViewServices view(SystemMonitorService &monitor)
    {
        DynamicIslandViewServices s;
        s.clock = &clock;
        s.monitor = &monitor;
        s.nowPlaying = &nowPlaying;
        s.islandConfig = &configuration;
        s.systemEvents = &events;
        s.activityState = &activities;
        s.nookStore = &nook;
        s.interaction = &state;
        s.wallClock = &Clock::system();
        s.artwork = &artwork;
        s.locale = QLocale(QStringLiteral("en_US"));
        return s;
    }
};

QList<double> paintTimes(QWidget &widget, int frames)
{
    QImage canvas(widget.size() * widget.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    QList<double> times;
    for (int i = 0; i < frames; ++i) {
        canvas.fill(Qt::transparent);
        const double t = nowMs();
        widget.render(&canvas, {}, {}, QWidget::DrawChildren);
        times.append(nowMs() - t);
    }
    return times;
}

/** An island window on the X server, with the full view (`full`) or the plain one. */
struct Island
{
    Services services;
    X11IslandEnvironment environment;
    std::unique_ptr<DynamicIslandController> controller;

    explicit Island(bool full)
    {
        DynamicIslandController::Collaborators c;
        c.screens = [] { return IslandScreenReader::current(); };
        c.backendFactory = [this](QWidget &window) -> std::unique_ptr<IslandWindowBackend> {
            window.winId();
            return std::make_unique<X11IslandWindowBackend>(*window.windowHandle(), environment);
        };
        if (full)
            c.viewServices = [this] { return services.view(services.liveMonitor); };
        controller = std::make_unique<DynamicIslandController>(services.configuration,
                                                               services.state, services.policy,
                                                               TimerScheduler::mainThread(), c);
    }
    QPoint pillCentre() const
    {
        auto *hosting = controller->hostingView();
        return hosting->mapToGlobal(hosting->hostView()->chromeRect().center().toPoint());
    }
};

int childIdle(const QString &kind)
{
    const bool widgets = kind == QLatin1String("widgets");
    Island island(widgets);
    island.services.set([](DynamicIslandSettingsSnapshot &s) {
        s.dynamicIslandEnabled = true;
        s.widgetShowsTime = s.widgetShowsDate = s.widgetShowsCPU = s.widgetShowsRAM = true;
        s.widgetShowsBattery = s.widgetShowsMusic = false;
        s.eventSystemMetricsEnabled = true;
        s.eventMediaEnabled = false;
    });
    if (widgets)
        island.services.liveMonitor.setUpdateInterval(2.0);
    return QApplication::exec();
}

/** norv's resident memory after start, on a private bus where a player shows a cover. */
double norvRss(bool islandOn, const QString &busAddress)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("config/norv"));
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        PreferencesStore store(dir.path() + QStringLiteral("/config/norv/preferences.sqlite3"));
        store.setBool(QStringLiteral("island.enabled"), islandOn);
    }
    QProcess norv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NORV_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    norv.setProcessEnvironment(env);
    norv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    norv.start(QStringLiteral(NORV_BIN), {});
    norv.waitForStarted();
    spin(6000);
    const double rss = rssMb(norv.processId());
    norv.terminate();
    norv.waitForFinished(5000);
    return rss;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--idle-child"))
        return childIdle(args.at(2));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "norv_bench_islandview needs an X server (DISPLAY)\n");
        return 1;
    }
    int samples = 30;
    double duration = 60;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--samples"))
            samples = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--duration"))
            duration = std::max(1.0, args.at(i + 1).toDouble());
    }

    // --- Paint time of one frame: the bare pill, the nook's monitor panel, its music panel.
    QList<double> barePill;
    QList<double> monitorPanel;
    QList<double> musicPanel;
    QList<double> pillBefore;
    QList<double> pillArriving;
    double coverReadyMs = 0;
    double decodeMs = 0;
    double longestGapMs = 0;
    {
        Services s;
        s.set([](DynamicIslandSettingsSnapshot &x) {
            x.widgetShowsCPU = x.widgetShowsRAM = x.widgetShowsBattery = true;
            x.widgetShowsDisk = x.widgetShowsNetwork = x.widgetShowsTemperature = true;
            x.eventSystemMetricsEnabled = x.eventMediaEnabled = true;
        });
        s.fakeMonitor.start();
        for (int i = 0; i < 24; ++i)
            s.nook.recordMetricSamples(20 + (i * 37) % 60, 0.3 + (i % 7) / 20.0);
        const IslandLayoutMetrics metrics({240, 32}, std::nullopt, {620, 292}, false, 0,
                                          std::nullopt, 0);

        IslandHostView bare;
        bare.resize(280, 56);
        bare.setChrome(QRectF(20, 2, 240, 32),
                       IslandChromeStyle::from(s.configuration.appliedSnapshot(), metrics,
                                               IslandPresentationMode::idle));
        bare.show();
        spin(100);
        barePill = paintTimes(bare, 300);

        DynamicIslandViewServices vs = s.view(s.fakeMonitor);
        vs.interactive = false;
        vs.loadLiveData = false;
        vs.metrics = [metrics] { return metrics; };
        vs.mode = IslandPresentationMode::expanded;
        vs.reduceMotion = [] { return true; };
        s.artwork.setArtwork(QVariant::fromValue(cover(512)));
        waitFor([&] { return !s.artwork.thumbnail().isNull(); });
        DynamicIslandView nook(vs);
        nook.resize(660, 366);
        nook.show();
        s.nook.setSelectedSection(IslandNookSection::monitor);
        spin(300);
        monitorPanel = paintTimes(nook, 300);
        s.nook.setSelectedSection(IslandNookSection::music);
        spin(300);
        musicPanel = paintTimes(nook, 300);
        nook.hide();

        // The media pill while a large JPEG cover arrives, the way the now-playing monitor
        // takes it: decoded on the thread pool (scaled to at most 512 while reading), then
        // reduced by the artwork processor off the paint path. The pill repaints every
        // 16 ms meanwhile; the longest gap between two frames shows any stall of the thread.
        s.artwork.setArtwork({});
        vs.mode = IslandPresentationMode::idle;
        DynamicIslandView pill(vs);
        pill.resize(280, 56);
        pill.show();
        spin(200);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            cover(3000).save(&buffer, "JPEG", 90);
        }
        QImage canvas(pill.size(), QImage::Format_ARGB32_Premultiplied);
        QList<double> *into = &pillBefore;
        double lastFrame = -1;
        QTimer frames;
        frames.setInterval(16);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            canvas.fill(Qt::transparent);
            const double t = nowMs();
            if (into == &pillArriving && lastFrame >= 0)
                longestGapMs = std::max(longestGapMs, t - lastFrame);
            lastFrame = t;
            pill.render(&canvas, {}, {}, QWidget::DrawChildren);
            into->append(nowMs() - t);
        });
        frames.start();
        spin(1000);
        into = &pillArriving;
        bool ready = false;
        QObject::connect(&s.artwork, &IslandArtworkProcessor::artworkChanged,
                         [&ready] { ready = true; });
        const double arrival = nowMs();
        QTimer::singleShot(0, [&] {
            QtArtworkDecoder::runInBackground(
                [&] {
                    const double t = nowMs();
                    QVariant decoded = QtArtworkDecoder::decode(jpeg);
                    decodeMs = nowMs() - t;
                    return decoded;
                },
                [&](const QVariant &decoded) { s.artwork.setArtwork(decoded); });
        });
        waitFor([&ready] { return ready; }, 10000);
        coverReadyMs = nowMs() - arrival;
        spin(500);
        frames.stop();
    }

    // --- Hover to nook, without animation so the first nook frame is the final one.
    QList<double> hover;
    QList<double> hoverFloor;
    double hoverDelayMs = 0;
    {
        XTestInput input;
        const QPoint parked(60, 860);
        Island island(true);
        island.services.set([](DynamicIslandSettingsSnapshot &s) {
            s.dynamicIslandEnabled = true;
            s.animationDuration = 0;
        });
        spin(300);
        FloorWindow floor;
        floor.show();
        spin(500);
        hoverDelayMs = island.services.policy.hoverExpandDelay() * 1000;
        PaintWatch watch;
        app.installEventFilter(&watch);
        auto *view =
            qobject_cast<DynamicIslandView *>(island.controller->hostingView()->hostView());
        for (int i = 0; i < samples && view; ++i) {
            input.move(parked);
            waitFor([&] { return island.services.state.phase() == IslandInteractionPhase::idle; });
            spin(300);
            double painted = -1;
            watch.onPaint = [&](QObject *widget) {
                IslandNookPanelHost *panel = view->panelHost();
                if (painted >= 0 || !panel || !panel->isVisible() ||
                    island.services.state.phase() != IslandInteractionPhase::hover)
                    return;
                for (QObject *o = widget; o; o = o->parent())
                    if (o == panel) {
                        painted = nowMs();
                        return;
                    }
            };
            const double start = nowMs();
            input.move(island.pillCentre());
            if (waitFor([&] { return painted >= 0; }))
                hover.append(painted - start - hoverDelayMs);
            watch.onPaint = nullptr;

            input.move(parked);
            spin(200);
            floor.paintedAt = -1;
            const double floorStart = nowMs();
            input.move(floor.geometry().center());
            if (waitFor([&] { return floor.paintedAt >= 0; }))
                hoverFloor.append(floor.paintedAt - floorStart);
        }
        app.removeEventFilter(&watch);
        input.move(parked);
        island.controller->stop();
    }

    // --- Idle CPU: the island with its widgets and the plain island, side by side.
    QProcess widgetsChild;
    QProcess plainChild;
    widgetsChild.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--idle-child"), QStringLiteral("widgets")});
    plainChild.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--idle-child"), QStringLiteral("plain")});
    widgetsChild.waitForStarted();
    plainChild.waitForStarted();
    spin(3000);
    const double widgets0 = cpuSeconds(widgetsChild.processId());
    const double plain0 = cpuSeconds(plainChild.processId());
    spin(static_cast<int>(duration * 1000));
    const double widgetsCpu = (cpuSeconds(widgetsChild.processId()) - widgets0) / duration * 100;
    const double plainCpu = (cpuSeconds(plainChild.processId()) - plain0) / duration * 100;
    widgetsChild.kill();
    plainChild.kill();
    widgetsChild.waitForFinished();
    plainChild.waitForFinished();

    // --- Resident memory with a cover shown, on a private bus with a playing fake player.
    QTemporaryDir coverDir;
    const QString coverPath = coverDir.filePath(QStringLiteral("cover.png"));
    cover(512).save(coverPath);
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    bus.waitForStarted();
    waitFor([&bus] { return bus.canReadLine(); }, 5000);
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QProcess player;
    QProcessEnvironment playerEnv = QProcessEnvironment::systemEnvironment();
    playerEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    player.setProcessEnvironment(playerEnv);
    player.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(NORV_FAKES_DIR "/fake_mpris_player.py"), QStringLiteral("bench"),
                  QStringLiteral("Playing"), QStringLiteral("Night Drive"),
                  QStringLiteral("Norv Test Band"), QStringLiteral("file://") + coverPath});
    waitFor([&player] { return player.canReadLine(); }, 5000);
    QList<double> on;
    QList<double> off;
    for (int i = 0; i < 3; ++i) {
        off.append(norvRss(false, address));
        on.append(norvRss(true, address));
    }
    player.closeWriteChannel();
    if (!player.waitForFinished(3000))
        player.kill();
    bus.kill();
    bus.waitForFinished();

    const double bareP95 = percentile(barePill, 0.95);
    const double monitorP95 = percentile(monitorPanel, 0.95);
    const double musicP95 = percentile(musicPanel, 0.95);
    std::printf("island view bench (%lld hover samples, idle over %.0f s)\n",
                static_cast<long long>(samples), duration);
    std::printf("paint p95        bare pill %5.2f ms   nook monitor %5.2f ms (x%.1f)   nook music "
                "%5.2f ms (x%.1f)   (target <= 4; medians %.2f / %.2f / %.2f ms)\n",
                bareP95, monitorP95, monitorP95 / std::max(bareP95, 0.001), musicP95,
                musicP95 / std::max(bareP95, 0.001), percentile(barePill, 0.5),
                percentile(monitorPanel, 0.5), percentile(musicPanel, 0.5));
    const double hoverMedian = percentile(hover, 0.5);
    const double floorMedian = percentile(hoverFloor, 0.5);
    std::printf("hover to nook    median %6.1f ms (minus the %.0f ms delay, %lld/%d samples)   "
                "floor %6.1f ms   over floor %+6.1f ms (target <= +33)\n",
                hoverMedian, hoverDelayMs, static_cast<long long>(hover.size()), samples,
                floorMedian, hoverMedian - floorMedian);
    std::printf("idle CPU         widgets %.3f %%   plain island %.3f %%   difference %+.3f points "
                "(targets <= 0.5 %%, within 0.3)\n",
                widgetsCpu, plainCpu, widgetsCpu - plainCpu);
    std::printf("resident memory  norv with island and cover %.1f MB   island off %.1f MB   added "
                "%+.1f MB (target <= 12)\n",
                percentile(on, 0.5), percentile(off, 0.5),
                percentile(on, 0.5) - percentile(off, 0.5));
    std::printf("media pill p95   before the cover %5.2f ms   while a 3000 x 3000 JPEG arrives "
                "%5.2f ms   (target <= 4)\n",
                percentile(pillBefore, 0.95), percentile(pillArriving, 0.95));
    std::printf("                 %lld frames; cover ready after %.0f ms; its decode %.0f ms on "
                "a worker thread; longest frame gap %.0f ms\n",
                static_cast<long long>(pillArriving.size()), coverReadyMs, decodeMs, longestGapMs);
    return 0;
}
