// Island window benchmark, on a real X server (Xvfb under scripts/bench):
//  - hover-to-expand: XTest motion into the pill until the first frame painted at the hover
//    size, minus the hover delay; floor: a bare Qt window repainting on enter. Median of N.
//  - click-to-expand: XTest click on the pill until the first frame at the expanded size;
//    floor: a bare Qt window repainting on a click. Median of N.
//  - transitions: frame interval p95 and ConfigureNotify events per transition with the spring;
//    paint time p95 of the expanded chrome.
//  - idle CPU over D seconds of a running island against a bare frameless window ticking a
//    label every second, both measured at the same time in child processes.
//  - resident memory of norv with the island on against norv with it off.
// Usage: norv_bench_island [--samples N] [--duration SECONDS]
#include "core/base/TimerScheduler.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/island/X11IslandEnvironment.h"
#include "platform/linux/island/X11IslandWindowBackend.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/island/IslandHostView.h"
#include "ui/island/IslandPassThroughHostingView.h"
#include "ui/island/IslandScreenReader.h"

#include "../support/BenchSupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "../support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace norv;
using namespace norv::bench;

namespace {

/** Records when a widget paints. */
class PaintClock : public QObject
{
public:
    // Set to null whenever no sample is running, so paints of the host between samples are
    // ignored.
    std::function<void()> onPaint;
    // Returns false in every case so the paint still reaches the widget; the filter only observes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && onPaint)
            onPaint();
        return false;
    }
};

/** The floor: a bare frameless window that repaints when the pointer enters or clicks. */
class FloorWindow : public QWidget
{
public:
    // The bypass flag places the window at the exact fixed geometry without a window manager, away
    // from the island, so pointer moves to its centre hit it reliably.
    FloorWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint)
    {
        setGeometry(100, 600, 240, 32);
    }
    // -1 means no paint since the last reset; the main loop sets it to -1 before each sample and
    // waits for it to turn non-negative.
    double paintedAt = -1;
    // Enter lights the window, leave darkens it, and a press toggles it, so each enter or click in
    // the loop changes the colour and schedules a fresh paint.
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
    void mousePressEvent(QMouseEvent *) override
    {
        lit = !lit;
        update();
    }
    // The time is taken after the fill, with the same nowMs clock as the sample start, so the
    // floor includes the paint itself.
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), lit ? Qt::darkGray : Qt::black);
        paintedAt = nowMs();
    }
};

/** Counts ConfigureNotify events of one window. */
class ConfigureCounter : public QAbstractNativeEventFilter
{
public:
    // Native id of the window to count; it stays 0 until main sets it to the island's hosting
    // view.
    quint32 window = 0;
    int count = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // Only xcb events are inspected; any other native event type passes through untouched.
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // Masking with 0x7f clears the X protocol's sent-event bit, so configure notifications
        // sent by a client count the same as ones from the server.
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
            reinterpret_cast<xcb_configure_notify_event_t *>(event)->window == window)
            ++count;
        // Never consumes the event, so Qt still handles every ConfigureNotify it counts.
        return false;
    }
};

// Members are initialised in declaration order and that order is required: the configuration reads
// the store, the policy's lambda reads the configuration, the state manager takes the policy, and
// the controller is built last in the constructor from all of them.
struct Island
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration configuration{*store};
    IslandAnimationPolicy policy{[this] { return configuration.appliedSnapshot(); }};
    IslandStateManager state{TimerScheduler::mainThread(), policy, [] { return 4.0; }};
    X11IslandEnvironment environment;
    std::unique_ptr<DynamicIslandController> controller;

    // Wires the controller with the current screens and an X11 backend bound to the island's own
    // environment member.
    Island()
    {
        DynamicIslandController::Collaborators c;
        c.screens = [] { return IslandScreenReader::current(); };
        c.backendFactory = [this](QWidget &window) -> std::unique_ptr<IslandWindowBackend> {
            // winId() forces a native window first; without it windowHandle() can be null and the
            // backend would get no window.
            window.winId();
            return std::make_unique<X11IslandWindowBackend>(*window.windowHandle(), environment);
        };
        controller = std::make_unique<DynamicIslandController>(configuration, state, policy,
                                                               TimerScheduler::mainThread(), c);
    }
    // Edits go through the draft snapshot and are then applied, so every setting change follows
    // the same path as a real settings change, followed by a short spin(50) before returning.
    void set(const std::function<void(DynamicIslandSettingsSnapshot &)> &change)
    {
        DynamicIslandSettingsSnapshot s = configuration.draftSnapshot();
        change(s);
        configuration.setDraftSnapshot(s);
        configuration.applyPendingChanges();
        spin(50);
    }
    /** The pill's centre in global coordinates. */
    QPoint pillCentre() const
    {
        // The chrome rectangle is taken in the hosting view's coordinates and mapped to global
        // screen coordinates, which is what the XTest pointer moves expect.
        auto *hosting = controller->hostingView();
        return hosting->mapToGlobal(hosting->hostView()->chromeRect().center().toPoint());
    }
};

// Entry point of the idle-CPU children: "floor" runs a label updated once a second, any other kind
// runs an enabled island; both stay in the event loop until the parent kills them.
int childIdle(const QString &kind)
{
    if (kind == QLatin1String("floor")) {
        QLabel label;
        label.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint);
        label.setGeometry(600, 2, 240, 32);
        label.setAlignment(Qt::AlignCenter);
        label.show();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &label, [&label] {
            label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        });
        tick.start(1000);
        return QApplication::exec();
    }
    Island island;
    island.set([](DynamicIslandSettingsSnapshot &s) { s.dynamicIslandEnabled = true; });
    return QApplication::exec();
}

// Starts the real program against a private configuration and runtime folder with only the island
// preference set, and reads its resident size after 4000 ms.
double norvRss(bool islandOn)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("config/norv"));
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    // The runtime folder is made owner-only, the permission the XDG base-directory rules require
    // for XDG_RUNTIME_DIR.
    QFile::setPermissions(dir.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        PreferencesStore store(dir.path() + QStringLiteral("/config/norv/preferences.sqlite3"));
        // The store lives in its own block, so it is closed before the child process opens the
        // same preferences file.
        store.setBool(QStringLiteral("island.enabled"), islandOn);
    }
    QProcess norv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NORV_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/runtime"));
    norv.setProcessEnvironment(env);
    norv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    norv.start(QStringLiteral(NORV_BIN), {});
    norv.waitForStarted();
    spin(4000);
    const double rss = rssMb(norv.processId());
    norv.terminate();
    norv.waitForFinished(5000);
    return rss;
}

} // namespace

// Also runs as its own idle child: the --idle-child check comes before the X server check, so
// children skip argument parsing and measurement.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--idle-child"))
        return childIdle(args.at(2));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "norv_bench_island needs an X server (DISPLAY)\n");
        return 1;
    }
    int samples = 30;
    double duration = 60;
    // Stops one before the end so a flag with no value is ignored; both values are clamped to at
    // least 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--samples"))
            samples = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--duration"))
            duration = std::max(1.0, args.at(i + 1).toDouble());
    }

    XTestInput input;
    // Parking point chosen away from the floor window so each sample starts outside both targets.
    const QPoint parked(60, 860);

    // --- Latency, without animation so the first frame is the final size.
    Island island;
    // Animation off, so the first paint in the hover phase already has the final size.
    island.set([](DynamicIslandSettingsSnapshot &s) {
        s.dynamicIslandEnabled = true;
        s.animationDuration = 0;
    });
    FloorWindow floor;
    floor.show();
    spin(500);
    IslandHostView *host = island.controller->hostingView()->hostView();
    PaintClock clock;
    host->installEventFilter(&clock);
    // The policy's delay is in seconds; scaled to ms it is subtracted from each hover sample so
    // only the rendering latency remains.
    const double hoverDelayMs = island.policy.hoverExpandDelay() * 1000;

    QList<double> hover;
    QList<double> hoverFloor;
    // Each sample parks the pointer, waits for the idle phase plus 300 ms to settle, then records
    // the first host paint seen in the hover phase.
    for (int i = 0; i < samples; ++i) {
        input.move(parked);
        waitFor([&] { return island.state.phase() == IslandInteractionPhase::idle; });
        spin(300);
        double painted = -1;
        clock.onPaint = [&] {
            if (painted < 0 && island.state.phase() == IslandInteractionPhase::hover)
                painted = nowMs();
        };
        const QPoint target = island.pillCentre();
        const double start = nowMs();
        input.move(target);
        // When waitFor reports false, the sample is dropped instead of being recorded.
        if (waitFor([&] { return painted >= 0; }))
            hover.append(painted - start - hoverDelayMs);
        clock.onPaint = nullptr;

        // The floor sample follows each island sample under the same conditions: leave, settle,
        // then enter and wait for its paint.
        input.move(parked);
        spin(200);
        floor.paintedAt = -1;
        const double floorStart = nowMs();
        input.move(floor.geometry().center());
        if (waitFor([&] { return floor.paintedAt >= 0; }))
            hoverFloor.append(floor.paintedAt - floorStart);
    }

    // Hover expansion is turned off so moving onto the pill before each click does not expand it
    // early.
    island.set([](DynamicIslandSettingsSnapshot &s) { s.hoverExpands = false; });
    QList<double> click;
    QList<double> clickFloor;
    for (int i = 0; i < samples; ++i) {
        island.controller->setExpanded(false, false);
        input.move(island.pillCentre());
        spin(250);
        double painted = -1;
        clock.onPaint = [&] {
            if (painted < 0 && island.state.phase() == IslandInteractionPhase::expanded)
                painted = nowMs();
        };
        const double start = nowMs();
        input.click();
        if (waitFor([&] { return painted >= 0; }))
            click.append(painted - start);
        clock.onPaint = nullptr;

        // Clicks on the floor toggle its colour, so each of these clicks also produces a paint
        // regardless of the previous state.
        input.move(floor.geometry().center());
        spin(150);
        floor.paintedAt = -1;
        const double floorStart = nowMs();
        input.click();
        if (waitFor([&] { return floor.paintedAt >= 0; }))
            clickFloor.append(floor.paintedAt - floorStart);
    }
    island.controller->setExpanded(false, false);
    input.move(parked);
    floor.hide();

    // --- Transitions with the spring.
    island.set([](DynamicIslandSettingsSnapshot &s) {
        s.animationDuration = 0.32;
        s.hoverExpands = true;
    });
    ConfigureCounter configures;
    // The hosting view's native id, truncated to the 32-bit X window id that configure events
    // carry.
    configures.window = static_cast<quint32>(island.controller->hostingView()->winId());
    app.installNativeEventFilter(&configures);
    QList<double> intervals;
    const int transitions = 20;
    // Each toggle flips the island, so the 20 transitions alternate expanding and collapsing; last
    // resets per transition, so gaps between transitions never enter the intervals.
    for (int i = 0; i < transitions; ++i) {
        double last = -1;
        clock.onPaint = [&] {
            const double t = nowMs();
            if (last >= 0)
                intervals.append(t - last);
            last = t;
        };
        island.controller->toggleExpanded();
        waitFor([&] { return !host->isAnimating(); }, 5000);
        clock.onPaint = nullptr;
        spin(100);
    }
    // Removed right after the loop so the count covers only the 20 transitions.
    app.removeNativeEventFilter(&configures);
    island.controller->setExpanded(true, false);
    spin(100);
    // Sized in device pixels; rendering into an offscreen image 200 times times the expanded
    // chrome's painting alone, without window system delivery.
    QImage canvas(host->size() * host->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    QList<double> paints;
    for (int i = 0; i < 200; ++i) {
        canvas.fill(Qt::transparent);
        const double t = nowMs();
        host->render(&canvas);
        paints.append(nowMs() - t);
    }
    // The in-process island is stopped so it is not showing while the two idle children are
    // measured.
    island.controller->stop();

    // --- Idle CPU, island and floor side by side in child processes.
    QProcess islandChild;
    QProcess floorChild;
    islandChild.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--idle-child"), QStringLiteral("island")});
    floorChild.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--idle-child"), QStringLiteral("floor")});
    islandChild.waitForStarted();
    floorChild.waitForStarted();
    // Two seconds of settling before the baseline keep the children's start-up work out of the
    // idle figure.
    spin(2000);
    const double islandCpu0 = cpuSeconds(islandChild.processId());
    const double floorCpu0 = cpuSeconds(floorChild.processId());
    spin(static_cast<int>(duration * 1000));
    // CPU seconds over the window as a percentage, e.g. 0.12 s used over 60 s gives 0.2 %.
    const double islandCpu = (cpuSeconds(islandChild.processId()) - islandCpu0) / duration * 100;
    const double floorCpu = (cpuSeconds(floorChild.processId()) - floorCpu0) / duration * 100;
    islandChild.kill();
    floorChild.kill();
    islandChild.waitForFinished();
    floorChild.waitForFinished();

    // --- Resident memory added by the island to the whole program.
    QList<double> on;
    QList<double> off;
    // Off and on runs alternate three times and the medians are compared, so a drift over the runs
    // affects both sides alike.
    for (int i = 0; i < 3; ++i) {
        off.append(norvRss(false));
        on.append(norvRss(true));
    }

    // percentile with 0.5 gives the median of the samples that did not time out.
    const double hoverMedian = percentile(hover, 0.5);
    const double hoverFloorMedian = percentile(hoverFloor, 0.5);
    const double clickMedian = percentile(click, 0.5);
    const double clickFloorMedian = percentile(clickFloor, 0.5);
    std::printf("island bench (%lld samples, idle over %.0f s)\n", static_cast<long long>(samples),
                duration);
    std::printf("hover-to-expand  median %6.1f ms (minus the %.0f ms delay)   floor %6.1f ms   "
                "over floor %+6.1f ms (target <= +20)\n",
                hoverMedian, hoverDelayMs, hoverFloorMedian, hoverMedian - hoverFloorMedian);
    std::printf("click-to-expand  median %6.1f ms   floor %6.1f ms   over floor %+6.1f ms "
                "(target <= +20)\n",
                clickMedian, clickFloorMedian, clickMedian - clickFloorMedian);
    std::printf("transitions      frame interval p95 %5.1f ms (target <= 20)   paint p95 %5.2f ms "
                "(target <= 4)   ConfigureNotify %.1f per transition (target <= 2)\n",
                percentile(intervals, 0.95), percentile(paints, 0.95),
                double(configures.count) / transitions);
    std::printf("idle CPU         island %.3f %%   floor %.3f %%   difference %+.3f points "
                "(targets <= 0.3 %%, within 0.2)\n",
                islandCpu, floorCpu, islandCpu - floorCpu);
    std::printf("resident memory  norv with island %.1f MB   without %.1f MB   added %+.1f MB "
                "(target <= 8)\n",
                percentile(on, 0.5), percentile(off, 0.5),
                percentile(on, 0.5) - percentile(off, 0.5));
    return 0;
}
